// The centreline tracer's entry: thinning, the skeleton's graph, whole strokes, their curves and widths.
#include "centerline/Centerline.h"
#include "centerline/SkeletonGraph.h"
#include "centerline/fitStroke.h"
#include "centerline/thinMask.h"
#include "support/DistanceMap.h"
#include "support/TwoThreads.h"

#include <opencv2/imgproc.hpp>

#include <exception>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

bool stopped(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The distance to the background at the pixel of `p`; 0 outside the picture.
float depthAt(cv::Point2f p, const cv::Mat& distance)
{
    const int x = static_cast<int>(std::lround(p.x));
    const int y = static_cast<int>(std::lround(p.y));
    return x >= 0 && y >= 0 && x < distance.cols && y < distance.rows ? distance.at<float>(y, x) : 0.0f;
}

// The centre of the round end the ink has ahead of `end` in the unit direction `ahead`: half the
// stroke's width back from where the ink ends straight ahead. Returns `end` when the ink there grows
// deeper than the stroke (a wider stroke or a filled area, not this stroke's end) or runs on too far.
cv::Point2f capCentre(cv::Point2f end, cv::Point2f ahead, float radius, const cv::Mat& distance)
{
    const cv::Point2f step = ahead * 0.1f;
    const int steps = static_cast<int>(std::ceil(radius * 40.0f)) + 40;
    cv::Point2f edge = end;
    int i = 0;
    for (; i < steps; ++i) {
        const float depth = depthAt(edge + step, distance);
        if (depth == 0.0f)
            break;
        if (depth > radius + 1.5f)
            return end;
        edge += step;
    }
    if (i == steps)
        return end;
    // The ink ends between the last step inside and the first outside.
    return edge + step * (0.5f - radius * 10.0f);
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
    auto shallow = [&](cv::Point2f p) { return depthAt(p, distance) < radius - 0.25f; };
    while (static_cast<int>(points.size()) - 1 > keep + 1 && shallow(points.back())) {
        points.pop_back();
        widths.pop_back();
    }
    const int available = static_cast<int>(points.size()) - std::max(keep, 0);
    const int count = std::min(available, std::clamp(static_cast<int>(std::lround(4.0f * radius)), 6, 16));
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
    const int count = std::clamp(static_cast<int>(std::lround(2.0f * medianOf(widths))), std::min(n, 6), n);
    return medianOf(std::vector<float>(widths.end() - count, widths.end())) / 2.0f;
}

// The skeleton runs on into the round end of a stroke, where the ink narrows; the stroke's end is
// the centre of that end.
void trimEnds(StrokeLine& line, const cv::Mat& distance)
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

// A stroke in pixel-corner coordinates: the skeleton's pixel centres lie half a pixel in.
CenterlineStroke makeStroke(StrokeLine& line, float width, double length, double tolerance)
{
    for (cv::Point2f& p : line.points)
        p += cv::Point2f(0.5f, 0.5f);
    CenterlineStroke stroke;
    // A fit a pixel off is fine on a thick stroke but leaves the ink of a thin one: strokes narrower
    // than four pixels fit proportionally closer, never closer than a quarter pixel.
    stroke.curves = fitStroke(line, std::max(0.25, tolerance * std::min(1.0, width / 4.0)));
    stroke.closed = line.closed && line.points.size() >= 3;
    stroke.width = std::round(width * 10.0f) / 10.0f;
    stroke.length = length;
    return stroke;
}

// Reads the cancel flag before and after telling the hook of each stage.
struct StageGate {
    const std::atomic<bool>* cancel;
    const CenterlineStageHook& hook;

    bool enter(CenterlineStage stage) const
    {
        if (stopped(cancel))
            return false;
        if (hook)
            hook(stage);
        return !stopped(cancel);
    }
};

// The skeleton and the distance map (to the nearest pixel that is not ink) read only the mask: they
// are made side by side, the distance map on a second thread. Throws std::bad_alloc when either runs
// out of memory.
void skeletonAndDistance(const cv::Mat& mask, const std::atomic<bool>* cancel, cv::Mat& skeleton, cv::Mat& distance)
{
    bool outOfMemory[2] = {false, false};
    runInTwoHalves([&](int which) {
        try {
            if (which == 0)
                skeleton = thinMask(mask, cancel);
            else
                distance = distanceMap(mask);
        } catch (const std::bad_alloc&) {
            outOfMemory[which] = true;
        } catch (const cv::Exception&) {
            outOfMemory[which] = true;
        }
    });
    if (outOfMemory[0] || outOfMemory[1])
        throw std::bad_alloc();
}

// The lines with their ends trimmed, cut where their width changes; pieces of one stroke are kept or
// dropped together, by the whole stroke's length. Only a stroke that meets no other is a speck: a
// short one between junctions joins its neighbours.
void piecesOf(std::vector<StrokeLine>& lines, const cv::Mat& distance, double minimumLength,
              std::vector<StrokeLine>& pieces, std::vector<double>& speckLength)
{
    for (StrokeLine& line : lines) {
        trimEnds(line, distance);
        const bool alone = line.junctions.empty() && (line.closed || (line.freeStart && line.freeEnd));
        const double length = alone ? polylineLength(line.points, line.closed) : minimumLength;
        for (StrokeLine& part : splitAtWidthChanges(std::move(line))) {
            pieces.push_back(std::move(part));
            speckLength.push_back(length);
        }
    }
    lines.clear();
}

// The strokes of the pieces, their widths measured on `strokeInk`; false when cancelled.
bool fitPieces(std::vector<StrokeLine>& pieces, const std::vector<double>& speckLength,
               const std::vector<float>& widths, const cv::Mat& strokeInk, const CenterlineSettings& settings,
               const std::atomic<bool>* cancel, std::vector<CenterlineStroke>& strokes)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Measured as drawn, round ends included, so that a dot of ink as wide as the limit stays.
        if (speckLength[i] + widths[i] < settings.minimumLength)
            continue;
        centreOnInk(pieces[i], strokeInk, widths[i]);
        // A round end placed half a width back from where the ink ends can fall off a picture
        // smaller than the pen; the ink, and so the stroke, ends at the picture's edge.
        for (cv::Point2f& p : pieces[i].points)
            p = cv::Point2f(std::clamp(p.x, 0.0f, static_cast<float>(strokeInk.cols - 1)),
                            std::clamp(p.y, 0.0f, static_cast<float>(strokeInk.rows - 1)));
        const double length = polylineLength(pieces[i].points, pieces[i].closed);
        strokes.push_back(makeStroke(pieces[i], widths[i], length, settings.tolerance));
        if (stopped(cancel))
            return false;
    }
    return true;
}

// Every stage but the hatching of the filled areas, which comes last; false when cancelled.
bool traceStages(const cv::Mat& mask, const CenterlineSettings& settings, const StageGate& gate,
                 std::vector<CenterlineStroke>& strokes, cv::Mat& area, float& typicalWidth)
{
    cv::Mat skeleton;
    cv::Mat distance;
    if (!gate.enter(CenterlineStage::Thinning))
        return false;
    skeletonAndDistance(mask, gate.cancel, skeleton, distance);
    if (!gate.enter(CenterlineStage::Graph))
        return false;
    SkeletonGraph graph = skeletonGraph(skeleton, distance);
    skeleton.release();
    if (!gate.enter(CenterlineStage::Areas))
        return false;
    typicalWidth = typicalStrokeWidth(graph);
    area = filledAreas(mask, distance, typicalWidth);
    const bool hasAreas = !area.empty() && cv::countNonZero(area) > 0;
    if (!gate.enter(CenterlineStage::Simplify))
        return false;
    simplifySkeletonGraph(graph);
    if (!gate.enter(CenterlineStage::Join))
        return false;
    std::vector<StrokeLine> lines = joinForkedCorners(joinSkeletonStrokes(graph));
    graph = SkeletonGraph();
    if (!gate.enter(CenterlineStage::Clip))
        return false;
    if (hasAreas)
        lines = clipToAreas(std::move(lines), area);
    std::vector<StrokeLine> pieces;
    std::vector<double> speckLength;
    piecesOf(lines, distance, settings.minimumLength, pieces, speckLength);
    if (!gate.enter(CenterlineStage::Widths))
        return false;
    // The distance map is done with; its memory holds the ink's shares.
    // The areas' ink is their own hatching's, not the share of the strokes that run into them.
    const cv::Mat strokeInk = hasAreas ? cv::Mat(mask & ~area) : mask;
    const std::vector<float> widths = inkWidths(pieces, strokeInk, distance);
    if (!gate.enter(CenterlineStage::Fit))
        return false;
    return fitPieces(pieces, speckLength, widths, strokeInk, settings, gate.cancel, strokes);
}

} // namespace

bool traceCenterlines(const cv::Mat& mask, const CenterlineSettings& settings, std::vector<CenterlineStroke>& strokes,
                      const std::atomic<bool>* cancel, const CenterlineStageHook& onStage)
{
    strokes.clear();
    try {
        const StageGate gate{cancel, onStage};
        cv::Mat area;
        float typicalWidth = 1.0f;
        if (!traceStages(mask, settings, gate, strokes, area, typicalWidth) || !gate.enter(CenterlineStage::Hatching)) {
            strokes.clear();
            return false;
        }
        // The page's pen, made odd, fills its areas: a stroke of odd width centred on a pixel ends on a
        // pixel's edge, and the hatching lies a whole number of rows apart.
        const int hatchWidth = std::max(3, 2 * static_cast<int>(std::lround((typicalWidth - 1.0f) / 2.0f)) + 1);
        for (StrokeLine& line : areaStrokes(area, hatchWidth))
            strokes.push_back(makeStroke(line, static_cast<float>(hatchWidth), polylineLength(line.points, line.closed),
                                         settings.tolerance));
        if (stopped(cancel)) {
            strokes.clear();
            return false;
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
