// The geometry the centreline tracer's stages share.
#include "centerline/CenterlineGeometry.h"

#include <opencv2/imgproc.hpp>

// Fits, intersects, measures and cuts point runs with functions that share no state. Points in a
// ring around a given place yield a fitted line, stored as unit direction then a point on it, the
// form crossingOf takes. Both functions return false and leave their output untouched when the
// input is too weak, so the result must be tested first.
bool straightPartOf(const std::vector<cv::Point2f>& points, cv::Point2f from, float inner, float width,
                    const std::optional<cv::Point2f>& freeEnd, cv::Vec4f& line)
{
    const float outer = straightPartOuter(inner, width);
    std::vector<cv::Point2f> straight;
    for (const cv::Point2f& p : points) {
        const double distance = cv::norm(p - from);
        if (distance >= inner && distance <= outer && (!freeEnd || cv::norm(p - *freeEnd) > width))
            straight.push_back(p);
    }
    if (straight.size() < kLeastStraightPoints)
        return false;
    cv::fitLine(straight, line, cv::DIST_L2, 0, 0.01, 0.01);
    return true;
}

bool crossingOf(const std::vector<cv::Vec4f>& lines, double leastSineSquared, cv::Point2f& at)
{
    cv::Matx22d a = cv::Matx22d::zeros();
    cv::Vec2d b(0, 0);
    for (const cv::Vec4f& line : lines) {
        // Projects onto the line's normal, so only distance across the line counts; this needs a
        // unit direction.
        const cv::Matx22d away = cv::Matx22d::eye()
            - cv::Matx22d(line[0] * line[0], line[0] * line[1], line[0] * line[1], line[1] * line[1]);
        a += away;
        b += away * cv::Vec2d(line[2], line[3]);
    }
    // For two lines the determinant is the squared sine of their angle: 1 when perpendicular, 0.25
    // at 30 degrees, 0 when parallel.
    if (cv::determinant(a) < leastSineSquared)
        return false;
    const cv::Vec2d crossing = a.inv() * b;
    at = cv::Point2f(static_cast<float>(crossing[0]), static_cast<float>(crossing[1]));
    return true;
}

float medianOf(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    // An even count takes the lower middle: of 1, 2, 3, 4 it returns 2.
    const auto middle = values.begin() + static_cast<ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double polylineLength(const std::vector<cv::Point2f>& points, bool closed)
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += cv::norm(points[i] - points[i - 1]);
    if (closed && points.size() > 1)
        length += cv::norm(points.front() - points.back());
    return length;
}

StrokeLine pieceOfLine(const StrokeLine& line, int first, int last)
{
    StrokeLine part;
    part.points.assign(line.points.begin() + first, line.points.begin() + last + 1);
    part.widths.assign(line.widths.begin() + first, line.widths.begin() + last + 1);
    // Junctions are renumbered from the piece's start: cutting 5 to 9 turns junction 7 into 2.
    for (int junction : line.junctions)
        if (junction >= first && junction <= last)
            part.junctions.push_back(junction - first);
    part.freeStart = first == 0 && line.freeStart;
    part.freeEnd = last + 1 == static_cast<int>(line.points.size()) && line.freeEnd;
    return part;
}

bool forkEndsAtCorner(cv::Point2f fork, cv::Point2f tip, cv::Point2f corner, float width)
{
    // The positive dot product requires the corner on the tip's side of the fork.
    return cv::norm(tip - corner) <= forkTipReach(width) && (corner - fork).dot(tip - fork) > 0.0f;
}
