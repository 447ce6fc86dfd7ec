// Precise traces as other programs read them: rsvg-convert and pdftoppm draw fractional outlines where
// they are and alike, qpdf finds the PDF sound with its fractions kept.
#include "OutputFixtures.h"
#include "RenderedPage.h"
#include "VectorOutput.h"

#include <gtest/gtest.h>

namespace {

class PreciseReaders : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1); }

    // The result stored as SVG and PDF at the precision and drawn by both readers.
    void render(const std::vector<TraceResult>& results, int width, int height, int precision)
    {
        const std::string svg = m_folder.file("precise.svg");
        const std::string pdf = m_folder.file("precise.pdf");
        ASSERT_EQ(exportSVG(results, width, height, svg, {precision}).status, StoreStatus::Stored);
        ASSERT_EQ(exportPDF(results, width, height, pdf, {precision}).status, StoreStatus::Stored);
        m_svg = renderSvg(svg, m_folder);
        m_pdf = renderPdf(pdf, m_folder);
        ASSERT_EQ(m_svg.width, width);
        ASSERT_EQ(m_pdf.width, width);
    }

    ScratchFolder m_folder;
    Raster m_svg;
    Raster m_pdf;
};

// How much of pixel (x, y) is black, 0 to 1.
double ink(const Raster& raster, int x, int y)
{
    return 1.0 - static_cast<double>(raster.at(x, y) & 255u) / 255.0;
}

// How far the readers' coverage may be off: rsvg-convert samples 15 rows a pixel, pdftoppm 4, so an
// edge may count up to one sample row more or less. Whole numbers would be off by up to half a pixel.
constexpr double kCairoSampling = 1.0 / 15 + 0.01;
constexpr double kSplashSampling = 1.0 / 4 + 0.01;

struct BarRow {
    const char* name;
    float top;
    float height;
};

class PreciseBars : public PreciseReaders, public testing::WithParamInterface<BarRow> {};

// A horizontal bar from x = 5 to 45 between fractional rows: every column down its length holds the
// bar's height of ink, centred where the bar is.
TEST_P(PreciseBars, RenderWithTheirWidthWhereTheyAre)
{
    const BarRow& row = GetParam();
    const float bottom = row.top + row.height;
    // The top edge bends by 0.01 at x = 25: pdftoppm snaps a PDF rectangle to whole pixels.
    render({layer(0, 0, 0,
                  {outline({moveTo(5, row.top), corner(25, row.top + 0.01f, 45, row.top), corner(45, bottom, 5, bottom),
                            corner(5, row.top, 5, row.top)})})},
           50, 20, 2);
    for (const Raster* raster : {&m_svg, &m_pdf}) {
        const char* reader = raster == &m_svg ? "rsvg-convert" : "pdftoppm";
        const double tolerance = raster == &m_svg ? kCairoSampling : kSplashSampling;
        for (int x = 6; x < 44; ++x) {
            double total = 0;
            double moment = 0;
            for (int y = 0; y < raster->height; ++y) {
                total += ink(*raster, x, y);
                moment += ink(*raster, x, y) * (y + 0.5);
            }
            ASSERT_NEAR(total, row.height, tolerance) << reader << " column " << x;
            ASSERT_NEAR(moment / total, row.top + row.height / 2, tolerance) << reader << " column " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, PreciseBars,
                         testing::Values(BarRow{"one_pixel_across_two_rows", 5.5f, 1.0f},
                                         BarRow{"two_pixels_at_a_quarter", 8.25f, 2.0f},
                                         BarRow{"narrower_than_a_pixel", 10.3f, 0.4f}),
                         [](const testing::TestParamInfo<BarRow>& info) { return std::string(info.param.name); });

// Along the edges the readers' anti-aliasing may differ: pdftoppm's coverage may be off by a sample
// row of four, a quarter of the contrast.
constexpr int kEdgeTolerance = 64;

TEST_F(PreciseReaders, SvgAndPdfOfAFractionalSceneRenderAlike)
{
    for (int precision : {1, 2, 3}) {
        render(fractionalSceneResult(), kSceneWidth, kSceneHeight, precision);
        EXPECT_EQ(unmatchedPixels(m_svg, m_pdf), 0) << "precision " << precision;
        int differing = 0;
        for (int y = 0; y < m_svg.height; ++y) {
            for (int x = 0; x < m_svg.width; ++x) {
                differing += !close(m_svg.at(x, y), m_pdf.at(x, y), kEdgeTolerance);
            }
        }
        EXPECT_EQ(differing, 0) << "precision " << precision;
    }
}

TEST_F(PreciseReaders, PdfAndAiKeepTheFractionsAndPassQpdfCheck)
{
    for (const char* name : {"scene.pdf", "scene.ai"}) {
        const std::string path = m_folder.file(name);
        const std::vector<TraceResult> scene = fractionalSceneResult();
        const StoreResult stored = std::string(name).ends_with(".ai")
            ? exportAI(scene, kSceneWidth, kSceneHeight, path, {2})
            : exportPDF(scene, kSceneWidth, kSceneHeight, path, {2});
        ASSERT_EQ(stored.status, StoreStatus::Stored) << stored.error;
        std::string output;
        EXPECT_EQ(runCommand("qpdf --check '" + path + "' 2>&1", output), 0) << output;
        // cairo keeps points in steps of 1/256 and writes three decimals: the red rectangle's corner
        // (15.295, 70.26), rounded to (15.30, 70.26), comes out as (15.301, 70.262); unrounded, it
        // would be 15.297.
        EXPECT_EQ(
            runCommand("qpdf --qdf --object-streams=disable '" + path + "' - | grep -a -c '^15.301 70.262 m'", output),
            0)
            << output;
    }
}

} // namespace
