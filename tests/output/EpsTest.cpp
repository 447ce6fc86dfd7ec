// The EPS file as ghostscript reads it: the PDF's picture, at the size asked for, boxed by its page.
#include "OutputFixtures.h"
#include "RenderedPage.h"
#include "VectorOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test has its own scratch folder, and XDG_RUNTIME_DIR points into it before the body runs.
// The 1 replaces a value inherited from the environment.
class EpsFile : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1); }
    ScratchFolder m_folder;
};

// A scale of exactly 1.0 leaves physicalSize off, so one pixel is one point; another scale turns
// it on. The comparison is exact because callers pass the literal 1.0.
OutputSettings sized(double pointsPerPixel)
{
    OutputSettings settings;
    settings.pointsPerPixel = pointsPerPixel;
    settings.physicalSize = pointsPerPixel != 1.0;
    return settings;
}

std::string asText(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The DSC comment line that begins with `name`, without its line feed; empty when there is none.
std::string comment(const std::string& text, const std::string& name)
{
    // The line feed in front ties the match to the start of a line, so the file's very first line
    // is never found. For "\n%%BoundingBox: 0 0 30 20\n" the match is at 0 and the next feed at
    // 25, which gives 24 characters from index 1. With no later feed the count is huge and substr
    // stops at the end of the text.
    const size_t at = text.find("\n" + name);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

struct RenderCase {
    const char* name;
    // A function, not a built scene: each export gets a fresh one, and the test compares the
    // pointer to choose its probes.
    std::vector<TraceResult> (*scene)();
    double pointsPerPixel;
    int dpi; // chosen so that one pixel of the scene is one pixel of the rendering
};

// The dpi is 72 divided by pointsPerPixel. At 2.0 a scene pixel is 2/72 inch, which 36 dpi renders
// as one pixel; at 0.5 it takes 144. A new row must keep this, or the size checks fail.
const RenderCase kRenderCases[] = {
    {"FilledLayers", stackedSceneResult, 1.0, 72},
    {"StrokedLayers", strokedSceneResult, 1.0, 72},
    {"FilledLayersTwiceTheSize", stackedSceneResult, 2.0, 36},
    {"StrokedLayersHalfTheSize", strokedSceneResult, 0.5, 144},
};

TEST_F(EpsFile, GhostscriptDrawsThePdfsPictureAtTheSizeAskedFor)
{
    for (const RenderCase& c : kRenderCases) {
        SCOPED_TRACE(c.name);
        const std::string eps = m_folder.file("scene.eps");
        const std::string pdf = m_folder.file("scene.pdf");
        ASSERT_EQ(exportEPS(c.scene(), kSceneWidth, kSceneHeight, eps, sized(c.pointsPerPixel)).status,
                  StoreStatus::Stored);
        ASSERT_EQ(exportPDF(c.scene(), kSceneWidth, kSceneHeight, pdf, sized(c.pointsPerPixel)).status,
                  StoreStatus::Stored);
        const Raster fromEps = renderEps(eps, m_folder, c.dpi);
        const Raster fromPdf = renderPdf(pdf, m_folder, c.dpi);
        // These sizes are asserted, not expected, because the comparison and the probes below look
        // up pixels by scene coordinates.
        ASSERT_EQ(fromEps.width, kSceneWidth);
        ASSERT_EQ(fromEps.height, kSceneHeight);
        ASSERT_EQ(fromPdf.width, kSceneWidth);
        ASSERT_EQ(fromPdf.height, kSceneHeight);
        // Agreement alone would also pass if both files were wrong in the same way, so the probes
        // that follow check the EPS picture against fixed colours.
        EXPECT_EQ(unmatchedPixels(fromEps, fromPdf), 0);
        if (c.scene == stackedSceneResult) {
            expectSceneProbes(fromEps, "ghostscript");
            continue;
        }
        for (const Probe& probe : kStrokedSceneProbes)
            EXPECT_TRUE(close(fromEps.at(probe.x, probe.y), probe.color, 16)) << probe.what;
    }
}

// cairo bounds the ink; the file declares the page, whatever it holds, in whole and exact points.
TEST_F(EpsFile, BoundingBoxIsThePage)
{
    // The whole box rounds up and the exact one keeps six decimals. In the last row the scale
    // makes 64 pixels 100 mm wide, which is 283.464567 points, and 48 pixels 212.598425, so the
    // box is 284 by 213. At 72/300 points per pixel, 200 by 150 comes to exactly 48 by 36.
    const struct {
        const char* name;
        std::vector<TraceResult> result;
        int width, height;
        double pointsPerPixel;
        const char* box;
        const char* exactBox;
    } cases[] = {
        {"PixelsArePoints", stackedSceneResult(), 200, 150, 1.0, "0 0 200 150", "0 0 200.000000 150.000000"},
        {"InkAwayFromTheEdges",
         {layer(0, 0, 0, {rectangle(40, 40, 60, 50, true)})},
         200,
         150,
         1.0,
         "0 0 200 150",
         "0 0 200.000000 150.000000"},
        {"NothingDrawn", {layer(0, 0, 0, {})}, 30, 20, 1.0, "0 0 30 20", "0 0 30.000000 20.000000"},
        {"At300DotsPerInchAWholeSide", stackedSceneResult(), 200, 150, 72.0 / 300, "0 0 48 36",
         "0 0 48.000000 36.000000"},
        {"A100MillimetreWideSideRoundsUp", stackedSceneResult(), 64, 48, 100 / kMillimetresPerPoint / 64, "0 0 284 213",
         "0 0 283.464567 212.598425"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = asText(renderResultEps(c.result, c.width, c.height, sized(c.pointsPerPixel)));
        ASSERT_TRUE(text.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n")) << text.substr(0, 40);
        EXPECT_EQ(comment(text, "%%BoundingBox:"), std::string("%%BoundingBox: ") + c.box);
        EXPECT_EQ(comment(text, "%%PageBoundingBox:"), std::string("%%PageBoundingBox: ") + c.box);
        EXPECT_EQ(comment(text, "%%HiResBoundingBox:"), std::string("%%HiResBoundingBox: ") + c.exactBox);
    }
}

TEST_F(EpsFile, SameResultGivesTheSameBytesWithoutADate)
{
    const std::vector<unsigned char> first = renderResultEps(stackedSceneResult(), kSceneWidth, kSceneHeight);
    // Two empty outputs would be equal as well, so the first has to hold something.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(renderResultEps(stackedSceneResult(), kSceneWidth, kSceneHeight), first);
    // Two renderings within the same second could match even with a date in them, so its absence
    // is checked by itself.
    EXPECT_EQ(asText(first).find("%%CreationDate"), std::string::npos);
}

TEST_F(EpsFile, RefusesWhatItCannotDrawOrStore)
{
    EXPECT_TRUE(renderResultEps(stackedSceneResult(), 0, kSceneHeight).empty());
    EXPECT_TRUE(renderResultEps(stackedSceneResult(), kSceneWidth, -1).empty());
    const std::string path = m_folder.file("none.eps");
    // An empty list of layers is told apart from a failure, and no file is left at the path.
    EXPECT_EQ(exportEPS({}, kSceneWidth, kSceneHeight, path).status, StoreStatus::NothingToStore);
    EXPECT_FALSE(fileExists(path));
    const StoreResult missing
        = exportEPS(stackedSceneResult(), kSceneWidth, kSceneHeight, m_folder.file("no/such/folder/a.eps"));
    EXPECT_EQ(missing.status, StoreStatus::Failed);
    EXPECT_NE(missing.error.find("no/such/folder"), std::string::npos) << missing.error;
}

} // namespace
