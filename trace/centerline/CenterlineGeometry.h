// The geometry the centreline tracer's stages share: medians and lengths, pieces of lines, the
// straight parts of arms at a junction and where they cross, and the rule that makes a fork a
// corner; private to the tracer. Points are pixel indices; every function runs on the caller's thread.
#pragma once

#include "centerline/CenterlineStages.h"
#include "centerline/CenterlineTuning.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Median of a list of values (the lower middle one for an even count); 0 for an empty list.
float medianOf(std::vector<float> values);

// Length of a polyline, closed or open.
double polylineLength(const std::vector<cv::Point2f>& points, bool closed);

// The pixel a point lies on.
inline cv::Point pixelOf(cv::Point2f p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// The points first..last of an open line as a line of their own, with its widths and junctions; an
// end is free only where it is the line's own free end.
StrokeLine pieceOfLine(const StrokeLine& line, int first, int last);

// How far from a junction of `radius` its strokes run on their own course: nearer points are bent
// into the junction by the thinning.
inline float junctionInner(float radius)
{
    return radius + kJunctionMargin;
}

// How far from a junction of `radius` an edge of `width` shows the direction in which it leaves.
inline double leavingReach(float radius, float width)
{
    return radius + static_cast<double>(kJunctionMargin) + std::max(kLeastLeavingReach, width);
}

// How far from a junction the straight part of an arm of `width` reaches, its points starting at
// `inner`.
inline float straightPartOuter(float inner, float width)
{
    return inner + std::max(kLeastStraightSpan, kStraightSpanWidths * width);
}

// The line (a unit direction, then a point) along the straight part of an arm that leaves a junction
// at `from` through `points`: those between `inner` and straightPartOuter away, short of a free end
// the arm runs into (`freeEnd`, where the ink bends into its round end). False when fewer than
// kLeastStraightPoints are left.
bool straightPartOf(const std::vector<cv::Point2f>& points, cv::Point2f from, float inner, float width,
                    const std::optional<cv::Point2f>& freeEnd, cv::Vec4f& line);

// The point nearest to all of the lines in the least-squares sense; false unless they cross clearly
// (for two lines: the square of the sine of their angle at least `leastSineSquared`).
bool crossingOf(const std::vector<cv::Vec4f>& lines, double leastSineSquared, cv::Point2f& at);

// How near the stub's tip of a fork between strokes of `width` their crossing lies at a corner.
inline float forkTipReach(float width)
{
    return std::max(kLeastForkTipReach, kForkTipReachWidths * width);
}

// Whether `corner`, where the straight parts of two strokes of `width` meeting at `fork` cross, is
// the corner the thinning made a fork of: it lies near the tip of the fork's stub (`tip`), on the
// stub's side of the fork, rather than marking a stroke that leaves the junction.
bool forkEndsAtCorner(cv::Point2f fork, cv::Point2f tip, cv::Point2f corner, float width);
