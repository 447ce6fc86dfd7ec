/*
 * Has rsvg-convert, pdftoppm and ghostscript draw stored files as PNGs in a test's scratch folder
 * and compares the pictures. Each render function runs its command, records a test failure unless
 * it exits with 0, and then loads the PNG either way; an unreadable one gives an empty raster.
 * Pixels are 0xRRGGBB numbers, and one tolerance test serves both the comparison of two pictures
 * and the check of single points. Raster::at checks no bounds, so callers have to check sizes
 * first.
 */
#include "RenderedPage.h"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>

Raster loadPng(const std::string& path)
{
    Raster raster;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // For a file it cannot read cairo returns a surface in an error state, not null, so the
    // surface is destroyed on either path.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        raster.width = cairo_image_surface_get_width(surface);
        raster.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < raster.height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < raster.width; ++x) {
                // The mask drops the top byte, which holds alpha or nothing: 0xff281e5a becomes
                // 0x281e5a, the value of rgb(40, 30, 90).
                raster.rgb.push_back(row[x] & 0xffffffu);
            }
        }
    }
    cairo_surface_destroy(surface);
    return raster;
}

bool close(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance) {
            return false;
        }
    }
    return true;
}

uint32_t rgb(int red, int green, int blue)
{
    return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

namespace {

// True when the 3 × 3 neighbourhood of (x, y) is of one colour.
bool flatAround(const Raster& raster, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!close(raster.at(x + dx, y + dy), raster.at(x, y), 8)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Small shifts of an edge go uncounted. With an edge at x = 10 in one picture and x = 12 in the
// other, no pixel is both flat in each and different; with x = 13, pixel 11 is, and counts.
int unmatchedPixels(const Raster& a, const Raster& b)
{
    int unmatched = 0;
    for (int y = 1; y + 1 < a.height; ++y) {
        for (int x = 1; x + 1 < a.width; ++x) {
            if (flatAround(a, x, y) && flatAround(b, x, y) && !close(a.at(x, y), b.at(x, y), 8)) {
                ++unmatched;
            }
        }
    }
    return unmatched;
}

Raster renderSvg(const std::string& svgPath, const ScratchFolder& folder, const std::string& pngName)
{
    std::string output;
    std::string png = folder.file(pngName);
    EXPECT_EQ(runCommand("rsvg-convert -b white -d 72 -p 72 -o '" + png + "' '" + svgPath + "' 2>&1", output), 0)
        << output;
    return loadPng(png);
}

Raster renderPdf(const std::string& pdfPath, const ScratchFolder& folder, int dpi)
{
    std::string output;
    std::string prefix = folder.file("pdf");
    // With -singlefile the output is the prefix plus .png, without a page number, which is the
    // name loaded below.
    EXPECT_EQ(
        runCommand("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdfPath + "' '" + prefix + "' 2>&1",
                   output),
        0)
        << output;
    return loadPng(prefix + ".png");
}

Raster renderEps(const std::string& epsPath, const ScratchFolder& folder, int dpi)
{
    std::string output;
    const std::string png = folder.file("eps.png");
    EXPECT_EQ(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -dGraphicsAlphaBits=4 -r"
                             + std::to_string(dpi) + " -sOutputFile='" + png + "' '" + epsPath + "' 2>&1",
                         output),
              0)
        << output;
    return loadPng(png);
}

const std::vector<Probe> kSceneProbes = {
    {"ink square at the top-left", 25, 20, rgb(40, 30, 90)},
    {"cream through the holes of both rings", 150, 75, rgb(240, 230, 200)},
    {"ink ring on top of the red disc", 180, 75, rgb(40, 30, 90)},
    {"red disc beyond the ink ring", 198, 75, rgb(200, 60, 50)},
    {"nested outlines of one direction filled", 60, 105, rgb(40, 30, 90)},
    {"red rectangle under the ink disc", 20, 135, rgb(200, 60, 50)},
    {"cream at the bottom-left", 5, 145, rgb(240, 230, 200)},
    {"cream at the top-right", 195, 5, rgb(240, 230, 200)},
};

// The line runs to x = 180.5 at y = 30.5 and is 6 wide: it inks y from 27.5 to 33.5, so row 30 is
// black and row 35 white, and its round end reaches x = 183.5, past pixel 182. The open curve
// peaks at (145, 85), so (145, 115) would be black if it were filled.
const std::vector<Probe> kStrokedSceneProbes = {
    {"on the line", 100, 30, rgb(0, 0, 0)},
    {"past the line's half width", 100, 35, rgb(255, 255, 255)},
    {"round end past the line's end point", 182, 30, rgb(0, 0, 0)},
    {"beyond the round end", 186, 30, rgb(255, 255, 255)},
    {"inside the unfilled ring", 60, 95, rgb(255, 255, 255)},
    {"on the ring", 90, 95, rgb(0, 0, 0)},
    {"under the open curve, not filled", 145, 115, rgb(255, 255, 255)},
};

void expectSceneProbes(const Raster& raster, const char* reader)
{
    // A fatal failure leaves only this function; the calling test goes on.
    ASSERT_EQ(raster.width, kSceneWidth) << reader;
    ASSERT_EQ(raster.height, kSceneHeight) << reader;
    for (const Probe& probe : kSceneProbes) {
        EXPECT_TRUE(close(raster.at(probe.x, probe.y), probe.color, 2))
            << reader << ": " << probe.what << std::hex << " got " << raster.at(probe.x, probe.y);
    }
}
