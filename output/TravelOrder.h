// The order in which a machine draws the lines of a layer: one that keeps the moves with the tool
// off short. Only the order of the lines and the direction of open ones change; every line keeps its
// points, and a closed line keeps the point it starts at, so the drawing is the same.
#pragma once

#include "PlotterPaths.h"

#include <vector>

// 2-opt stops after this many passes over the tour even when one still finds a shorter one: the
// first few passes find nearly all there is to gain, and each costs time quadratic in the lines.
constexpr int kMostTwoOptPasses = 8;
// 2-opt reverses runs of at most this many lines: the nearest-neighbour tour already keeps
// neighbours close in it, and the limit keeps a pass linear in the lines (an A4 page of text has
// twenty thousand strokes).
constexpr size_t kLongestTwoOptRun = 256;

// Reorders the lines of each layer, the pen starting at `start` and, after each layer, where its
// last line ends: a nearest-neighbour tour (an open line may be entered at either end), then 2-opt
// moves that reverse a run of the tour (of up to kLongestTwoOptRun lines) while that shortens it. The same input always
// gives the same order. Runs on the caller's thread; may throw std::bad_alloc.
void orderForShortTravel(std::vector<PlotLayer>& layers, PlotPoint start = {});
