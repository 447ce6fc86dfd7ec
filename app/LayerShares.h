// Each layer's share of the picture, as the Result view and the exports paint it: the layers from
// the last to the first, each outline filled with the non-zero rule (a stroke drawn its width), so
// that with Stack Scan a layer counts only where no darker layer lies over it. Any thread.
#pragma once

#include "TraceResult.h"

#include <cstdint>
#include <vector>

// The part (0 to 1) of a width × height picture that each layer of results shows, in the order of
// the list; the parts of an opaque picture's layers add up to about 1. The layers are painted on a
// grid of at most kLayerShareCells cells (the picture's own pixels when it has no more), so a share
// is exact to about one cell along the outlines. Empty when the size is below 1 or results is empty.
std::vector<double> layerShares(const std::vector<TraceResult>& results, int32_t width, int32_t height);

// Enough cells to give every share to a tenth of a percent, few enough to paint a large result in
// a few hundredths of a second.
constexpr int64_t kLayerShareCells = 1 << 20;
