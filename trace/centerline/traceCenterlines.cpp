// The centreline tracer's entry: thinning, the skeleton's graph, whole strokes, their curves and widths.
#include "centerline/Centerline.h"
#include "centerline/SkeletonGraph.h"
#include "centerline/fitStroke.h"
#include "centerline/thinMask.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <new>

namespace {

bool stopped(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Moves `end` away from `inner` in steps of half a pixel while the ink there is at least `half` deep.
void extendEnd(cv::Point2f& end, cv::Point2f inner, float half, const cv::Mat& distance)
{
    const cv::Point2f away = end - inner;
    const float length = std::hypot(away.x, away.y);
    if (length == 0.0f)
        return;
    const cv::Point2f step = away * (0.5f / length);
    for (int i = 0; i < 64; ++i) {
        const cv::Point2f next = end + step;
        const int x = static_cast<int>(std::lround(next.x));
        const int y = static_cast<int>(std::lround(next.y));
        if (x < 0 || y < 0 || x >= distance.cols || y >= distance.rows || distance.at<float>(y, x) < half)
            return;
        end = next;
    }
}

// The skeleton runs on into the round end of a stroke, where the ink narrows; the stroke's end is
// the centre of that end, the last point whose distance to the background is half the stroke's width.
void trimEnds(StrokeLine& line, const cv::Mat& distance)
{
    if (line.closed || line.points.size() < 2)
        return;
    const float half = medianOf(line.widths) / 2.0f - 0.25f;
    auto shallow = [&](size_t i) {
        return distance.at<float>(static_cast<int>(line.points[i].y), static_cast<int>(line.points[i].x)) < half;
    };
    const int firstJunction = line.junctions.empty() ? static_cast<int>(line.points.size()) : line.junctions.front();
    const int lastJunction = line.junctions.empty() ? -1 : line.junctions.back();
    size_t first = 0;
    size_t last = line.points.size() - 1;
    while (first + 1 < last && static_cast<int>(first) < firstJunction - 1 && shallow(first))
        ++first;
    while (last > first + 1 && static_cast<int>(last) > lastJunction + 1 && shallow(last))
        --last;
    for (int& junction : line.junctions)
        junction -= static_cast<int>(first);
    line.points = std::vector<cv::Point2f>(line.points.begin() + static_cast<ptrdiff_t>(first),
                                           line.points.begin() + static_cast<ptrdiff_t>(last) + 1);
    line.widths = std::vector<float>(line.widths.begin() + static_cast<ptrdiff_t>(first),
                                     line.widths.begin() + static_cast<ptrdiff_t>(last) + 1);
    // Where the thinning forked inside the round end and the fork was pruned, the stroke stops short:
    // it goes on straight while the ink stays that deep.
    if (line.freeStart)
        extendEnd(line.points.front(), line.points[std::min<size_t>(3, line.points.size() - 1)], half, distance);
    if (line.freeEnd)
        extendEnd(line.points.back(), line.points[line.points.size() - 1 - std::min<size_t>(3, line.points.size() - 1)],
                  half, distance);
}

// A stroke in pixel-corner coordinates: the skeleton's pixel centres lie half a pixel in.
CenterlineStroke makeStroke(StrokeLine& line, double length, double tolerance)
{
    for (cv::Point2f& p : line.points)
        p += cv::Point2f(0.5f, 0.5f);
    CenterlineStroke stroke;
    stroke.curves = fitStroke(line, tolerance);
    stroke.closed = line.closed && line.points.size() >= 3;
    stroke.width = std::round(medianOf(line.widths) * 10.0f) / 10.0f;
    stroke.length = length;
    return stroke;
}

} // namespace

bool traceCenterlines(const cv::Mat& mask, const CenterlineSettings& settings, std::vector<CenterlineStroke>& strokes,
                      const std::atomic<bool>* cancel)
{
    strokes.clear();
    try {
        const cv::Mat skeleton = thinMask(mask, cancel);
        if (stopped(cancel))
            return false;
        cv::Mat distance;
        cv::distanceTransform(mask != 0, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        SkeletonGraph graph = skeletonGraph(skeleton, distance);
        if (stopped(cancel))
            return false;
        simplifySkeletonGraph(graph);
        std::vector<StrokeLine> lines = joinSkeletonStrokes(graph);
        graph = SkeletonGraph();
        for (StrokeLine& line : lines) {
            trimEnds(line, distance);
            const double length = polylineLength(line.points, line.closed);
            if (length < settings.minimumLength)
                continue;
            strokes.push_back(makeStroke(line, length, settings.tolerance));
            if (stopped(cancel)) {
                strokes.clear();
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        strokes.clear();
        return false;
    } catch (const cv::Exception&) {
        strokes.clear();
        return false;
    }
}
