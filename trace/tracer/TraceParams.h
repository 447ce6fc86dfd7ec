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
};

constexpr TraceParams kDefaultTraceParams{kSpeckleLimit.defaultValue, kCornerThreshold.defaultValue,
                                          kCurveTolerance.defaultValue};
