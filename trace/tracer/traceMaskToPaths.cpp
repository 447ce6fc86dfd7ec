/*
 * Copies traced outlines into path records, from either a mask image or a ready bitmap. Both entry
 * points test the cancel flag, run the tracer and pass its result to one shared routine, which
 * owns that result and frees it on every exit. Outlines are read through a cursor inside the
 * result, so the segments of one must be copied before the cursor moves on.
 */
#include "tracer/traceMaskToPaths.h"

#include "tracer/traceOutlines.h"

#include <memory>
#include <new>

namespace {

struct ResultDeleter {
    void operator()(OutlineResult* result) const { freeOutlineResult(result); }
};

bool imageIsUsable(const TraceImage& image)
{
    // An image with a zero side passes without a look at its pixel pointer: 0 × 5 with null pixels
    // is usable, 0 × −5 is not.
    if (image.nWidth == 0 || image.nHeight == 0) {
        return image.nWidth >= 0 && image.nHeight >= 0;
    }
    return image.pImage != nullptr && traceImageSizeIsValid(image.nWidth, image.nHeight);
}

// Converts the current outline of result into path, its coordinates delivered as params says, testing
// the cancel flag after each segment.
bool convertOutline(const OutlineResult* result, int32_t count, const TraceParams& params, TracePath& path,
                    const std::atomic<bool>* cancel)
{
    path.curves.reserve(static_cast<size_t>(count) + 1);
    // Index −1 asks for the start point, so an outline of 4 segments gives 5 curves, numbered 1 to
    // 5.
    for (int32_t i = -1; i < count; ++i) {
        TracePoint a{0, 0};
        TracePoint b{0, 0};
        TracePoint c{0, 0};
        TraceCurve curve;
        curve.nIndex = i + 2;
        curve.nType = getDeliveredOutlineSegment(result, i, params, a, b, c);
        curve.pt1 = a;
        if (curve.nType >= 2) {
            curve.pt2 = b;
        }
        if (curve.nType == 3) {
            curve.pt3 = c;
        }
        path.curves.push_back(curve);
        if (isCancelled(cancel)) {
            return false;
        }
    }
    return true;
}

// Appends the outlines of a result that traceOutlines or traceBitmapOutlines made (null when they failed).
bool appendPaths(OutlineResult* traced, const TraceParams& params, std::vector<TracePath>& paths,
                 const std::atomic<bool>* cancel)
{
    std::unique_ptr<OutlineResult, ResultDeleter> result(traced);
    if (!result || isCancelled(cancel)) {
        return false;
    }
    int32_t number = 1;
    for (int32_t count = nextOutline(result.get()); count != -1; count = nextOutline(result.get())) {
        TracePath path;
        path.nIndex = number;
        // A path is appended only once complete, so a cancellation midway drops the current
        // outline and keeps the earlier ones.
        if (!convertOutline(result.get(), count, params, path, cancel)) {
            return false;
        }
        paths.push_back(std::move(path));
        ++number;
    }
    return true;
}

} // namespace

bool traceMaskToPaths(const TraceImage& image, std::vector<TracePath>& paths, const std::atomic<bool>* cancel,
                      const TraceParams& params)
{
    if (isCancelled(cancel) || !imageIsUsable(image)) {
        return false;
    }
    try {
        return appendPaths(traceOutlines(image.pImage, image.nWidth, image.nHeight, 0, 0, 0, 255, cancel, params),
                           params, paths, cancel);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool traceBitmapToPaths(TraceBitmap* bitmap, std::vector<TracePath>& paths, const std::atomic<bool>* cancel,
                        const TraceParams& params)
{
    if (isCancelled(cancel)) {
        // The tracer is not reached from here, so the bitmap taken over has to be freed by hand.
        freeBitmap(bitmap);
        return false;
    }
    try {
        return appendPaths(traceBitmapOutlines(bitmap, cancel, params), params, paths, cancel);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
