// The tracing parameters that reach the outline tracer's stages.
#pragma once

#include "TraceParameters.h"

#include <cstdint>

struct TraceParams {
    int32_t nMinArea;        // outlines enclosing this many pixels or fewer are dropped
    double dCornerThreshold; // a vertex whose alpha is greater becomes a corner; 0: every vertex
    double dCurveTolerance;  // distance tolerance of curve merging; 0: no merging
    // How the final coordinates are delivered: each is multiplied by dCoordinateScale (1 / detail for
    // an enlarged mask), then truncated toward zero unless bKeepFractions.
    bool bKeepFractions = false;
    double dCoordinateScale = 1.0;
    // Above 0: the size of the traced picture, whose frame cuts the layers. A vertex on the frame is a
    // corner, so an outline runs along the frame straight to the pixel where it leaves it instead of
    // bowing inward on a curve that spans half a side.
    int32_t nFrameWidth = 0;
    int32_t nFrameHeight = 0;
    // Pixel art: the outlines are the pixel edges themselves, no polygon and no curves.
    bool bPixelEdges = false;
};

constexpr TraceParams kDefaultTraceParams{kSpeckleLimit.defaultValue, kCornerThreshold.defaultValue,
                                          kCurveTolerance.defaultValue};
