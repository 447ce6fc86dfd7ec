// Free ends of strokes placed on the centre of the ink's round end, where the skeleton stops short
// of it or runs on into it.
#include "centerline/CenterlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The distance to the background at the pixel of `p`; 0 outside the picture.
float depthAt(cv::Point2f p, const cv::Mat& distance)
{
    const cv::Point at = pixelOf(p);
    return at.x >= 0 && at.y >= 0 && at.x < distance.cols && at.y < distance.rows ? distance.at<float>(at) : 0.0f;
}

// The centre of the round end the ink has ahead of `end` in the unit direction `ahead`: half the
// stroke's width back from where the ink ends straight ahead. Returns `end` when the ink there grows
// deeper than the stroke (a wider stroke or a filled area, not this stroke's end) or runs on too far.
cv::Point2f capCentre(cv::Point2f end, cv::Point2f ahead, float radius, const cv::Mat& distance)
{
    const cv::Point2f step = ahead * kCapStep;
    const int steps = static_cast<int>(std::ceil(radius * static_cast<float>(kCapSearchSteps))) + kCapSearchSteps;
    cv::Point2f edge = end;
    int i = 0;
    for (; i < steps; ++i) {
        const float depth = depthAt(edge + step, distance);
        if (depth == 0.0f)
            break;
        if (depth > radius + kCapDeeperThanRadius)
            return end;
        edge += step;
    }
    if (i == steps)
        return end;
    // The ink ends between the last step inside and the first outside.
    return edge + step * (0.5f - radius * kCapStepsPerPixel);
}

// The unit direction in which the last `count` points run, toward the last one.
cv::Point2f directionOfLast(const std::vector<cv::Point2f>& points, int count)
{
    const std::vector<cv::Point2f> last(points.end() - count, points.end());
    cv::Vec4f line;
    cv::fitLine(last, line, cv::DIST_L2, 0, 0.01, 0.01);
    const cv::Point2f direction(line[0], line[1]);
    return direction.dot(last.back() - last.front()) < 0.0f ? -direction : direction;
}

// Puts the last point of `points` on the centre of the ink's round end, dropping the points past it
// (the thinning runs on into the round end and may fork there), but none at or before `keep`.
void placeLastPoint(std::vector<cv::Point2f>& points, std::vector<float>& widths, int keep, float radius,
                    const cv::Mat& distance)
{
    auto shallow = [&](cv::Point2f p) { return depthAt(p, distance) < radius - kRoundEndShallower; };
    while (static_cast<int>(points.size()) - 1 > keep + 1 && shallow(points.back())) {
        points.pop_back();
        widths.pop_back();
    }
    const int available = static_cast<int>(points.size()) - std::max(keep, 0);
    const int count = std::min(available,
                               std::clamp(static_cast<int>(std::lround(kEndDirectionPointsPerRadius * radius)),
                                          kEndDirectionLeastPoints, kEndDirectionMostPoints));
    if (count < 2)
        return;
    const cv::Point2f ahead = directionOfLast(points, count);
    const cv::Point2f centre = capCentre(points.back(), ahead, radius, distance);
    if (centre == points.back())
        return;
    while (static_cast<int>(points.size()) - 1 > keep && (points.back() - centre).dot(ahead) >= 0.0f) {
        points.pop_back();
        widths.pop_back();
    }
    points.push_back(centre);
    widths.push_back(widths.back());
}

// Half the stroke's width near its last point: the median over the last stretch about twice the whole
// stroke's width long, so that a tapering stroke is measured where it ends.
float radiusNearLast(const std::vector<float>& widths)
{
    const int n = static_cast<int>(widths.size());
    const int count = std::clamp(static_cast<int>(std::lround(kEndWidthStretchWidths * medianOf(widths))),
                                 std::min(n, kEndWidthLeastPoints), n);
    return medianOf(std::vector<float>(widths.end() - count, widths.end())) / 2.0f;
}

} // namespace

void placeFreeEnds(StrokeLine& line, const cv::Mat& distance)
{
    if (line.closed || line.points.size() < 3)
        return;
    const int lastJunction = line.junctions.empty() ? 0 : line.junctions.back();
    if (line.freeEnd)
        placeLastPoint(line.points, line.widths, lastJunction, radiusNearLast(line.widths), distance);
    if (line.freeStart) {
        const int n = static_cast<int>(line.points.size());
        const int firstJunction = line.junctions.empty() ? n - 1 : line.junctions.front();
        std::reverse(line.points.begin(), line.points.end());
        std::reverse(line.widths.begin(), line.widths.end());
        placeLastPoint(line.points, line.widths, n - 1 - firstJunction, radiusNearLast(line.widths), distance);
        std::reverse(line.points.begin(), line.points.end());
        std::reverse(line.widths.begin(), line.widths.end());
        const int dropped = n - static_cast<int>(line.points.size());
        for (int& junction : line.junctions)
            junction -= dropped;
    }
}
