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

// Reads the cancel flag before and after telling the hook of each stage, and makes each stage's poll.
struct StageGate {
    const std::atomic<bool>* cancel;
    const CenterlineStageHook& hook;
    const CenterlineStageHook& firstPoll;

    bool enter(CenterlineStage stage) const
    {
        if (stopped(cancel))
            return false;
        if (hook)
            hook(stage);
        return !stopped(cancel);
    }

    CancelPoll poll(CenterlineStage stage) const
    {
        if (!firstPoll)
            return CancelPoll(cancel);
        return CancelPoll(cancel, [&told = firstPoll, stage] { told(stage); });
    }
};

// The skeleton and the distance map (to the nearest pixel that is not ink) read only the mask: they
// are made side by side, the distance map on a second thread. Throws std::bad_alloc when either runs
// out of memory; both come back empty when cancelled.
void skeletonAndDistance(const cv::Mat& mask, const CancelPoll& poll, cv::Mat& skeleton, cv::Mat& distance)
{
    bool outOfMemory[2] = {false, false};
    runInTwoHalves([&](int which) {
        try {
            if (which == 0)
                skeleton = thinMask(mask, poll);
            else
                distance = distanceMap(mask, poll);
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
               const CancelPoll& poll, std::vector<CenterlineStroke>& strokes)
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
        if (poll.cancelled())
            return false;
    }
    return true;
}

// What the stages up to the simplified graph leave for the rest.
struct SkeletonStages {
    cv::Mat distance;
    SkeletonGraph graph;
    cv::Mat area;
    float typicalWidth = 1.0f;
};

// The thinning, the graph, the filled areas and the simplified graph; false when cancelled. Each
// long stage stops at its next poll; the gate after it sees the flag that stopped it.
bool skeletonStages(const cv::Mat& mask, const StageGate& gate, SkeletonStages& out)
{
    cv::Mat skeleton;
    if (!gate.enter(CenterlineStage::Thinning))
        return false;
    skeletonAndDistance(mask, gate.poll(CenterlineStage::Thinning), skeleton, out.distance);
    if (!gate.enter(CenterlineStage::Graph))
        return false;
    out.graph = skeletonGraph(skeleton, out.distance, gate.poll(CenterlineStage::Graph));
    skeleton.release();
    if (!gate.enter(CenterlineStage::Areas))
        return false;
    out.typicalWidth = typicalStrokeWidth(out.graph);
    out.area = filledAreas(mask, out.distance, out.typicalWidth, gate.poll(CenterlineStage::Areas));
    return gate.enter(CenterlineStage::Simplify)
        && simplifySkeletonGraph(out.graph, gate.poll(CenterlineStage::Simplify));
}

// Every stage but the hatching of the filled areas, which comes last; false when cancelled.
bool traceStages(const cv::Mat& mask, const CenterlineSettings& settings, const StageGate& gate,
                 std::vector<CenterlineStroke>& strokes, cv::Mat& area, float& typicalWidth)
{
    SkeletonStages skeletal;
    if (!skeletonStages(mask, gate, skeletal))
        return false;
    area = std::move(skeletal.area);
    typicalWidth = skeletal.typicalWidth;
    const bool hasAreas = !area.empty() && cv::countNonZero(area) > 0;
    if (!gate.enter(CenterlineStage::Join))
        return false;
    std::vector<StrokeLine> lines = joinForkedCorners(joinSkeletonStrokes(skeletal.graph));
    skeletal.graph = SkeletonGraph();
    if (!gate.enter(CenterlineStage::Clip))
        return false;
    if (hasAreas)
        lines = clipToAreas(std::move(lines), area);
    std::vector<StrokeLine> pieces;
    std::vector<double> speckLength;
    piecesOf(lines, skeletal.distance, settings.minimumLength, pieces, speckLength);
    if (!gate.enter(CenterlineStage::Widths))
        return false;
    // The distance map is done with; its memory holds the ink's shares.
    // The areas' ink is their own hatching's, not the share of the strokes that run into them.
    const cv::Mat strokeInk = hasAreas ? cv::Mat(mask & ~area) : mask;
    const std::vector<float> widths
        = inkWidths(pieces, strokeInk, skeletal.distance, gate.poll(CenterlineStage::Widths));
    if (!gate.enter(CenterlineStage::Fit))
        return false;
    return fitPieces(pieces, speckLength, widths, strokeInk, settings, gate.poll(CenterlineStage::Fit), strokes);
}

// The strokes that hatch the filled areas, after the others; false when cancelled.
bool hatchStrokes(const cv::Mat& area, float typicalWidth, const CenterlineSettings& settings, const StageGate& gate,
                  std::vector<CenterlineStroke>& strokes)
{
    if (!gate.enter(CenterlineStage::Hatching))
        return false;
    // The page's pen, made odd, fills its areas: a stroke of odd width centred on a pixel ends on a
    // pixel's edge, and the hatching lies a whole number of rows apart.
    const int hatchWidth
        = std::max(kLeastHatchWidth, 2 * static_cast<int>(std::lround((typicalWidth - 1.0f) / 2.0f)) + 1);
    const CancelPoll poll = gate.poll(CenterlineStage::Hatching);
    std::vector<StrokeLine> lines = hatchAreas(area, hatchWidth, poll);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % kItemsPerCancelPoll == 0 && poll.cancelled())
            return false;
        strokes.push_back(makeStroke(lines[i], static_cast<float>(hatchWidth),
                                     polylineLength(lines[i].points, lines[i].closed), settings.tolerance));
    }
    return !poll.cancelled();
}

} // namespace

bool traceCenterlines(const cv::Mat& mask, const CenterlineSettings& settings, std::vector<CenterlineStroke>& strokes,
                      const std::atomic<bool>* cancel, const CenterlineStageHook& onStage,
                      const CenterlineStageHook& onFirstPoll)
{
    strokes.clear();
    try {
        const StageGate gate{cancel, onStage, onFirstPoll};
        cv::Mat area;
        float typicalWidth = 1.0f;
        if (traceStages(mask, settings, gate, strokes, area, typicalWidth)
            && hatchStrokes(area, typicalWidth, settings, gate, strokes))
            return true;
    } catch (const std::bad_alloc&) {
    } catch (const cv::Exception&) {
    }
    strokes.clear();
    return false;
}
