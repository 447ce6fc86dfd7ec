/*
 * Runs the trace from pixels to final segments and hands those out through a cursor. The pixels
 * become a bitmap, the bitmap is decomposed into a linked list of outlines, and the stages then
 * work on one outline after another in place. A null result stands for failure and cancellation
 * alike. nextOutline must be called before segments can be read, and reading serves only the
 * outline it last moved to.
 */
#include "tracer/traceOutlines.h"

#include "tracer/TracerAllocation.h"
#include "tracer/decomposeOutlines.h"
#include "tracer/maskFromRgba.h"
#include "tracer/optimalPolygon.h"
#include "tracer/outlineCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Runs every stage after decomposition on one outline, testing the cancel flag between stages.
bool processOutline(OutlinePath* outline, const TraceParams& params, const std::atomic<bool>* cancel)
{
    if (params.bPixelEdges)
        return pixelEdgeSegments(outline);
    // The order is fixed, as later stages read what earlier ones stored, and && stops at the first
    // failure. smoothOutline returns nothing, so the comma makes the cancel test stand for it.
    return computeSums(outline) && !isCancelled(cancel) && computeLongest(outline) && !isCancelled(cancel)
        && bestPolygon(outline) && !isCancelled(cancel) && adjustVertices(outline) && !isCancelled(cancel)
        && (smoothOutline(outline, params.dCornerThreshold, params.nFrameWidth, params.nFrameHeight),
            !isCancelled(cancel))
        && optimizeCurve(outline, params.dCurveTolerance);
}

// Truncation toward zero; a value that no 32-bit integer holds is clamped (NaN gives 0), since
// converting it would be undefined.
int32_t truncateCoordinate(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact as doubles: 2147483647.5 is clamped, while −3.7 reaches the cast and
    // gives −3.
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

// A coordinate as TraceParams delivers it: scaled, then truncated or kept as the nearest float.
float deliveredCoordinate(double value, const TraceParams& params)
{
    // Scaling comes before truncation so that fractions count: 2.5 at scale 10 gives 25, not 20.
    const double scaled = value * params.dCoordinateScale;
    if (!params.bKeepFractions) {
        return static_cast<float>(truncateCoordinate(scaled));
    }
    if (std::isnan(scaled)) {
        return 0.0f;
    }
    constexpr double kLargestFloat = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(scaled, -kLargestFloat, kLargestFloat));
}

// Reads segment index of the current outline, each point made by convert; the codes of
// getOutlineSegment.
template <typename Point, typename Convert>
int32_t readOutlineSegment(const OutlineResult* result, int32_t index, const Convert& convert, Point& a, Point& b,
                           Point& c)
{
    const OutlinePath* outline = result->pCurrent;
    if (outline == nullptr) {
        return -1;
    }
    if (index < -1 || index >= outline->nFinalSegments) {
        return -2;
    }
    if (index == -1) {
        // Segments store only where they end; the outline is closed, so it starts where the last
        // one ends.
        a = convert(outline->pFinalSegments[outline->nFinalSegments - 1].ptEnd);
        return 1;
    }
    const OutlineSegment& segment = outline->pFinalSegments[index];
    if (segment.nKind == kSegmentCorner) {
        // A corner is two lines, to the vertex held in ptControl2 and on to the end; c is left
        // untouched.
        a = convert(segment.ptControl2);
        b = convert(segment.ptEnd);
        return 2;
    }
    if (segment.nKind == kSegmentCurve) {
        a = convert(segment.ptControl1);
        b = convert(segment.ptControl2);
        c = convert(segment.ptEnd);
        return 3;
    }
    return -3;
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
        // The block ends the bitmap's life before the outlines are processed, as the later stages
        // work from the list alone.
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
    // The last stage of processOutline and its pixel-edge branch have no cancel test after them;
    // this one catches a cancel raised there.
    if (isCancelled(cancel)) {
        return nullptr;
    }
    OutlineResult* result = tracerNewArray<OutlineResult>(1);
    if (result == nullptr) {
        return nullptr;
    }
    // The list gives up the outlines only now, so a failed allocation above still leaves them with
    // their owner.
    result->pFirst = list.release();
    result->pCurrent = nullptr;
    return result;
}

// A null cursor means before the first outline. At the end the cursor stays on the last one, so
// further calls give −1 again.
int32_t nextOutline(OutlineResult* result)
{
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
    return readOutlineSegment(result, index, truncatePoint, a, b, c);
}

int32_t getDeliveredOutlineSegment(const OutlineResult* result, int32_t index, const TraceParams& params, TracePoint& a,
                                   TracePoint& b, TracePoint& c)
{
    const auto deliver = [&params](OutlineDPoint p) {
        return TracePoint{deliveredCoordinate(p.x, params), deliveredCoordinate(p.y, params)};
    };
    return readOutlineSegment(result, index, deliver, a, b, c);
}

// Freeing starts from pFirst, so it does not matter how far the cursor has moved.
void freeOutlineResult(OutlineResult* result)
{
    if (result != nullptr) {
        freeOutlineList(result->pFirst);
        tracerFree(result);
    }
}
