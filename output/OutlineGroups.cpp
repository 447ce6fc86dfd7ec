/*
 * Measures outlines as they are written, with rounded points, and uses the sign of the area and
 * the bounding box to decide where a layer may be cut. The area comes from one walk over the drawn
 * segments that adds a cross-product term for a line or a curve. The cut decision remembers the
 * box of the last positive outline between calls, so outlines must be passed in list order, and a
 * box carried over from another layer could suppress a cut.
 */
#include "OutlineGroups.h"

#include "TextNumber.h"

#include <algorithm>

namespace {

struct Point {
    double x;
    double y;
};

Point written(TracePoint p)
{
    return {static_cast<double>(roundHalfUp(p.x)), static_cast<double>(roundHalfUp(p.y))};
}

double cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

// Twice the area swept from the origin by a cubic Bézier curve p0 … p3 (Green's theorem, exact).
double doubleCurveArea(Point p0, Point p1, Point p2, Point p3)
{
    // For a curve that is a straight line the weighted terms add up to 10 * cross(p0, p3), hence
    // the division by 10.
    return (6 * cross(p0, p1) + 3 * cross(p0, p2) + cross(p0, p3) + 3 * cross(p1, p2) + 3 * cross(p1, p3)
            + 6 * cross(p2, p3))
        / 10;
}

// Walks the drawn segments of an outline, calling line(from, to) and curve(p0, p1, p2, p3).
template <typename Line, typename Curve> void walkOutline(const TracePath& path, Line line, Curve curve)
{
    Point current{0, 0};
    Point start{0, 0};
    for (const TraceCurve& c : path.curves) {
        if (c.nType == 1) {
            current = start = written(c.pt1);
        } else if (c.nType == 2) {
            const Point corner = written(c.pt1);
            const Point end = written(c.pt2);
            line(current, corner);
            line(corner, end);
            current = end;
        } else if (c.nType == 3) {
            const Point end = written(c.pt3);
            curve(current, written(c.pt1), written(c.pt2), end);
            current = end;
        }
    }
    // Closes the outline; if it already ends at its start, this adds cross(a, a), which is 0.
    line(current, start);
}

} // namespace

double outlineSignedArea(const TracePath& path)
{
    // The square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0, which gives an area of
    // 100.
    double twice = 0;
    walkOutline(
        path, [&](Point a, Point b) { twice += cross(a, b); },
        [&](Point p0, Point p1, Point p2, Point p3) { twice += doubleCurveArea(p0, p1, p2, p3); });
    return twice / 2;
}

bool OutlineGroups::startsGroup(const TracePath& path)
{
    if (path.curves.empty() || outlineSignedArea(path) <= 0)
        return false;
    Box box;
    bool first = true;
    for (const TraceCurve& c : path.curves) {
        const TracePoint points[3] = {c.pt1, c.pt2, c.pt3};
        const int used = c.nType == 3 ? 3 : c.nType == 2 ? 2 : c.nType == 1 ? 1 : 0;
        for (int i = 0; i < used; ++i) {
            // Control points count too, so the box surely encloses the curve, though not always
            // tightly.
            const Point p = written(points[i]);
            box = first
                ? Box{p.x, p.y, p.x, p.y}
                : Box{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
            first = false;
        }
    }
    const bool withinLastShape
        = m_hasShape && box.x0 >= m_shape.x0 && box.y0 >= m_shape.y0 && box.x1 <= m_shape.x1 && box.y1 <= m_shape.y1;
    // The box is replaced even when the answer is false, so the next outline is compared with this
    // one.
    m_hasShape = true;
    m_shape = box;
    return !withinLastShape;
}
