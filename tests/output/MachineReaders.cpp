/*
 * Turns plotter files into pictures and measures how far two pictures differ. G-code goes through
 * a Node script whose printed words become moves, which cairo then draws; HPGL and SVG are
 * rendered by hp2xx and rsvg-convert into PNG files that are loaded back. The ink helpers work on
 * the resulting rasters and share one threshold for what counts as dark. Failures of the outside
 * programs are recorded as test failures here, and the functions still return, so callers may
 * receive an empty reading.
 */
#include "MachineReaders.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Plain mean of the three channels, so saturated colours count as ink: 0xc80000 gives 200 / 3 =
// 66. The threshold also decides which anti-aliased edge pixels count: grey 127 does, 128 does
// not.
bool dark(uint32_t rgb)
{
    const int grey = static_cast<int>((rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255)) / 3;
    return grey < 128;
}

// Installs the reader into the build folder once; the lock keeps tests run at once from racing.
bool installGcodeReader(std::string& output)
{
    // The package.json is copied on each call, but npm runs only while the installed module is
    // absent. A changed package.json therefore takes effect only once node_modules is removed.
    const std::string work = QM_GCODE_READER_WORK;
    const std::string command = "mkdir -p '" + work + "' && cd '" + work + "' && flock .lock sh -c \"cp '"
        + QM_GCODE_READER_SOURCE + "/package.json' . && (test -f node_modules/gcode-toolpath/package.json || "
        + "npm install --no-audit --no-fund --silent)\" 2>&1";
    return runCommand(command, output) == 0;
}

} // namespace

GcodeReading readGcode(const std::string& path, const std::string& machine)
{
    GcodeReading reading;
    std::string output;
    if (!installGcodeReader(output)) {
        ADD_FAILURE() << "cannot install the G-code reader: " << output;
        return reading;
    }
    const std::string command = std::string("NODE_PATH='") + QM_GCODE_READER_WORK + "/node_modules' node '"
        + QM_GCODE_READER_SOURCE + "/read_gcode.cjs' '" + path + "' " + machine + " 2>&1";
    if (runCommand(command, output) != 0) {
        ADD_FAILURE() << "the G-code reader failed: " << output;
        return reading;
    }
    std::istringstream lines(output);
    std::string word;
    // Each record is a keyword followed by its fields, such as "move G0 off 0 0 10 5" for a rapid
    // travel. Words that open no record are skipped, which matters because stderr is mixed into
    // the output. A field that doesn't parse as a number puts the stream in a failed state and
    // ends the loop.
    while (lines >> word) {
        if (word == "move") {
            MachineMove move;
            std::string motion, tool;
            lines >> motion >> tool >> move.x1 >> move.y1 >> move.x2 >> move.y2;
            move.rapid = motion == "G0";
            move.toolOn = tool == "on";
            reading.moves.push_back(move);
        } else if (word == "modes") {
            lines >> reading.units >> reading.distance;
        } else if (word == "unread") {
            lines >> reading.unreadLines;
        } else if (word == "arc") {
            ++reading.arcs;
        }
    }
    return reading;
}

Raster drawMoves(const std::vector<MachineMove>& moves, double widthMm, double heightMm, int dpi, double penMm)
{
    // Pixels per millimetre: at 144 dpi about 5.67, so a page 21.17 mm wide becomes 120 pixels.
    const double scale = dpi / 25.4;
    const int width = static_cast<int>(std::lround(widthMm * scale));
    const int height = static_cast<int>(std::lround(heightMm * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, penMm * scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const MachineMove& move : moves) {
        if (!move.toolOn)
            continue;
        // G-code's y grows upwards and cairo's downwards, so y is measured from the page's top: on
        // a page 10 mm high, y = 10 lands on row 0.
        cairo_move_to(cr, move.x1 * scale, (heightMm - move.y1) * scale);
        cairo_line_to(cr, move.x2 * scale, (heightMm - move.y2) * scale);
        cairo_stroke(cr);
    }
    // Cairo requires the flush before the pixels are read directly, since drawing may still be
    // pending.
    cairo_surface_flush(surface);
    Raster raster;
    raster.width = width;
    raster.height = height;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed four per pixel, so rows are found by it and not
        // by the width. The top byte of an RGB24 pixel is unused and is masked off.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            raster.rgb.push_back(row[x] & 0xffffffu);
    }
    // The pixel data belongs to the surface, so it is released only after the copy above.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return raster;
}

Raster plotHpgl(const std::string& path, const ScratchFolder& folder, int dpi, int penTenthsMm)
{
    const std::string png = folder.file("hp2xx.png");
    // One digit for each of eight pens, all the same width: 1 gives "11111111". The argument must
    // lie between 0 and 9 to stay a single digit.
    const std::string pens(8, static_cast<char>('0' + penTenthsMm));
    std::string output;
    EXPECT_EQ(runCommand("hp2xx -q -m png -t -d " + std::to_string(dpi) + " -p " + pens + " -c 11111111 -f '" + png
                             + "' '" + path + "' 2>&1",
                         output),
              0)
        << output;
    return loadPng(png);
}

Raster renderSvgAt(const std::string& path, const ScratchFolder& folder, int dpi, const std::string& pngName)
{
    const std::string png = folder.file(pngName);
    const std::string resolution = std::to_string(dpi);
    std::string output;
    EXPECT_EQ(runCommand("rsvg-convert -b white -d " + resolution + " -p " + resolution + " -o '" + png + "' '" + path
                             + "' 2>&1",
                         output),
              0)
        << output;
    return loadPng(png);
}

Raster inkCrop(const Raster& raster)
{
    // The bounds start inside out, so the first dark pixel sets all four. Without ink `right`
    // stays at -1 and an empty raster is returned. Both edges are inclusive: ink in columns 5 to 9
    // gives a width of 5.
    int left = raster.width, top = raster.height, right = -1, bottom = -1;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            if (dark(raster.at(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Raster crop;
    if (right < 0)
        return crop;
    crop.width = right - left + 1;
    crop.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            crop.rgb.push_back(raster.at(x, y));
    return crop;
}

namespace {

bool inkNear(const Raster& raster, int x, int y, int reach)
{
    // Searches a square of 2 * reach + 1 pixels a side, 25 pixels for a reach of 2. Positions
    // outside the raster are skipped, so the two pictures may differ in size.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < raster.width && ny < raster.height && dark(raster.at(nx, ny)))
                return true;
        }
    return false;
}

int strayInkOf(const Raster& a, const Raster& b, int reach)
{
    int stray = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (dark(a.at(x, y)) && !inkNear(b, x, y, reach))
                ++stray;
    return stray;
}

} // namespace

// Counted both ways because each direction misses one kind of error: a line absent from `a` leaves
// no stray ink in `a`, only in `b`. Pixels are compared at equal coordinates, so both pictures
// must share their top-left corner, by page or by inkCrop.
int strayInk(const Raster& a, const Raster& b, int reach)
{
    return strayInkOf(a, b, reach) + strayInkOf(b, a, reach);
}

int inkPixels(const Raster& raster)
{
    return static_cast<int>(std::count_if(raster.rgb.begin(), raster.rgb.end(), dark));
}
