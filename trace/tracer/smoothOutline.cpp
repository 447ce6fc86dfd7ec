#include "tracer/outlineCurves.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Alpha is clamped to this range for curves.
constexpr double kMinCurveAlpha = 0.55;
constexpr double kMaxCurveAlpha = 1.0;

// Swaps nothing but the vertices, so it must run before the other fields are derived from them.
void reverseVertices(OutlinePath* outline)
{
    const int32_t m = outline->nVertices;
    for (int32_t i = 0, j = m - 1; i < j; ++i, --j) {
        std::swap(outline->pSegments[i].ptVertex, outline->pSegments[j].ptVertex);
    }
}

// How close to the frame a vertex counts as on it: the vertex fit places a vertex between a run along
// the frame and the next one exactly on the frame line, up to rounding.
constexpr double kOnFrame = 1e-6;

// Puts a coordinate within kOnFrame of the frame's line exactly on it; true when it was there.
bool snapToFrame(double& value, int32_t size)
{
    for (const double line : {0.0, static_cast<double>(size)}) {
        if (std::fabs(value - line) < kOnFrame) {
            value = line;
            return true;
        }
    }
    return false;
}

// Snaps the vertices on the frame onto it and marks them; no frame: none is.
void markFrameVertices(OutlinePath* outline, int32_t width, int32_t height, std::vector<bool>& onFrame)
{
    onFrame.assign(static_cast<size_t>(outline->nVertices), false);
    if (width <= 0 || height <= 0)
        return;
    for (int32_t i = 0; i < outline->nVertices; ++i) {
        OutlineDPoint& v = outline->pSegments[i].ptVertex;
        const bool onX = snapToFrame(v.x, width);
        const bool onY = snapToFrame(v.y, height);
        onFrame[static_cast<size_t>(i)] = onX || onY;
    }
}

} // namespace

void smoothOutline(OutlinePath* outline, double cornerThreshold, int32_t frameWidth, int32_t frameHeight)
{
    if (outline->nSign == kOutlineHole) {
        reverseVertices(outline);
    }
    std::vector<bool> onFrame;
    markFrameVertices(outline, frameWidth, frameHeight, onFrame);
    const int32_t m = outline->nVertices;
    OutlineSegment* segments = outline->pSegments;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t j = (i + 1) % m;
        const int32_t k = (i + 2) % m;
        const OutlineDPoint vi = segments[i].ptVertex;
        const OutlineDPoint vj = segments[j].ptVertex;
        const OutlineDPoint vk = segments[k].ptVertex;
        OutlineSegment& segment = segments[j];
        segment.ptEnd = pointBetween(vk, vj, 0.5);
        const double denom = std::fabs(vk.x - vi.x) + std::fabs(vk.y - vi.y);
        double alpha = 4.0 / 3.0;
        if (denom != 0) {
            const double dd = std::fabs(crossProduct(vj - vi, vk - vi)) / denom;
            alpha = (dd > 1 ? 1 - 1 / dd : 0) / 0.75;
        }
        segment.dAlphaRaw = alpha;
        // A threshold of 0 asks for a polygon, so also a vertex on a straight run (alpha 0) is a corner.
        if (alpha > cornerThreshold || cornerThreshold <= 0 || onFrame[static_cast<size_t>(j)]) {
            segment.nKind = kSegmentCorner;
            segment.ptControl2 = vj;
        } else {
            if (alpha < kMinCurveAlpha) {
                alpha = kMinCurveAlpha;
            } else if (alpha > kMaxCurveAlpha) {
                alpha = kMaxCurveAlpha;
            }
            const double f = 0.5 + 0.5 * alpha;
            segment.nKind = kSegmentCurve;
            segment.ptControl1 = pointBetween(vi, vj, f);
            segment.ptControl2 = pointBetween(vk, vj, f);
        }
        segment.dAlpha = alpha;
        segment.dBeta = 0.5;
    }
}
