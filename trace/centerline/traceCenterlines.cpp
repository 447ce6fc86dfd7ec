// The centreline tracer's entry: thinning, the skeleton's graph, whole strokes, their curves and widths.
#include "centerline/Centerline.h"
#include "centerline/CenterlineGeometry.h"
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

// A stroke in pixel-corner coordinates: the skeleton's pixel centres lie half a pixel in.
CenterlineStroke makeStroke(StrokeLine& line, float width, double length, double tolerance)
{
    for (cv::Point2f& p : line.points)
        p += cv::Point2f(0.5f, 0.5f);
    CenterlineStroke stroke;
    stroke.curves = fitStroke(line, std::max(kLeastFitTolerance, tolerance * std::min(1.0, width / kThinStrokeWidth)));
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
        placeFreeEnds(line, distance);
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
        const int hatchWidth
            = std::max(kLeastHatchWidth, 2 * static_cast<int>(std::lround((typicalWidth - 1.0f) / 2.0f)) + 1);
        for (StrokeLine& line : hatchAreas(area, hatchWidth))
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
