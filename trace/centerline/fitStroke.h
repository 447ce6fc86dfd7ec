// Curve fitting of one stroke's points; private to the centreline tracer.
#pragma once

#include "TraceResult.h"
#include "centerline/CenterlineStages.h"

#include <array>
#include <cmath>
#include <vector>

// The curves of a stroke: a type-1 start, then its segments (type 2 straight from pt1 to pt2, type 3
// cubic) for a stroke whose points are in pixel-corner coordinates, each within `tolerance` pixels
// of the points it replaces (after the pixel steps are smoothed away). The stroke bends sharply only
// at its corners (turns of more than kCornerTurn) and passes exactly through its junction points. A single point gives
// one straight segment of length 0. Empty for an empty stroke.
std::vector<TraceCurve> fitStroke(const StrokeLine& stroke, double tolerance);

// The vector scaled to length 1; a zero vector stays as it is.
inline cv::Point2d unitVector(cv::Point2d v)
{
    const double length = std::hypot(v.x, v.y);
    return length > 0 ? v / length : v;
}

// The cubic Béziers that fit points[first..last] within `tolerance` with the given unit tangents at
// both ends (the one at the end pointing back along the points): the method of Schneider (1990).
// Each Bézier is four points, the first equal to the previous one's last.
void fitCubicBeziers(const std::vector<cv::Point2d>& points, int first, int last, cv::Point2d startTangent,
                     cv::Point2d endTangent, double tolerance, std::vector<std::array<cv::Point2d, 4>>& beziers);
