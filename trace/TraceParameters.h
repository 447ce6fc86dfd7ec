// The parameters a person chooses for a trace: the values the engine accepts and the ones it starts
// with. The engine, the window's controls and `quillmark convert` all read them from here.
#pragma once

#include "TraceImageEngine.h"

#include <cstdint>

// A whole-number parameter: the smallest and largest accepted value and the value at start-up.
struct TraceParameterRange {
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
};

// Edge mode at start-up; Colour and Colour in grey are the other two modes.
constexpr int32_t kTraceTypeDefault = kModeEdge;
// The low threshold of Edge mode's edge detection.
constexpr TraceParameterRange kEdgeModeLowThreshold{1, 255, 60};
// The smoothing strength of the Colour modes.
constexpr TraceParameterRange kColorModeSmoothPara{1, 30, 8};
// The number of colours of the Colour modes; the quantizer's palette holds at most 256.
constexpr TraceParameterRange kColorModeColorNumber{1, 256, 8};
// Stack Scan: each colour layer also covers the darker colours.
constexpr bool kScanStackDefault = true;
