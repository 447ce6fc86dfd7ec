/*
 * Finds the outlines before which a layer may be cut into separate elements. startsGroup takes the
 * sign of outlineSignedArea to tell shapes from holes, then compares the outline's box with that
 * of the last shape. That box is kept between calls, so one object has to see a layer's outlines
 * in list order.
 */
#include "OutlineGroups.h"

#include "PathSegments.h"

#include <algorithm>

namespace {

struct Point {
    double x;
    double y;
};

// The point in steps of the format: whole numbers, so that areas and boxes compare exactly.
Point written(TracePoint p, const CoordinateFormat& format)
{
    return {static_cast<double>(format.steps(p.x)), static_cast<double>(format.steps(p.y))};
}

double cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

// Twice the area swept from the origin by a cubic Bézier curve p0 … p3 (Green's theorem, exact).
double doubleCurveArea(Point p0, Point p1, Point p2, Point p3)
{
    // Control points at the thirds of a straight chord give (2 + 2 + 1 + 1 + 2 + 2) / 10 = 1 times
    // cross(p0, p3), the same as a straight edge.
    return (6 * cross(p0, p1) + 3 * cross(p0, p2) + cross(p0, p3) + 3 * cross(p1, p2) + 3 * cross(p1, p3)
            + 6 * cross(p2, p3))
        / 10;
}

} // namespace

double outlineSignedArea(const TracePath& path, const CoordinateFormat& format)
{
    double twice = 0;
    Point current{0, 0};
    Point start{0, 0};
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        const Point p0 = written(segment.points[0], format);
        switch (segment.kind) {
        case SegmentKind::Start:
            start = p0;
            break;
        case SegmentKind::Corner:
            twice += cross(current, p0) + cross(p0, written(segment.points[1], format));
            break;
        case SegmentKind::Curve:
            twice
                += doubleCurveArea(current, p0, written(segment.points[1], format), written(segment.points[2], format));
            break;
        }
        current = written(segment.end(), format);
    }
    // Closes the outline; adds zero when it already ends on its start.
    twice += cross(current, start);
    return twice / 2 / (format.stepsPerUnit() * format.stepsPerUnit());
}

bool OutlineGroups::startsGroup(const TracePath& path)
{
    // Holes and outlines of zero area leave the remembered box as it is.
    if (path.curves.empty() || outlineSignedArea(path, m_format) <= 0)
        return false;
    Box box;
    bool first = true;
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        for (int i = 0; i < segment.pointCount(); ++i) {
            const Point p = written(segment.points[static_cast<size_t>(i)], m_format);
            // Control points count too. A Bézier curve lies within their hull, so the box may be
            // larger than the curve but not smaller.
            box = first
                ? Box{p.x, p.y, p.x, p.y}
                : Box{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
            first = false;
        }
    }
    const bool withinLastShape
        = m_hasShape && box.x0 >= m_shape.x0 && box.y0 >= m_shape.y0 && box.x1 <= m_shape.x1 && box.y1 <= m_shape.y1;
    m_hasShape = true;
    m_shape = box;
    return !withinLastShape;
}
