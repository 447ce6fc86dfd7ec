// Cut lines: every filled outline becomes a hairline stroke of its layer's colour without fill, so
// that rsvg-convert, pdftoppm and ghostscript draw the outlines alone; centreline strokes keep their
// width.
#include "OutputFixtures.h"
#include "RenderedPage.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kPage = 100;
const uint32_t kWhite = rgb(255, 255, 255);

OutputSettings cutLines()
{
    OutputSettings settings;
    settings.cutLines = true;
    return settings;
}

// 100 × 100: a red square from 20 to 80 with a square hole from 40 to 60, over a black stroke 6
// wide along y = 90.
std::vector<TraceResult> squareOverStroke()
{
    TracePath line = outline({moveTo(10, 90), corner(10, 90, 90, 90)});
    line.bClosed = false;
    TraceResult stroke = layer(0, 0, 0, {line});
    stroke.bStroked = true;
    stroke.fLineWidth = 6.0f;
    return {layer(200, 0, 0, {rectangle(20, 20, 80, 80, true), rectangle(40, 40, 60, 60, false)}), stroke};
}

// True when a pixel of the column pair around the edge x is inked.
bool edgeDrawn(const Raster& raster, int x, int y)
{
    return !close(raster.at(x - 1, y), kWhite, 16) || !close(raster.at(x, y), kWhite, 16);
}

TEST(CutLines, ReadersDrawTheOutlinesAloneAndKeepStrokes)
{
    ScratchFolder folder;
    const std::string pdf = folder.file("cut.pdf");
    const std::string eps = folder.file("cut.eps");
    ASSERT_EQ(exportPDF(squareOverStroke(), kPage, kPage, pdf, cutLines()).status, StoreStatus::Stored);
    ASSERT_EQ(exportEPS(squareOverStroke(), kPage, kPage, eps, cutLines()).status, StoreStatus::Stored);
    const std::string svg = folder.file("cut.svg");
    writeFile(svg, buildSvgText(squareOverStroke(), kPage, kPage, cutLines()));
    const Raster fromPdf = renderPdf(pdf, folder);
    const Raster fromEps = renderEps(eps, folder);
    const Raster fromSvg = renderSvg(svg, folder);
    for (const auto& [reader, raster] :
         {std::pair{"pdftoppm", &fromPdf}, std::pair{"ghostscript", &fromEps}, std::pair{"rsvg-convert", &fromSvg}}) {
        SCOPED_TRACE(reader);
        ASSERT_EQ(raster->width, kPage);
        ASSERT_EQ(raster->height, kPage);
        EXPECT_TRUE(close(raster->at(30, 30), kWhite, 2)) << "inside the square, not filled";
        EXPECT_TRUE(close(raster->at(50, 50), kWhite, 2)) << "inside the hole";
        EXPECT_TRUE(close(raster->at(50, 90), rgb(0, 0, 0), 16)) << "the stroke keeps its width";
        EXPECT_TRUE(close(raster->at(50, 94), kWhite, 16)) << "past the stroke's half width";
    }
    // A hairline is drawn as the thinnest line the device has; rsvg-convert draws its true width.
    for (const Raster* raster : {&fromPdf, &fromEps}) {
        for (int edge : {20, 40, 60, 80})
            EXPECT_TRUE(edgeDrawn(*raster, edge, 30 + (edge == 40 || edge == 60 ? 20 : 0))) << "edge at x " << edge;
        EXPECT_TRUE(close(raster->at(21, 30), kWhite, 2)) << "a hairline, one pixel wide";
    }
}

// Magnified, rsvg-convert shows the hairline where the outline runs.
TEST(CutLines, MagnifiedSvgHairlineFollowsTheOutline)
{
    ScratchFolder folder;
    const std::string svg = folder.file("small.svg");
    writeFile(svg, buildSvgText({layer(200, 0, 0, {rectangle(1, 1, 3, 3, true)})}, 4, 4, cutLines()));
    std::string output;
    const std::string png = folder.file("small.png");
    ASSERT_EQ(runCommand("rsvg-convert -b white -d 72 -p 72 -z 250 -o '" + png + "' '" + svg + "' 2>&1", output), 0)
        << output;
    const Raster raster = loadPng(png);
    ASSERT_EQ(raster.width, 1000);
    EXPECT_TRUE(edgeDrawn(raster, 250, 500)) << "the left edge";
    EXPECT_TRUE(close(raster.at(500, 500), kWhite, 2)) << "inside";
    EXPECT_TRUE(close(raster.at(100, 500), kWhite, 2)) << "outside";
}

TEST(CutLines, SvgLayersAreUnfilledHairlinesOfTheirColour)
{
    const std::string text = buildSvgText(squareOverStroke(), kPage, kPage, cutLines());
    EXPECT_NE(text.find("<path fill=\"none\" stroke=\"#c80000\" stroke-width=\"0.001\" d=\"\nM20 20\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<path fill=\"none\" stroke=\"#000000\" stroke-width=\"6\" stroke-linecap=\"round\""),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("fill=\"#"), std::string::npos);
    // The path data is the filled drawing's.
    const std::string filled = buildSvgText(squareOverStroke(), kPage, kPage);
    EXPECT_EQ(text.substr(text.rfind(" d=\"")), filled.substr(filled.rfind(" d=\"")));
}

TEST(CutLines, DxfOutlinesAreLinesAlready)
{
    EXPECT_EQ(buildDxfText(squareOverStroke(), kPage, kPage, cutLines()),
              buildDxfText(squareOverStroke(), kPage, kPage));
}

} // namespace
