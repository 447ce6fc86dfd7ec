/*
 * Turns a mask into a linked list of outlines with final segments, then lets a caller read them
 * through a cursor. The bitmap is decomposed into outlines, each outline passes through the curve
 * stages, and the finished list moves into an OutlineResult. Until that move a local owner holds
 * the list, so failure or cancellation at an earlier point returns null without leaking it.
 */
#include "tracer/traceOutlines.h"

#include "tracer/TracerAllocation.h"
#include "tracer/decomposeOutlines.h"
#include "tracer/maskFromRgba.h"
#include "tracer/optimalPolygon.h"
#include "tracer/outlineCurves.h"

#include <cmath>
#include <limits>

namespace {

// Runs every stage after decomposition on one outline, testing the cancel flag between stages.
bool processOutline(OutlinePath* outline, const TraceParams& params, const std::atomic<bool>* cancel)
{
    // The && chain fixes the stage order and stops at the first failure. The comma operator drops
    // whatever smoothOutline gives, so only the cancel test after it counts.
    return computeSums(outline) && !isCancelled(cancel) && computeLongest(outline) && !isCancelled(cancel)
        && bestPolygon(outline) && !isCancelled(cancel) && adjustVertices(outline) && !isCancelled(cancel)
        && (smoothOutline(outline, params.dCornerThreshold), !isCancelled(cancel))
        && optimizeCurve(outline, params.dCurveTolerance);
}

// Truncation toward zero; a value that no 32-bit integer holds is clamped (NaN gives 0), since
// converting it would be undefined.
int32_t truncateCoordinate(double value)
{
    // NaN compares false with both limits, so it has to be caught before them. Otherwise −2.9
    // becomes −2 and 3e9 becomes 2147483647.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

OutlineIntPoint truncatePoint(OutlineDPoint p)
{
    return {truncateCoordinate(p.x), truncateCoordinate(p.y)};
}

} // namespace

OutlineResult* traceOutlines(const unsigned char* pixels, int32_t width, int32_t height, int red, int green, int blue,
                             int alpha, const std::atomic<bool>* cancel, const TraceParams& params)
{
    return traceBitmapOutlines(maskFromRgba(pixels, width, height, red, green, blue, alpha, cancel), cancel, params);
}

OutlineResult* traceBitmapOutlines(TraceBitmap* taken, const std::atomic<bool>* cancel, const TraceParams& params)
{
    OutlineList list;
    {
        // The inner block ends the bitmap's life before the curve stages, which work on the
        // outlines alone.
        BitmapOwner bitmap(taken);
        if (!bitmap || decomposeOutlines(bitmap.get(), cancel, list, params.nMinArea) != 0) {
            return nullptr;
        }
    }
    if (isCancelled(cancel)) {
        return nullptr;
    }
    for (OutlinePath* outline = list.get(); outline != nullptr; outline = outline->pNext) {
        if (!processOutline(outline, params, cancel)) {
            return nullptr;
        }
    }
    // Catches a cancellation during the last outline's optimizeCurve, after which processOutline
    // makes no test of its own.
    if (isCancelled(cancel)) {
        return nullptr;
    }
    OutlineResult* result = tracerNewArray<OutlineResult>(1);
    if (result == nullptr) {
        return nullptr;
    }
    // The list is given up only once the record exists; released earlier, it would leak if that
    // allocation failed.
    result->pFirst = list.release();
    result->pCurrent = nullptr;
    return result;
}

int32_t nextOutline(OutlineResult* result)
{
    // A null cursor means reading has not begun. At the end the cursor stays on the last outline,
    // so further calls give −1 again.
    OutlinePath* next = result->pCurrent == nullptr ? result->pFirst : result->pCurrent->pNext;
    if (next == nullptr) {
        return -1;
    }
    result->pCurrent = next;
    return next->nFinalSegments;
}

int32_t getOutlineSegment(const OutlineResult* result, int32_t index, OutlineIntPoint& a, OutlineIntPoint& b,
                          OutlineIntPoint& c)
{
    const OutlinePath* outline = result->pCurrent;
    if (outline == nullptr) {
        return -1;
    }
    if (index < -1 || index >= outline->nFinalSegments) {
        return -2;
    }
    if (index == -1) {
        // The outline is closed, so its start is the end point of its last segment: with 4
        // segments, that of segment 3.
        a = truncatePoint(outline->pFinalSegments[outline->nFinalSegments - 1].ptEnd);
        return 1;
    }
    const OutlineSegment& segment = outline->pFinalSegments[index];
    if (segment.nKind == kSegmentCorner) {
        // A corner keeps its corner point in ptControl2; ptControl1 is not read for this kind.
        a = truncatePoint(segment.ptControl2);
        b = truncatePoint(segment.ptEnd);
        return 2;
    }
    if (segment.nKind == kSegmentCurve) {
        a = truncatePoint(segment.ptControl1);
        b = truncatePoint(segment.ptControl2);
        c = truncatePoint(segment.ptEnd);
        return 3;
    }
    return -3;
}

void freeOutlineResult(OutlineResult* result)
{
    if (result != nullptr) {
        // Freeing starts from pFirst, since the cursor may have moved on, and comes before the
        // record that holds the pointer.
        freeOutlineList(result->pFirst);
        tracerFree(result);
    }
}
