// The outline tracer's entry: closed outlines of corners and Bézier curves around the opaque black
// pixels of a mask.
#pragma once

#include "TraceResult.h"
#include "tracer/TraceBitmap.h"
#include "tracer/TraceParams.h"

#include <atomic>
#include <vector>

// Traces the opaque black pixels of image (R + G + B + (255 − A) ≤ 128 and A ≠ 0) and appends one
// TracePath per outline to paths: each shape followed by its holes, numbered from 1, coordinates in
// pixel corners delivered as params says (whole numbers by default), shapes clockwise with y
// pointing down, holes the other way round.
// Returns false on cancellation (the flag may be null), on allocation failure and on an image
// record that describes no valid buffer (negative or too large a size, no pixels); paths appended
// before a cancellation stay. Never throws. Runs on the calling thread (the trace worker). params
// holds the speckle limit, the corner threshold, the curve tolerance and how coordinates are delivered.
bool traceMaskToPaths(const TraceImage& image, std::vector<TracePath>& paths, const std::atomic<bool>* cancel,
                      const TraceParams& params = kDefaultTraceParams);

// The same for a mask already made into a bitmap, whose set pixels are traced. Takes the bitmap over
// and releases it (null is accepted and gives false).
bool traceBitmapToPaths(TraceBitmap* bitmap, std::vector<TracePath>& paths, const std::atomic<bool>* cancel,
                        const TraceParams& params = kDefaultTraceParams);
