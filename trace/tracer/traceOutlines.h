// The tracer's inner entry: every stage from the RGBA mask to the final segments of each outline,
// and the reading of the result. Every function runs on the calling thread (the trace worker).
#pragma once

#include "TraceResult.h"
#include "tracer/OutlinePath.h"
#include "tracer/TraceBitmap.h"
#include "tracer/TraceParams.h"

#include <atomic>
#include <cstdint>

// The traced outlines and a reading cursor (null before the first nextOutline).
struct OutlineResult {
    OutlinePath* pFirst;
    OutlinePath* pCurrent;
};

// Traces the pixels within colour distance 128 of the key colour in an RGBA buffer. Returns a new
// result, or null on allocation failure or cancellation with everything released. The cancel flag
// may be null.
OutlineResult* traceOutlines(const unsigned char* pixels, int32_t width, int32_t height, int red, int green, int blue,
                             int alpha, const std::atomic<bool>* cancel,
                             const TraceParams& params = kDefaultTraceParams);

// Traces the set pixels of bitmap, which it takes over and releases once decomposition is over.
// Returns a new result, or null on allocation failure or cancellation (also for a null bitmap) with
// everything released. The cancel flag may be null.
OutlineResult* traceBitmapOutlines(TraceBitmap* bitmap, const std::atomic<bool>* cancel,
                                   const TraceParams& params = kDefaultTraceParams);

// Moves the cursor to the next outline (the first one on the first call) and returns its segment
// count; −1, with the cursor unchanged, when there is no further outline.
int32_t nextOutline(OutlineResult* result);

// A point of whole numbers, each the tracer's value truncated toward zero.
struct OutlineIntPoint {
    int32_t x;
    int32_t y;
};

// Reads segment index of the current outline: −1 gives the start point in a and returns 1; a corner
// returns 2 with the corner point in a and the end point in b; a curve returns 3 with both control
// points and the end point in a, b and c. Returns −1 without a current outline, −2 for an index
// below −1 or not below the segment count, −3 for an unknown segment kind. Outputs not named are
// left untouched.
int32_t getOutlineSegment(const OutlineResult* result, int32_t index, OutlineIntPoint& a, OutlineIntPoint& b,
                          OutlineIntPoint& c);

// Reads segment index of the current outline as getOutlineSegment does, each coordinate delivered as
// params says: multiplied by dCoordinateScale, then truncated toward zero unless bKeepFractions, when
// it is the float nearest the product (a product that is not a number gives 0, one beyond the float
// range the largest float of its sign). With the default params the points are getOutlineSegment's.
int32_t getDeliveredOutlineSegment(const OutlineResult* result, int32_t index, const TraceParams& params, TracePoint& a,
                                   TracePoint& b, TracePoint& c);

// Releases the outline list and the record; null is accepted.
void freeOutlineResult(OutlineResult* result);
