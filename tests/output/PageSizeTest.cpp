// Drawings at the size asked for: SVG declares it in mm over the same viewBox and paths, the PDF page
// measures it in points, and DXF draws in millimetres with its units header, as ezdxf reads them.
#include "OutputFixtures.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

OutputSettings sized(double pointsPerPixel, bool physicalSize = true)
{
    OutputSettings settings;
    settings.pointsPerPixel = pointsPerPixel;
    settings.physicalSize = physicalSize;
    return settings;
}

// 254 dots per inch: a pixel is a tenth of a millimetre.
constexpr double kTenthMillimetrePixel = 72.0 / 254;

// The text from the first path element on: what a size must not change.
std::string drawing(const std::string& svg)
{
    // The text must contain a path element: without one, find returns npos and substr throws.
    return svg.substr(svg.find("<path"));
}

TEST(PageSize, SvgDeclaresMillimetresOverTheSameViewBoxAndPaths)
{
    // The expected sizes are pixels times points per pixel times 25.4 / 72. 240 pixels of one
    // point give 84.67 mm, and 200 pixels at 300 to the inch give 16.93 mm. Trailing zeros are
    // dropped, hence 12.7 and 20. The last case works backwards: 64 pixels that should span 100 mm
    // are about 4.43 points each.
    const struct {
        const char* name;
        int width, height;
        double pointsPerPixel;
        const char* sizeAttributes;
    } cases[] = {
        {"OnePixelOnePoint", 240, 120, 1.0, " width=\"84.67mm\" height=\"42.33mm\""},
        {"TenthMillimetrePixels", 200, 150, kTenthMillimetrePixel, " width=\"20mm\" height=\"15mm\""},
        {"At300DotsPerInch", 200, 150, 72.0 / 300, " width=\"16.93mm\" height=\"12.7mm\""},
        {"HundredMillimetresWide", 64, 48, 100 / kMillimetresPerPoint / 64, " width=\"100mm\" height=\"75mm\""},
    };
    // The same scene goes into pages of different pixel sizes below. Path data stays in pixels
    // whatever the page or its declared size, so this one text serves as the reference for all
    // cases.
    const std::string plain = buildSvgText(stackedSceneResult(), 200, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = buildSvgText(stackedSceneResult(), c.width, c.height, sized(c.pointsPerPixel));
        EXPECT_NE(text.find(std::string(c.sizeAttributes) + " viewBox=\"0 0 " + std::to_string(c.width) + ".000000 "
                            + std::to_string(c.height) + ".000000\"\n"),
                  std::string::npos)
            << text.substr(0, 300);
        EXPECT_EQ(drawing(text), drawing(plain));
    }
}

TEST(PageSize, PdfPageMeasuresTheSizeInPoints)
{
    // A pixel is 72 / 300 = 0.24 points here, so the 200 × 150 page measures 48 × 36.
    const std::vector<unsigned char> bytes
        = renderResultPdf(stackedSceneResult(), kSceneWidth, kSceneHeight, sized(72.0 / 300));
    // Built from both ends of the buffer, so zero bytes inside the PDF do not cut the text short.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("/MediaBox [ 0 0 48 36 ]"), std::string::npos);
}

// What read_dxf_size.py prints for the drawing.
std::string dxfReading(const std::vector<TraceResult>& result, int width, int height, const OutputSettings& settings,
                       const ScratchFolder& folder)
{
    const std::string path = folder.file("sized.dxf");
    // Each call overwrites the same file, so the reading belongs to the latest settings.
    writeFile(path, buildDxfText(result, width, height, settings));
    std::string output;
    // Standard error is merged in, so a Python message shows up in the failure text. EXPECT is
    // needed because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(runCommand("/usr/bin/python3 '" + testDataPath("read_dxf_size.py") + "' '" + path + "' 2>&1", output), 0)
        << output;
    return output;
}

TEST(PageSize, DxfDrawsInMillimetresWithItsUnitsHeader)
{
    ScratchFolder folder;
    // DXF counts y upwards, so on the 150-high page this line at y 140 is read at 10, and the
    // rectangle from 30 to 90 is read from 60 to 120. Together they span 20 to 180 and 10 to 120,
    // the "drawn" line of the first case.
    TracePath line = outline({moveTo(20, 140), corner(20, 140, 180, 140)});
    line.bClosed = false;
    TraceResult strokes = layer(0, 0, 0, {line});
    strokes.bStroked = true;
    strokes.fLineWidth = 6.0f;
    const std::vector<TraceResult> result = {layer(0, 0, 0, {rectangle(20, 30, 120, 90, true)}), strokes};
    // Extents, coordinates and stroke width must all scale together. With tenth-millimetre pixels
    // the width 6 becomes 0.6; with one-point pixels of 0.352778 mm it becomes 2.116667. Default
    // settings leave the numbers in pixels and the units unset.
    const struct {
        const char* name;
        OutputSettings settings;
        std::string reading;
    } cases[] = {
        {"Pixels",
         {},
         "audit 0 0\nunits - -\nextents 0.000000 0.000000 200.000000 150.000000\n"
         "drawn 20.000000 10.000000 180.000000 120.000000\nwidth 6.000000 6.000000\nwidth 0.000000 0.000000\n"},
        {"TenthMillimetrePixels", sized(kTenthMillimetrePixel),
         "audit 0 0\nunits 4 1\nextents 0.000000 0.000000 20.000000 15.000000\n"
         "drawn 2.000000 1.000000 18.000000 12.000000\nwidth 0.600000 0.600000\nwidth 0.000000 0.000000\n"},
        {"OnePixelOnePointInMillimetres", sized(1.0),
         "audit 0 0\nunits 4 1\nextents 0.000000 0.000000 70.555556 52.916667\n"
         "drawn 7.055556 3.527778 63.500000 42.333333\nwidth 2.116667 2.116667\nwidth 0.000000 0.000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dxfReading(result, 200, 150, c.settings, folder), c.reading);
    }
}

} // namespace
