// The tracing parameters that reach the outline tracer's stages.
#pragma once

#include "TraceParameters.h"

#include <cstdint>

struct TraceParams {
    int32_t nMinArea;        // outlines enclosing this many pixels or fewer are dropped
    double dCornerThreshold; // a vertex whose alpha is greater becomes a corner; 0: every vertex
    double dCurveTolerance;  // distance tolerance of curve merging; 0: no merging
};

constexpr TraceParams kDefaultTraceParams{kSpeckleLimit.defaultValue, kCornerThreshold.defaultValue,
                                          kCurveTolerance.defaultValue};
