// The HPGL and G-code programs of a trace result, as the bytes the exports store. Both draw the
// lines of plotterLayers (PlotterPaths.h) in the order of orderForShortTravel (TravelOrder.h), one
// pen's layers after another as they are painted, and ignore the precision.
// Both run on the caller's thread, keep no state and may throw std::bad_alloc (the exports catch it).
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <cstdint>
#include <string>
#include <vector>

// HPGL counts 40 plotter units to the millimetre.
constexpr double kPlotterUnitsPerMm = 40;

// HPGL: "IN;", then per pen "SPn;" (n its colour's pen, from 1) and per line a
// "PUx,y;" to its first point and "PDx,y,...;" through the rest, in whole plotter units from the
// picture's bottom-left corner; "PU;SP0;" at the end. A closed line ends on its first point.
std::string buildHpglText(const std::vector<TraceResult>& results, int32_t height, const OutputSettings& settings = {});

// G-code: a comment with the size, "G21" (millimetres), "G90" (absolute), the feed "F...", the
// profile's start lines; per pen a comment "; pen n, colour #rrggbb"; per line a "G0 X.. Y.." to its first point, the
// tool-on lines, "G1 X.. Y.." through the rest and the tool-off lines; the profile's end lines. Coordinates in mm to 3
// decimals.
std::string buildGcodeText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                           const OutputSettings& settings = {});
