// Which pixels a traced layer covers, for tests: a pixel is covered when its centre lies inside the
// layer's outlines by the non-zero winding rule, the curves followed as short straight pieces.
#pragma once

#include "TraceResult.h"

#include <cstdint>
#include <vector>

// width × height flags, rows top to bottom.
std::vector<bool> layerCoverage(const TraceResult& layer, int32_t width, int32_t height);
