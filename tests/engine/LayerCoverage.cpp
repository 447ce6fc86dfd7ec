/*
 * Turns a layer's outlines into directed straight edges and tests each pixel centre against all of
 * them together. Because the outlines share one edge list, a hole drawn against the direction of
 * its surroundings cancels them to zero, while nested outlines of equal direction add up and stay
 * covered.
 */
#include "LayerCoverage.h"

#include <cstddef>

namespace {

constexpr int kPiecesPerCurve = 16;

struct Edge {
    TracePoint from;
    TracePoint to;
};

TracePoint cubicPoint(const TracePoint& p0, const TracePoint& p1, const TracePoint& p2, const TracePoint& p3, float t)
{
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The straight pieces of one closed outline.
void outlineEdges(const TracePath& path, std::vector<Edge>& edges)
{
    TracePoint start, current;
    for (const TraceCurve& curve : path.curves) {
        if (curve.nType == 1) {
            start = current = curve.pt1;
        } else if (curve.nType == 2) {
            edges.push_back({current, curve.pt1});
            edges.push_back({curve.pt1, curve.pt2});
            current = curve.pt2;
        } else if (curve.nType == 3) {
            for (int i = 1; i <= kPiecesPerCurve; ++i) {
                const TracePoint next
                    = cubicPoint(current, curve.pt1, curve.pt2, curve.pt3, float(i) / float(kPiecesPerCurve));
                // Each piece starts at the stored end of the one before, so the chain has no gap a
                // ray could slip through.
                edges.push_back({i == 1 ? current : edges.back().to, next});
            }
            current = curve.pt3;
        }
    }
    edges.push_back({current, start});
}

// Counts the edges that a ray going right from (x, y) crosses: plus one for an edge running down
// the screen, minus one for one running up. In a clockwise square from 0 to 10, the point (5, 5)
// meets only the right side, giving 1.
int windingAt(const std::vector<Edge>& edges, float x, float y)
{
    int winding = 0;
    for (const Edge& e : edges) {
        // One end is inclusive and the other strict, so a vertex exactly at y counts once and
        // horizontal edges never count.
        if (e.from.y <= y && e.to.y > y) {
            if ((e.to.x - e.from.x) * (y - e.from.y) - (x - e.from.x) * (e.to.y - e.from.y) > 0)
                ++winding;
        } else if (e.from.y > y && e.to.y <= y) {
            if ((e.to.x - e.from.x) * (y - e.from.y) - (x - e.from.x) * (e.to.y - e.from.y) < 0)
                --winding;
        }
    }
    return winding;
}

} // namespace

std::vector<bool> layerCoverage(const TraceResult& layer, int32_t width, int32_t height)
{
    std::vector<Edge> edges;
    for (const TracePath& path : layer.paths)
        outlineEdges(path, edges);
    std::vector<bool> covered(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            covered[static_cast<size_t>(y) * width + x] = windingAt(edges, x + 0.5f, y + 0.5f) != 0;
    return covered;
}
