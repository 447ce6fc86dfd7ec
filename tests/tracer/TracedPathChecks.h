// Checks of the promises every traced path list keeps; shared by the tests and the fuzz target.
#pragma once

#include "TraceResult.h"

#include <cmath>
#include <string>
#include <vector>

// The signed area (shoelace, y down, positive clockwise on screen) of a traced path, its curves
// flattened.
inline double tracedPathArea(const TracePath& path)
{
    std::vector<TracePoint> polygon;
    TracePoint current{};
    for (const TraceCurve& curve : path.curves) {
        if (curve.nType == 1) {
            current = curve.pt1;
            polygon.push_back(current);
        } else if (curve.nType == 2) {
            polygon.push_back(curve.pt1);
            polygon.push_back(curve.pt2);
            current = curve.pt2;
        } else if (curve.nType == 3) {
            for (int step = 1; step <= 16; ++step) {
                double t = step / 16.0;
                double s = 1 - t;
                double x = s * s * s * current.x + 3 * s * s * t * curve.pt1.x + 3 * s * t * t * curve.pt2.x
                    + t * t * t * curve.pt3.x;
                double y = s * s * s * current.y + 3 * s * s * t * curve.pt1.y + 3 * s * t * t * curve.pt2.y
                    + t * t * t * curve.pt3.y;
                polygon.push_back({static_cast<float>(x), static_cast<float>(y)});
            }
            current = curve.pt3;
        }
    }
    double twice = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const TracePoint& a = polygon[k];
        const TracePoint& b = polygon[(k + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice / 2;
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
        if (path.nIndex != static_cast<int>(p) + 1) return where + "numbered " + std::to_string(path.nIndex);
        if (path.curves.size() < 2) return where + "fewer than two curves";
        if (path.curves[0].nType != 1) return where + "does not start with a type-1 curve";
        for (size_t c = 0; c < path.curves.size(); ++c) {
            const TraceCurve& curve = path.curves[c];
            if (curve.nIndex != static_cast<int>(c) + 1) return where + "curve numbering has a gap";
            if (c > 0 && curve.nType != 2 && curve.nType != 3) return where + "curve of type " + std::to_string(curve.nType);
            for (TracePoint q : {curve.pt1, curve.pt2, curve.pt3}) {
                if (!whole(q.x) || !whole(q.y)) return where + "coordinate not a whole number";
            }
            bool onCurveInside = curve.nType == 1 ? inside(curve.pt1)
                : curve.nType == 2                ? inside(curve.pt1) && inside(curve.pt2)
                                                  : inside(curve.pt3);
            if (!onCurveInside) return where + "start, corner or end point outside the mask";
            const bool unusedZero = curve.nType == 1 ? (curve.pt2.x == 0 && curve.pt2.y == 0 && curve.pt3.x == 0 && curve.pt3.y == 0)
                : curve.nType == 2                   ? (curve.pt3.x == 0 && curve.pt3.y == 0)
                                                     : true;
            if (!unusedZero) return where + "unused point not zero";
        }
        TracePoint end = tracedPathEnd(path);
        if (end.x != path.curves[0].pt1.x || end.y != path.curves[0].pt1.y) return where + "not closed";
    }
    return {};
}
