// The settings of one trace: the mode and every value the engine is handed before it starts.
#pragma once

#include "TraceParameters.h"

#include <cstdint>

struct TraceSettings {
    int32_t traceType = kTraceTypeDefault;
    int32_t edgeModeLowThreshold = kEdgeModeLowThreshold.defaultValue;
    int32_t colorModeSmoothPara = kColorModeSmoothPara.defaultValue;
    int32_t colorModeColorNumber = kColorModeColorNumber.defaultValue;
    bool scanStack = kScanStackDefault;
    // Black-and-white mode, kept transparency and removed background.
    int32_t blackWhiteCutoff = kBlackWhiteCutoff.defaultValue;
    bool keepTransparency = kKeepTransparencyDefault;
    bool removeBackground = kRemoveBackgroundDefault;
    // Tracing controls.
    int32_t speckleLimit = kSpeckleLimit.defaultValue;
    double cornerThreshold = kCornerThreshold.defaultValue;
    double curveTolerance = kCurveTolerance.defaultValue;
};
