// Filled areas: ink much thicker than the page's strokes, covered by an outline and hatching instead
// of strokes down its middle, as a plotter or engraver fills a shape.
#include "centerline/CenterlineGeometry.h"
#include "support/DistanceMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The pixels of `within` within `radius` of a set pixel of `seeds` (CV_8U, nonzero set); an empty
// matrix when cancelled.
cv::Mat grownWithin(const cv::Mat& seeds, float radius, const cv::Mat& within, const CancelPoll& poll)
{
    const cv::Mat distance = distanceMap(seeds == 0, poll);
    return distance.empty() ? cv::Mat() : cv::Mat((distance <= radius) & within);
}

} // namespace

float typicalStrokeWidth(const SkeletonGraph& graph)
{
    std::vector<int> count;
    for (const SkeletonEdge& edge : graph.edges)
        for (float width : edge.widths) {
            const auto bin = static_cast<size_t>(std::max(0L, std::lround(width)));
            // The middle line of a filled area is no pen's, however long it runs.
            if (width >= 2.0f * kLeastAreaRadius)
                continue;
            if (bin >= count.size())
                count.resize(bin + 1, 0);
            ++count[bin];
        }
    if (count.size() < 2)
        return 1.0f;
    const auto most = std::max_element(count.begin() + std::min<size_t>(kLeastPenWidth, count.size() - 1), count.end());
    return static_cast<float>(std::distance(count.begin(), most));
}

cv::Mat filledAreas(const cv::Mat& mask, const cv::Mat& distance, float typicalWidth, const CancelPoll& poll)
{
    const float radius = std::max(kLeastAreaRadius, kAreaRadiusOverPen * typicalWidth);
    double deepest = 0.0;
    cv::minMaxLoc(distance, nullptr, &deepest);
    if (deepest <= radius)
        return cv::Mat();
    // Pinholes and one-pixel cracks do not break an area up: its hatching runs over them.
    cv::Mat solid;
    cv::morphologyEx(mask != 0, solid, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, {kCrackClosingSize, kCrackClosingSize}));
    // The centres of the discs that fit in the ink: of the area's radius, and of a blot's (ink beside
    // the area too thick for a stroke of the page's pen: the ragged border of a shadow, a blot on it).
    // The depth map goes before the discs are grown, which need maps as large.
    const float blobRadius = std::max(kLeastBlotRadius, kBlotRadiusOverPen * typicalWidth);
    cv::Mat areaCentres;
    cv::Mat blobCentres;
    {
        const cv::Mat depth = distanceMap(solid, poll);
        if (depth.empty())
            return cv::Mat();
        areaCentres = depth > radius;
        blobCentres = depth > blobRadius;
    }
    // Every disc of that radius that fits in the ink: the area with its corners rounded off, which
    // the strokes of the ink around it cover.
    const cv::Mat opened = grownWithin(areaCentres, radius, solid, poll);
    areaCentres.release();
    // The blots that touch the area are the area's; the lines leaving it are not.
    const cv::Mat blobs = opened.empty() ? cv::Mat() : grownWithin(blobCentres, blobRadius, solid, poll);
    blobCentres.release();
    solid.release();
    const cv::Mat blobsAtArea = blobs.empty() ? cv::Mat() : grownWithin(opened, radius, blobs, poll);
    return blobsAtArea.empty() ? cv::Mat() : cv::Mat(opened | blobsAtArea);
}
