// The stored files as other programs read them: rsvg-convert and pdftoppm render the SVG and the PDF
// alike, qpdf finds the PDF and AI files sound, ezdxf audits the DXF and reads back what was written.
#include "OutputFixtures.h"
#include "RenderedPage.h"
#include "VectorOutput.h"
#include "VectorText.h"
#include "tracer/traceMaskToPaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>

namespace {

class FileReaders : public testing::Test {
protected:
    // The 1 replaces a value already set. The variable stays changed after the test, until the
    // next SetUp points it at another folder.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1); }
    ScratchFolder m_folder;
};

TEST_F(FileReaders, SvgAndPdfRenderAlikeAndAsDrawn)
{
    std::vector<TraceResult> scene = stackedSceneResult();
    std::string svg = m_folder.file("scene.svg");
    std::string pdf = m_folder.file("scene.pdf");
    ASSERT_EQ(exportSVG(scene, kSceneWidth, kSceneHeight, svg).status, StoreStatus::Stored);
    ASSERT_EQ(exportPDF(scene, kSceneWidth, kSceneHeight, pdf).status, StoreStatus::Stored);
    Raster fromSvg = renderSvg(svg, m_folder);
    Raster fromPdf = renderPdf(pdf, m_folder);
    expectSceneProbes(fromSvg, "rsvg-convert");
    expectSceneProbes(fromPdf, "pdftoppm");
    // unmatchedPixels reads the second raster with the bounds of the first, so the sizes have to
    // agree before it runs. Two failed renderings would agree as well, 0 by 0; the probes above
    // are what reports them.
    ASSERT_EQ(fromSvg.width, fromPdf.width);
    ASSERT_EQ(fromSvg.height, fromPdf.height);
    EXPECT_EQ(unmatchedPixels(fromSvg, fromPdf), 0);
}

TEST_F(FileReaders, PdfAndAiPassQpdfCheckWithImageSizedPage)
{
    for (const char* name : {"scene.pdf", "scene.ai"}) {
        std::string path = m_folder.file(name);
        StoreResult stored = std::string(name).ends_with(".ai")
            ? exportAI(stackedSceneResult(), kSceneWidth, kSceneHeight, path)
            : exportPDF(stackedSceneResult(), kSceneWidth, kSceneHeight, path);
        ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
        std::string output;
        // qpdf exits with 3 for mere warnings, so demanding 0 rules those out too.
        EXPECT_EQ(runCommand("qpdf --check '" + path + "' 2>&1", output), 0) << output;
        EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos) << output;
        // Searched in the raw bytes, so the page dictionary has to be stored uncompressed and with
        // exactly these spaces. The 200 and 150 are written out and have to change together with
        // kSceneWidth and kSceneHeight.
        EXPECT_NE(readFile(path).find("/MediaBox [ 0 0 200 150 ]"), std::string::npos) << name;
    }
}

// What read_dxf.py prints for a DXF text, taken from the text itself.
// Cells of 12 × 12 pixels, each a ring of 10 × 10 with a wall of 2 around a hole of 6 × 6; every
// tenth hole holds an island of 2 × 2. Traced as one black layer: shapes, the holes inside them and
// the shapes inside holes, in the tracer's order.
constexpr int kRingCell = 12;

// Works in cell coordinates 0 to 11. The ring covers 1 to 10, so neighbouring rings stay two white
// pixels apart. Pixel (5, 5) is black, as cell (0, 0) has an island; (17, 5) is the same spot in
// cell (1, 0), which has none, and is white.
bool ringPixel(int x, int y)
{
    const int cx = x % kRingCell;
    const int cy = y % kRingCell;
    const bool island = (x / kRingCell + y / kRingCell) % 10 == 0;
    const bool inRing = cx >= 1 && cx <= 10 && cy >= 1 && cy <= 10;
    const bool inHole = cx >= 3 && cx <= 8 && cy >= 3 && cy <= 8;
    const bool inIsland = island && cx >= 5 && cx <= 6 && cy >= 5 && cy <= 6;
    return (inRing && !inHole) || inIsland;
}

std::vector<TraceResult> tracedRings(int size)
{
    std::vector<unsigned char> mask(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (ringPixel(x, y)) {
                unsigned char* pixel = mask.data() + (static_cast<size_t>(y) * static_cast<size_t>(size) + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
    }
    TraceResult rings = layer(0, 0, 0, {});
    // The argument only points into mask, which has to outlive the call. The fatal ASSERT macros
    // need a function returning void, hence EXPECT_TRUE.
    EXPECT_TRUE(traceMaskToPaths({mask.data(), size, size}, rings.paths, nullptr));
    return {rings};
}

// The document with its layers' path elements joined again: what it was before layers were cut.
std::string withoutCuts(std::string text)
{
    // The bytes between two elements of a black layer: the end of one, the padding, the start of
    // the next. They have to match exactly, as a cut that is not found stays in the text.
    const std::string cut = "\"/>\n\n" + std::string(4096, ' ') + "\n<path fill=\"#000000\" stroke=\"none\" d=\"\n";
    for (size_t at = text.find(cut); at != std::string::npos; at = text.find(cut, at)) {
        // The search goes on from the same position, where the text after the cut has just moved
        // up.
        text.erase(at, cut.size());
    }
    return text;
}

TEST_F(FileReaders, SvgOfALayerPastEightMegabytesRendersAsTheUncutOne)
{
    // 193 cells a side make 2316 pixels and 37,249 rings. Fewer may leave the layer in one
    // element, more may push the joined text over the limit asserted below.
    const int size = 193 * kRingCell;
    const std::vector<TraceResult> rings = tracedRings(size);
    const std::string svg = m_folder.file("rings.svg");
    ASSERT_EQ(exportSVG(rings, size, size, svg).status, StoreStatus::Stored);
    const std::string text = readFile(svg);
    size_t elements = 0;
    for (size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1)) {
        ++elements;
    }
    EXPECT_GE(elements, 2u) << "the layer is cut into path elements";
    // The same layer uncut still stays below the 10 MB that the reader takes in one attribute.
    const std::string uncut = withoutCuts(text);
    ASSERT_LT(uncut.size(), 10000000u);
    const std::string uncutSvg = m_folder.file("uncut.svg");
    writeFile(uncutSvg, uncut);

    const Raster cut = renderSvg(svg, m_folder, "cut.png");
    const Raster whole = renderSvg(uncutSvg, m_folder, "whole.png");
    ASSERT_EQ(cut.width, size);
    ASSERT_EQ(cut.height, size);
    // The renderer's anti-aliasing along edges may move by a step or two between elements; nothing else.
    int differing = 0;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            differing += !close(cut.at(x, y), whole.at(x, y), 2);
            const int cx = x % kRingCell;
            const int cy = y % kRingCell;
            // Pixels away from every edge: a ring's wall, the middle of a hole, an island (rounded, so
            // its pixels are only nearly covered).
            const bool probe = (cx == 2 && cy == 2) || (cx == 4 && cy == 4) || (cx == 5 && cy == 5);
            // Of the three probe points (2, 2) is black in every cell and (4, 4) white, while (5,
            // 5) is black only in cells with an island. A filled hole shows at (4, 4), a lost
            // island at (5, 5).
            const uint32_t expected = ringPixel(x, y) ? rgb(0, 0, 0) : rgb(255, 255, 255);
            wrong += probe && !close(cut.at(x, y), expected, cx == 5 ? 32 : 2);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(wrong, 0) << "holes filled or shapes lost";
}

// Elements of one fill each just within the limit, 25 MB in all: the reader's buffer must be let go
// between them.
TEST_F(FileReaders, SvgOfALayerOfTwentyFiveMegabytesOpens)
{
    std::vector<TracePath> squares;
    // The 200 × 200 places are gone through 12 times. For k = 201 column and row are both 1, which
    // gives the square from 104 to 106. The largest edge is 100 + 4 × 199 + 2 = 898, so every
    // square stays on the page.
    for (int k = 0; k < 480000; ++k) {
        const int x = 100 + 4 * (k % 200);
        const int y = 100 + 4 * ((k / 200) % 200);
        squares.push_back(rectangle(x, y, x + 2, y + 2, true));
    }
    const std::string svg = m_folder.file("squares.svg");
    ASSERT_EQ(exportSVG({layer(0, 0, 0, std::move(squares))}, 1000, 1000, svg).status, StoreStatus::Stored);
    const Raster raster = renderSvg(svg, m_folder);
    ASSERT_EQ(raster.width, 1000);
    // The first square spans 100 to 102 and the next begins at 104, so pixel 101 is wholly covered
    // and pixel 103 wholly bare. No edge runs through either, hence the exact comparison.
    EXPECT_EQ(raster.at(101, 101), rgb(0, 0, 0));
    EXPECT_EQ(raster.at(103, 103), rgb(255, 255, 255));
}

// A DXF text is a run of line pairs, a group code and then its value, so the loop steps by two and
// an entity starts at code 0. Numbers are copied as strings: the script has to print the very
// digits that the file holds.
std::string expectedDxfReading(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string reading = "audit 0 0\n";
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "  0" && lines[i + 1] == "POLYLINE") {
            // i + 9 is the value of the fourth pair after the entity's own. These offsets count on
            // the writer's fixed order of pairs, so adding or moving a pair in a POLYLINE or
            // VERTEX means changing them.
            reading += "polyline 1 " + lines[i + 9] + "\n";
        } else if (lines[i] == "  0" && lines[i + 1] == "VERTEX") {
            reading += "vertex " + lines[i + 5] + " " + lines[i + 7] + " " + lines[i + 9] + "\n";
        }
    }
    return reading;
}

// result is a function, not a scene, so the scene is built when the test runs and not while the
// cases are registered.
struct DxfCase {
    const char* name;
    std::vector<TraceResult> (*result)();
    int width, height;
    int precision;
};

class DxfReader : public FileReaders, public testing::WithParamInterface<DxfCase> {};

TEST_P(DxfReader, EzdxfAuditsCleanAndReadsVerticesAndBulgesAsWritten)
{
    std::string path = m_folder.file("drawing.dxf");
    StoreResult stored
        = exportDXF(GetParam().result(), GetParam().width, GetParam().height, path, {GetParam().precision});
    ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 '" + testDataPath("read_dxf.py") + "' '" + path + "' 2>&1", output), 0)
        << output;
    EXPECT_EQ(output, expectedDxfReading(readFile(path)));
    // With no vertex in the file both readings could agree on next to nothing, so at least one is
    // demanded.
    EXPECT_NE(output.find("\nvertex"), std::string::npos);
    if (GetParam().precision > 0) {
        // The space after the digits means that another value follows on the line, so a match is a
        // vertex's first or second value, not its third.
        EXPECT_NE(output.find(".370000 "), std::string::npos) << "a start point keeps its fraction";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, DxfReader,
    testing::Values(DxfCase{"golden_outlines", dxfGoldenResult, 640, 480, 0},
                    DxfCase{"stacked_scene", stackedSceneResult, kSceneWidth, kSceneHeight, 0},
                    DxfCase{"fractional_scene_to_two_digits", fractionalSceneResult, kSceneWidth, kSceneHeight, 2},
                    DxfCase{"fractional_scene_to_three_digits", fractionalSceneResult, kSceneWidth, kSceneHeight, 3}),
    [](const testing::TestParamInfo<DxfCase>& info) { return std::string(info.param.name); });

TEST_F(FileReaders, StrokedLayersAreUnfilledRoundStrokesOfTheirWidth)
{
    const std::string text = buildSvgText(strokedSceneResult(), kSceneWidth, kSceneHeight);
    const std::string head = "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"";
    const std::string tail = "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"\n";
    // The trailing M starts the next shape: it shows that the curve ends at 180 130 with no Z to
    // close it.
    EXPECT_NE(text.find(head + "6" + tail + "M20.5 30.5\nL180.5 30.5\nM110 130\nC130 70 160 70 180 130\nM"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(head + "2.5" + tail + "M10 140\nL190 140\n\"/>"), std::string::npos) << text;
    // The ring alone is closed.
    EXPECT_EQ(std::count(text.begin(), text.end(), 'Z'), 1);
}

TEST_F(FileReaders, StrokedLayersRenderAlikeInSvgAndPdf)
{
    const std::vector<TraceResult> scene = strokedSceneResult();
    const std::string svg = m_folder.file("strokes.svg");
    const std::string pdf = m_folder.file("strokes.pdf");
    ASSERT_EQ(exportSVG(scene, kSceneWidth, kSceneHeight, svg).status, StoreStatus::Stored);
    ASSERT_EQ(exportPDF(scene, kSceneWidth, kSceneHeight, pdf).status, StoreStatus::Stored);
    std::string output;
    EXPECT_EQ(runCommand("qpdf --check '" + pdf + "' 2>&1", output), 0) << output;
    const Raster fromSvg = renderSvg(svg, m_folder);
    const Raster fromPdf = renderPdf(pdf, m_folder);
    for (const Raster* raster : {&fromSvg, &fromPdf}) {
        ASSERT_EQ(raster->width, kSceneWidth);
        for (const Probe& probe : kStrokedSceneProbes)
            EXPECT_TRUE(close(raster->at(probe.x, probe.y), probe.color, 16))
                << (raster == &fromSvg ? "rsvg-convert: " : "pdftoppm: ") << probe.what;
    }
    EXPECT_EQ(unmatchedPixels(fromSvg, fromPdf), 0);
}

TEST_F(FileReaders, EzdxfReadsStrokesAsOpenPolylinesWithTheirWidth)
{
    const std::string path = m_folder.file("strokes.dxf");
    ASSERT_EQ(exportDXF(strokedSceneResult(), kSceneWidth, kSceneHeight, path).status, StoreStatus::Stored);
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 '" + testDataPath("read_dxf_strokes.py") + "' '" + path + "' 2>&1", output),
              0)
        << output;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "audit 0 0");
    // The last layer is written first.
    std::getline(lines, line);
    EXPECT_EQ(line, "polyline 0 2.5 2.5 2");
    // Within a layer the shapes keep their order, line, curve, ring, though the layers are
    // reversed.
    std::getline(lines, line);
    EXPECT_EQ(line, "polyline 0 6.0 6.0 2");
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("polyline 0 6.0 6.0 ")) << line;
    // The expected start is 19 characters long, so what is left is the number of points: 2 for a
    // straight line, more for a curve split into pieces.
    EXPECT_GT(std::stoi(line.substr(19)), 8) << "the curve in short straight pieces";
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("polyline 1 6.0 6.0 ")) << line;
}

} // namespace
