// Strokes moved across their course onto the middle of their ink. The skeleton lies on whole pixels,
// so a stroke an even number of pixels wide runs half a pixel to one side of its ink.
#include "centerline/CenterlineTuning.h"
#include "centerline/CenterlineStages.h"

#include <algorithm>
#include <cmath>

namespace {

bool inkAt(const cv::Mat& mask, cv::Point2f p)
{
    const int x = static_cast<int>(std::floor(p.x + 0.5f));
    const int y = static_cast<int>(std::floor(p.y + 0.5f));
    return x >= 0 && y >= 0 && x < mask.cols && y < mask.rows && mask.at<uchar>(y, x) != 0;
}

// How far the ink reaches from `p` in the unit direction `d`, to a tenth of a pixel; a negative value
// when it reaches further than `limit` (another stroke or a junction's ink, not this stroke's edge).
float reach(const cv::Mat& mask, cv::Point2f p, cv::Point2f d, float limit)
{
    // Samples half a step off the whole tenths, so that an edge on a pixel's border falls between two.
    for (float t = kCentreStep / 2.0f; t <= limit; t += kCentreStep)
        if (!inkAt(mask, p + d * t))
            return t - kCentreStep / 2.0f;
    return -1.0f;
}

} // namespace

void centreOnInk(StrokeLine& line, const cv::Mat& mask, float width)
{
    const int n = static_cast<int>(line.points.size());
    if (n < 3)
        return;
    std::vector<bool> fixed(static_cast<size_t>(n), false);
    for (int j : line.junctions)
        fixed[static_cast<size_t>(j)] = true;
    if (!line.closed) {
        fixed.front() = !line.freeStart;
        fixed.back() = !line.freeEnd;
    }
    auto at = [&](int i) { return static_cast<size_t>(line.closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1)); };
    const float limit = width / 2.0f + kCentreReachMargin;
    // Each point is moved on its own: the curve fit smooths the line afterwards, and averaging the
    // moves along the line measured worse on scanned text. A point whose edges lie further than the
    // limit (other ink beside it) stays, and no point moves more than kMostCentreMove.
    std::vector<cv::Point2f> moved = line.points;
    for (int i = 0; i < n; ++i) {
        if (fixed[static_cast<size_t>(i)])
            continue;
        const cv::Point2f along = line.points[at(i + 2)] - line.points[at(i - 2)];
        const float length = std::hypot(along.x, along.y);
        if (length == 0.0f)
            continue;
        const cv::Point2f across(-along.y / length, along.x / length);
        const cv::Point2f p = line.points[static_cast<size_t>(i)];
        const float ahead = reach(mask, p, across, limit);
        const float behind = reach(mask, p, -across, limit);
        if (ahead < 0.0f || behind < 0.0f)
            continue;
        moved[static_cast<size_t>(i)]
            += across * std::clamp((ahead - behind) / 2.0f, -kMostCentreMove, kMostCentreMove);
    }
    line.points = std::move(moved);
}
