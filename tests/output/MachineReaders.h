// The HPGL and G-code files as real readers take them: hp2xx plots the HPGL, gcode-toolpath (from
// the npm registry, installed into the build folder on first use) follows the G-code, and both
// drawings are compared with rsvg-convert's picture of the same trace.
#pragma once

#include "OutputFixtures.h"
#include "RenderedPage.h"

#include <string>
#include <vector>

// One straight move of the G-code as its reader reports it, in mm.
struct MachineMove {
    bool rapid = false;  // G0
    bool toolOn = false; // pen down or laser lit
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct GcodeReading {
    std::vector<MachineMove> moves;
    std::string units;    // "G21" for millimetres
    std::string distance; // "G90" for absolute
    int unreadLines = -1;
    int arcs = 0;
};

// Reads the G-code file with gcode-toolpath; machine "pen" (tool on at Z <= 0) or "laser" (on while
// M3 or M4). Fails the test and returns an empty reading when the reader cannot run.
GcodeReading readGcode(const std::string& path, const std::string& machine);

// The moves with the tool on drawn black on white, penMm wide with round ends, on a page of
// widthMm × heightMm at dpi (y up in the moves, down in the picture).
Raster drawMoves(const std::vector<MachineMove>& moves, double widthMm, double heightMm, int dpi, double penMm);

// hp2xx's PNG of the HPGL file in true size at dpi, every pen penTenthsMm tenths of a mm wide (1 to
// 9) and black; hp2xx crops the picture to what is drawn.
Raster plotHpgl(const std::string& path, const ScratchFolder& folder, int dpi, int penTenthsMm);

// rsvg-convert's picture of the SVG file at dpi (a unit of the file is a point), on white.
Raster renderSvgAt(const std::string& path, const ScratchFolder& folder, int dpi, const std::string& pngName);

// The smallest part of the picture that holds every pixel darker than mid-grey; empty when none is.
Raster inkCrop(const Raster& raster);

// The dark pixels of a, and those of b, with no dark pixel of the other within `reach` pixels
// (the pictures laid on each other from their top-left corners; a pixel beyond the other has none).
int strayInk(const Raster& a, const Raster& b, int reach);
// The dark pixels of the picture.
int inkPixels(const Raster& raster);
