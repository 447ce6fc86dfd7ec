// The SVG and DXF documents of a trace result, as the bytes the exports store.
// Both run on the caller's thread, keep no state and may throw std::bad_alloc (the exports catch it).
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <cstdint>
#include <string>
#include <vector>

// SVG 1.0 document: one path element per layer, from the last layer to the first, page width ×
// height points; a layer whose path data passes 8 MiB is cut into several elements. Without
// precision coordinates are whole pixel numbers (a stroked layer's: two decimals); with it they are
// rounded to its digits and written as compact relative path data. A stroked layer is one path
// element of unfilled round strokes of its width. With a size (physicalSize) width and height are
// written in mm over the same viewBox; with cutLines a filled layer's element is unfilled hairlines.
std::string buildSvgText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                         const OutputSettings& settings = {});

// ASCII DXF drawing: one closed polyline per outline, curves as arc pairs through vertex bulges,
// y turned upwards against the image height, points rounded to the precision's digits when it has any. A stroke is one
// polyline, open unless the stroke is closed, whose width is the layer's, with curves as short straight pieces.
// With a size (physicalSize) everything is in millimetres and the header says so ($INSUNITS, $MEASUREMENT).
std::string buildDxfText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                         const OutputSettings& settings = {});
