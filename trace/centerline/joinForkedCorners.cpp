// Sharp corners of thick strokes, which the thinning leaves as forks, made corners again.
#include "centerline/SkeletonGraph.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Moves the given end of a line to `corner`, dropping its points within `inner` of where it ended
// (the bend of the fork), but keeping at least two points.
void endAtCorner(StrokeLine& line, bool last, cv::Point2f corner, float inner)
{
    if (last) {
        const cv::Point2f fork = line.points.back();
        while (line.points.size() > 2 && cv::norm(line.points[line.points.size() - 2] - fork) < inner
               && (line.junctions.empty() || line.junctions.back() < static_cast<int>(line.points.size()) - 2)) {
            line.points.pop_back();
            line.widths.pop_back();
        }
        line.points.back() = corner;
        return;
    }
    const cv::Point2f fork = line.points.front();
    size_t drop = 0;
    while (line.points.size() - drop > 2 && cv::norm(line.points[drop + 1] - fork) < inner
           && (line.junctions.empty() || line.junctions.front() > static_cast<int>(drop) + 1))
        ++drop;
    line.points.erase(line.points.begin(), line.points.begin() + static_cast<ptrdiff_t>(drop));
    line.widths.erase(line.widths.begin(), line.widths.begin() + static_cast<ptrdiff_t>(drop));
    for (int& junction : line.junctions)
        junction -= static_cast<int>(drop);
    line.points.front() = corner;
}

// A way out of a junction along a line: the whole line from one of its ends, or one side of a line
// that passes through the junction at its point `at`.
struct Arm {
    size_t line;
    bool towardStart; // the points from the junction run toward the line's first point
    int at;           // the junction's index in the line's points
};

// The arm's points from the junction outward.
std::vector<cv::Point2f> armPoints(const StrokeLine& line, const Arm& arm)
{
    if (arm.towardStart)
        return std::vector<cv::Point2f>(line.points.rend() - arm.at - 1, line.points.rend());
    return std::vector<cv::Point2f>(line.points.begin() + arm.at, line.points.end());
}

// Whether the arm runs to a free end of its line without another junction on the way.
bool armEndsFree(const StrokeLine& line, const Arm& arm)
{
    for (int junction : line.junctions)
        if (arm.towardStart ? junction < arm.at : junction > arm.at)
            return false;
    return arm.towardStart ? line.freeStart : line.freeEnd;
}

// The line along the arm's straight part: its points between `inner` and `inner` plus twice its
// width from the junction, short of its far end when that is free. False when too few are left.
bool armLine(const StrokeLine& line, const Arm& arm, float inner, cv::Vec4f& fitted)
{
    const std::vector<cv::Point2f> points = armPoints(line, arm);
    const std::optional<cv::Point2f> freeEnd
        = armEndsFree(line, arm) ? std::optional<cv::Point2f>(points.back()) : std::nullopt;
    return straightPartOf(points, points.front(), inner, medianOf(line.widths), freeEnd, fitted);
}

} // namespace

std::vector<StrokeLine> joinForkedCorners(std::vector<StrokeLine> lines)
{
    // The ways out of every junction, by the junction's point.
    std::map<std::pair<float, float>, std::vector<Arm>> arms;
    for (size_t i = 0; i < lines.size(); ++i) {
        const StrokeLine& line = lines[i];
        const int n = static_cast<int>(line.points.size());
        if (line.closed || n < 2)
            continue;
        auto add = [&](int at, bool towardStart) {
            arms[{line.points[static_cast<size_t>(at)].x, line.points[static_cast<size_t>(at)].y}].push_back(
                {i, towardStart, at});
        };
        if (!line.freeStart)
            add(0, false);
        if (!line.freeEnd)
            add(n - 1, true);
        for (int junction : line.junctions) {
            add(junction, true);
            add(junction, false);
        }
    }
    // Per line: where it is cut (its points from `first` to `last` are kept) and the corners its ends
    // move to.
    struct Change {
        bool dropped = false;
        int first = 0;
        int last = -1;
        bool startAtCorner = false;
        bool endAtCorner = false;
        cv::Point2f startCorner;
        cv::Point2f endCorner;
    };
    std::vector<Change> changes(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        changes[i].last = static_cast<int>(lines[i].points.size()) - 1;
    // A line's first and last points can each move once: its head and its tail.
    std::vector<bool> headUsed(lines.size(), false);
    std::vector<bool> tailUsed(lines.size(), false);
    // An arm toward the line's start keeps the points up to the junction: it changes the line's
    // tail; a stem toward the start goes with the points before the junction: the line's head.
    auto usesTail = [](const Arm& arm, bool isStem) { return arm.towardStart != isStem; };
    auto used
        = [&](const Arm& arm, bool isStem) { return usesTail(arm, isStem) ? tailUsed[arm.line] : headUsed[arm.line]; };
    for (const auto& [key, ways] : arms) {
        if (ways.size() != 3)
            continue;
        const cv::Point2f fork(key.first, key.second);
        for (size_t s = 0; s < 3; ++s) {
            const Arm& stem = ways[s];
            const Arm& a = ways[(s + 1) % 3];
            const Arm& b = ways[(s + 2) % 3];
            if (a.line == b.line || used(stem, true) || used(a, false) || used(b, false))
                continue;
            const StrokeLine& stemLine = lines[stem.line];
            if (!armEndsFree(stemLine, stem))
                continue;
            const std::vector<cv::Point2f> stemPoints = armPoints(stemLine, stem);
            const double stemLength = polylineLength(stemPoints, false);
            const float width = std::max(medianOf(lines[a.line].widths), medianOf(lines[b.line].widths));
            const float inner = width / 2.0f + 1.0f;
            cv::Vec4f first;
            cv::Vec4f second;
            cv::Point2f corner;
            // Lines at 6 degrees and more cross clearly.
            if (stemLength > 4.0 * width || !armLine(lines[a.line], a, inner, first)
                || !armLine(lines[b.line], b, inner, second) || !crossingOf({first, second}, 0.01, corner))
                continue;
            // The arms' lines cross where the stem ends, on its side of the fork: a corner, not a
            // stroke leaving the junction. At a sharp corner the crossing may lie a little past the
            // stem's tip, which the thinning leaves short of the corner.
            const cv::Point2f tip = stemPoints.back();
            const float nearTip = std::max(2.0f, 0.75f * width);
            if (cv::norm(tip - corner) > nearTip || (corner - fork).dot(tip - fork) <= 0.0f
                || cv::norm(corner - fork) > stemLength + nearTip)
                continue;
            // The stem goes: a whole line, or the side of a line that runs on into it.
            Change& stemChange = changes[stem.line];
            if (stemLine.junctions.empty()
                && (stem.towardStart ? stem.at == static_cast<int>(stemLine.points.size()) - 1 : stem.at == 0))
                stemChange.dropped = true;
            else if (stem.towardStart)
                stemChange.first = stem.at;
            else
                stemChange.last = stem.at;
            for (const Arm* arm : {&a, &b}) {
                Change& change = changes[arm->line];
                // An arm that is a side of a line passing through keeps that side only when the
                // line's other side is the stem.
                if (arm->towardStart) {
                    change.endAtCorner = true;
                    change.endCorner = corner;
                    change.last = std::min(change.last, arm->at);
                } else {
                    change.startAtCorner = true;
                    change.startCorner = corner;
                    change.first = std::max(change.first, arm->at);
                }
            }
            for (const auto& [arm, isStem] : {std::pair{&stem, true}, std::pair{&a, false}, std::pair{&b, false}})
                (usesTail(*arm, isStem) ? tailUsed : headUsed)[arm->line] = true;
            if (stemChange.dropped)
                headUsed[stem.line] = tailUsed[stem.line] = true;
            break;
        }
    }
    std::vector<StrokeLine> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Change& change = changes[i];
        if (!headUsed[i] && !tailUsed[i]) {
            kept.push_back(std::move(lines[i]));
            continue;
        }
        if (change.dropped || change.last - change.first < 1)
            continue;
        StrokeLine line = change.first == 0 && change.last == static_cast<int>(lines[i].points.size()) - 1
            ? std::move(lines[i])
            : pieceOfLine(lines[i], change.first, change.last);
        const float inner = medianOf(line.widths) / 2.0f + 1.0f;
        if (change.startAtCorner) {
            line.freeStart = false;
            endAtCorner(line, false, change.startCorner, inner);
        }
        if (change.endAtCorner) {
            line.freeEnd = false;
            endAtCorner(line, true, change.endCorner, inner);
        }
        kept.push_back(std::move(line));
    }
    return kept;
}
