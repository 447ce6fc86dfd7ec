// The traced result: colour layers of closed outlines, and the RGBA image record the core works on.
#pragma once

#include <cstdint>
#include <vector>

// An RGBA buffer: 8 bits per channel in the order red, green, blue, alpha, premultiplied,
// rows top to bottom without gaps. Whoever allocates the bytes owns them.
struct TraceImage {
    unsigned char* pImage = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
};

// Largest buffer the core accepts: width × height × 4 must fit a signed 32-bit integer.
constexpr int64_t kMaxTraceImageBytes = 2147483647;

// True when width and height are at least 1 and width × height × 4 fits a signed 32-bit integer.
inline bool traceImageSizeIsValid(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxTraceImageBytes / 4 / height;
}

struct TracePoint {
    float x = 0;
    float y = 0;
};

// One segment. Type 1: start of the outline at pt1. Type 2: corner pt1, then a straight line to pt2.
// Type 3: cubic Bézier with control points pt1, pt2 and end point pt3. Unused points hold 0.
struct TraceCurve {
    int32_t nIndex = 0;
    int32_t nType = 0;
    TracePoint pt1;
    TracePoint pt2;
    TracePoint pt3;
};

// One closed outline: a type-1 curve first, then the drawing segments; the last one ends at the start.
// In a stroked layer a path is a stroke: open unless bClosed, a type-2 segment runs from pt1 to pt2.
struct TracePath {
    int32_t nIndex = 0;
    std::vector<TraceCurve> curves;
    bool bClosed = true;
};

// One colour layer; paths may be empty. A stroked layer (bStroked) holds strokes drawn along their
// middle, fLineWidth wide with round ends and joins, instead of outlines to fill.
struct TraceResult {
    int32_t nIndex = 0;
    float fLineWidth = 1.0f;
    int32_t nRed = 0;
    int32_t nGreen = 0;
    int32_t nBlue = 0;
    int32_t nAlpha = 255;
    std::vector<TracePath> paths;
    bool bStroked = false;
};
