#include "RenderedPage.h"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>

Raster loadPng(const std::string& path)
{
    Raster raster;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        raster.width = cairo_image_surface_get_width(surface);
        raster.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < raster.height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < raster.width; ++x) {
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

Raster renderPdf(const std::string& pdfPath, const ScratchFolder& folder)
{
    std::string output;
    std::string prefix = folder.file("pdf");
    EXPECT_EQ(runCommand("pdftoppm -r 72 -png -singlefile '" + pdfPath + "' '" + prefix + "' 2>&1", output), 0)
        << output;
    return loadPng(prefix + ".png");
}
