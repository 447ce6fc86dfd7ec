// Checks of the promises every traced path list keeps; shared by the tests and the fuzz target.
#pragma once

#include "TraceResult.h"
#include "tracer/OutlinePath.h"

#include <cmath>
#include <string>
#include <vector>

struct AreaPoint {
    double x;
    double y;
};

// Appends the cubic from current with control points c1, c2 to end, flattened into 16 pieces.
inline void flattenCubic(std::vector<AreaPoint>& polygon, AreaPoint current, AreaPoint c1, AreaPoint c2, AreaPoint end)
{
    for (int step = 1; step <= 16; ++step) {
        double t = step / 16.0;
        double s = 1 - t;
        polygon.push_back({s * s * s * current.x + 3 * s * s * t * c1.x + 3 * s * t * t * c2.x + t * t * t * end.x,
                           s * s * s * current.y + 3 * s * s * t * c1.y + 3 * s * t * t * c2.y + t * t * t * end.y});
    }
}

inline double shoelaceArea(const std::vector<AreaPoint>& polygon)
{
    double twice = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const AreaPoint& a = polygon[k];
        const AreaPoint& b = polygon[(k + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// The signed area of an outline's final segments before truncation, curves flattened.
inline double outlineSegmentArea(const OutlinePath* outline)
{
    std::vector<AreaPoint> polygon;
    const OutlineSegment* seg = outline->pFinalSegments;
    AreaPoint current{seg[outline->nFinalSegments - 1].ptEnd.x, seg[outline->nFinalSegments - 1].ptEnd.y};
    for (int32_t i = 0; i < outline->nFinalSegments; ++i) {
        AreaPoint end{seg[i].ptEnd.x, seg[i].ptEnd.y};
        if (seg[i].nKind == kSegmentCorner) {
            polygon.push_back({seg[i].ptControl2.x, seg[i].ptControl2.y});
            polygon.push_back(end);
        } else {
            flattenCubic(polygon, current, {seg[i].ptControl1.x, seg[i].ptControl1.y},
                         {seg[i].ptControl2.x, seg[i].ptControl2.y}, end);
        }
        current = end;
    }
    return shoelaceArea(polygon);
}

// The points of a traced path, its curves flattened.
inline std::vector<AreaPoint> flattenedTracedPath(const TracePath& path)
{
    std::vector<AreaPoint> polygon;
    AreaPoint current{0, 0};
    for (const TraceCurve& curve : path.curves) {
        if (curve.nType == 1) {
            current = {curve.pt1.x, curve.pt1.y};
            polygon.push_back(current);
        } else if (curve.nType == 2) {
            polygon.push_back({curve.pt1.x, curve.pt1.y});
            current = {curve.pt2.x, curve.pt2.y};
            polygon.push_back(current);
        } else if (curve.nType == 3) {
            AreaPoint end{curve.pt3.x, curve.pt3.y};
            flattenCubic(polygon, current, {curve.pt1.x, curve.pt1.y}, {curve.pt2.x, curve.pt2.y}, end);
            current = end;
        }
    }
    return polygon;
}

// The area-weighted centre of a flattened outline.
inline AreaPoint centroid(const std::vector<AreaPoint>& polygon)
{
    double twice = 0, cx = 0, cy = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const AreaPoint& a = polygon[k];
        const AreaPoint& b = polygon[(k + 1) % polygon.size()];
        const double cross = a.x * b.y - b.x * a.y;
        twice += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    return {cx / (3 * twice), cy / (3 * twice)};
}

// The signed area (shoelace, y down, positive clockwise on screen) of a traced path, its curves
// flattened.
inline double tracedPathArea(const TracePath& path)
{
    return shoelaceArea(flattenedTracedPath(path));
}

// The length of a traced path's outline, its curves flattened.
inline double tracedPathPerimeter(const TracePath& path)
{
    const std::vector<AreaPoint> polygon = flattenedTracedPath(path);
    double length = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const AreaPoint& a = polygon[k];
        const AreaPoint& b = polygon[(k + 1) % polygon.size()];
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

// Truncation moves every point by less than one pixel along each axis, so it changes an outline's
// area by less than about √2 times its length: a thin outline may come out with a small area of the
// wrong sign, but never one that a whole reversal would give. False when `truncated` (the delivered
// path's area, signed so that the traced outline's `exact` area is positive) breaks that bound.
inline bool truncatedAreaKeepsOrientation(double exact, double truncated, double perimeter)
{
    return truncated >= 0 || exact - truncated <= 2 * perimeter;
}

// The point where a path's segments end: that of its last curve.
inline TracePoint tracedPathEnd(const TracePath& path)
{
    const TraceCurve& last = path.curves.back();
    return last.nType == 2 ? last.pt2 : (last.nType == 3 ? last.pt3 : last.pt1);
}

// Empty when the structure promises hold for paths traced from a width × height mask, else the
// first broken promise: numbering, one leading start curve, closure, whole numbers, bounds.
inline std::string checkTracedPathStructure(const std::vector<TracePath>& paths, int width, int height)
{
    const auto whole = [](float v) { return std::floor(v) == v; };
    const auto inside = [&](TracePoint p) { return p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height; };
    for (size_t p = 0; p < paths.size(); ++p) {
        const TracePath& path = paths[p];
        const std::string where = "path " + std::to_string(p + 1) + ": ";
        if (path.nIndex != static_cast<int>(p) + 1)
            return where + "numbered " + std::to_string(path.nIndex);
        if (path.curves.size() < 2)
            return where + "fewer than two curves";
        if (path.curves[0].nType != 1)
            return where + "does not start with a type-1 curve";
        for (size_t c = 0; c < path.curves.size(); ++c) {
            const TraceCurve& curve = path.curves[c];
            if (curve.nIndex != static_cast<int>(c) + 1)
                return where + "curve numbering has a gap";
            if (c > 0 && curve.nType != 2 && curve.nType != 3)
                return where + "curve of type " + std::to_string(curve.nType);
            for (TracePoint q : {curve.pt1, curve.pt2, curve.pt3}) {
                if (!whole(q.x) || !whole(q.y))
                    return where + "coordinate not a whole number";
            }
            bool onCurveInside = curve.nType == 1 ? inside(curve.pt1)
                : curve.nType == 2                ? inside(curve.pt1) && inside(curve.pt2)
                                                  : inside(curve.pt3);
            if (!onCurveInside)
                return where + "start, corner or end point outside the mask";
            const bool unusedZero = curve.nType == 1
                ? (curve.pt2.x == 0 && curve.pt2.y == 0 && curve.pt3.x == 0 && curve.pt3.y == 0)
                : curve.nType == 2 ? (curve.pt3.x == 0 && curve.pt3.y == 0)
                                   : true;
            if (!unusedZero)
                return where + "unused point not zero";
        }
        TracePoint end = tracedPathEnd(path);
        if (end.x != path.curves[0].pt1.x || end.y != path.curves[0].pt1.y)
            return where + "not closed";
    }
    return {};
}
