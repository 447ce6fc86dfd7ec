// A trace result as a plotter, cutter or laser follows it: per layer, polylines in millimetres with
// curves flattened into straight steps, y pointing up from the picture's bottom-left corner, which
// the HPGL and G-code writers both read.
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <cstdint>
#include <vector>

// Curves are flattened into steps that stay this close to the curve: a twentieth of a millimetre is
// finer than a pen line or a laser's spot, so no step shows.
constexpr double kFlatteningToleranceMm = 0.05;

// No curve is cut into more steps than this, whatever its size.
constexpr int kMostStepsPerCurve = 1024;

struct PlotPoint {
    double x = 0; // mm from the picture's left edge
    double y = 0; // mm up from the picture's bottom edge
};

// One path drawn without lifting the tool. A closed one ends where it starts; an open one (a
// centreline stroke) may be drawn either way.
struct PlotLine {
    std::vector<PlotPoint> points;
    bool closed = true;
};

// The lines of one pen: of one colour, from one layer or from layers painted one after the other.
struct PlotLayer {
    int32_t pen = 1;  // from 1, one per colour in the order the result list first names each
    uint32_t rgb = 0; // the colour as 0xRRGGBB
    std::vector<PlotLine> lines;
};

// The size of a pixel in millimetres.
double millimetresPerPixel(const OutputSettings& settings);

// The layers in the order they are painted (the last of the list first), layers without a line left
// out and layers of one colour painted in a row joined, as one pen draws them (the width layers of a
// centreline trace, say); each outline becomes a closed line, each stroke a line closed where the
// stroke is. Points
// repeated in a row are kept once and a path with fewer than two points is dropped. The lines keep
// the traced order. Runs on the caller's thread; may throw std::bad_alloc.
std::vector<PlotLayer> plotterLayers(const std::vector<TraceResult>& results, int32_t height,
                                     const OutputSettings& settings);

// The length of the moves between the lines with the tool off, from (0, 0) through every layer in
// order, in millimetres; the way back after the last line is not counted.
double penUpTravel(const std::vector<PlotLayer>& layers);
