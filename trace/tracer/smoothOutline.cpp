/*
 * Turns every polygon vertex into a segment that runs from the middle of one edge to the middle of
 * the next. How sharply the vertex sticks out gives its alpha, which selects a corner or a curve
 * and places the control points. Vertex positions are only read in the main loop, so the order of
 * the vertices has to be settled before it.
 */
#include "tracer/outlineCurves.h"

#include <cmath>
#include <utility>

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

} // namespace

void smoothOutline(OutlinePath* outline, double cornerThreshold)
{
    // Shapes and holes are followed in the same sense; reversing the holes makes them run opposite
    // to the shapes.
    if (outline->nSign == kOutlineHole) {
        reverseVertices(outline);
    }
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
        // The limit for an ever sharper vertex, used when both neighbours coincide.
        double alpha = 4.0 / 3.0;
        if (denom != 0) {
            const double dd = std::fabs(crossProduct(vj - vi, vk - vi)) / denom;
            // A dd of 1 or less gives 0, 2 gives about 0.67 and 4 gives 1.
            alpha = (dd > 1 ? 1 - 1 / dd : 0) / 0.75;
        }
        segment.dAlphaRaw = alpha;
        // A threshold of 0 asks for a polygon, so also a vertex on a straight run (alpha 0) is a corner.
        if (alpha > cornerThreshold || cornerThreshold <= 0) {
            segment.nKind = kSegmentCorner;
            segment.ptControl2 = vj;
        } else {
            if (alpha < kMinCurveAlpha) {
                alpha = kMinCurveAlpha;
            } else if (alpha > kMaxCurveAlpha) {
                alpha = kMaxCurveAlpha;
            }
            // Measured from the neighbouring vertex, 0.5 is the edge's middle and 1 the vertex
            // itself, so alpha 0.6 gives 0.8.
            const double f = 0.5 + 0.5 * alpha;
            segment.nKind = kSegmentCurve;
            segment.ptControl1 = pointBetween(vi, vj, f);
            segment.ptControl2 = pointBetween(vk, vj, f);
        }
        segment.dAlpha = alpha;
        segment.dBeta = 0.5;
    }
}
