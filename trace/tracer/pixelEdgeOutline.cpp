// Pixel art: an outline's segments are its own pixel edges, straight runs merged into one.
#include "tracer/outlineCurves.h"

#include "tracer/TracerAllocation.h"

#include <algorithm>
#include <vector>

namespace {

// The direction of the step from a to b, one of four.
int stepDirection(const OutlinePoint& a, const OutlinePoint& b)
{
    return b.x > a.x ? 0 : b.x < a.x ? 1 : b.y > a.y ? 2 : 3;
}

} // namespace

bool pixelEdgeSegments(OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    std::vector<OutlineDPoint> corners;
    for (int32_t i = 0; i < n; ++i) {
        const OutlinePoint& before = outline->pPoints[(i + n - 1) % n];
        const OutlinePoint& here = outline->pPoints[i];
        const OutlinePoint& after = outline->pPoints[(i + 1) % n];
        if (stepDirection(before, here) != stepDirection(here, after))
            corners.push_back({static_cast<double>(here.x), static_cast<double>(here.y)});
    }
    // Holes run the other way round, as the curves' outlines do.
    if (outline->nSign == kOutlineHole)
        std::reverse(corners.begin(), corners.end());
    // Horizontal and vertical runs alternate, so an outline has an even number of corners; each
    // segment is a line to one corner and on to the next.
    const int32_t m = static_cast<int32_t>(corners.size()) / 2;
    outline->pSegments = tracerNewArray<OutlineSegment>(static_cast<size_t>(std::max(m, 1)));
    if (outline->pSegments == nullptr)
        return false;
    for (int32_t k = 0; k < m; ++k) {
        OutlineSegment& segment = outline->pSegments[k];
        segment = OutlineSegment{};
        segment.nKind = kSegmentCorner;
        segment.ptVertex = corners[static_cast<size_t>(2 * k + 1)];
        segment.ptControl2 = segment.ptVertex;
        segment.ptEnd = corners[static_cast<size_t>((2 * k + 2) % corners.size())];
    }
    outline->nVertices = m;
    outline->pFinalSegments = outline->pSegments;
    outline->nFinalSegments = m;
    return true;
}
