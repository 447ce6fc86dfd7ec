// Sharp corners of thick strokes, which the thinning leaves as forks, made corners again.
#include "centerline/CenterlineGeometry.h"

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

// The ways out of every junction, by the junction's point.
using JunctionArms = std::map<std::pair<float, float>, std::vector<Arm>>;

JunctionArms armsByJunction(const std::vector<StrokeLine>& lines)
{
    JunctionArms arms;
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
    return arms;
}

// Where the arms `a` and `b` of a fork at `fork` meet when the fork's third arm, `stem`, is the stub
// the thinning left of their corner: a stem free at its far end, no longer than kLongestForkStubWidths
// widths, ending where the arms' straight parts cross. False when the fork is no such corner.
bool cornerOfFork(const std::vector<StrokeLine>& lines, const Arm& stem, const Arm& a, const Arm& b, cv::Point2f fork,
                  cv::Point2f& corner)
{
    const StrokeLine& stemLine = lines[stem.line];
    if (!armEndsFree(stemLine, stem))
        return false;
    const std::vector<cv::Point2f> stemPoints = armPoints(stemLine, stem);
    const double stemLength = polylineLength(stemPoints, false);
    const float width = std::max(medianOf(lines[a.line].widths), medianOf(lines[b.line].widths));
    const float inner = junctionInner(width / 2.0f);
    cv::Vec4f first;
    cv::Vec4f second;
    if (stemLength > kLongestForkStubWidths * width || !armLine(lines[a.line], a, inner, first)
        || !armLine(lines[b.line], b, inner, second) || !crossingOf({first, second}, kForkCrossingSineSquared, corner))
        return false;
    // At a sharp corner the crossing may lie a little past the stem's tip, which the thinning leaves
    // short of the corner, but no farther from the fork than the stem reaches.
    return forkEndsAtCorner(fork, stemPoints.back(), corner, width)
        && cv::norm(corner - fork) <= stemLength + forkTipReach(width);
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

// The changes the corners make to the lines, decided fork by fork. A line's first and last points
// can each move once: its head and its tail.
struct CornerChanges {
    std::vector<Change> changes;
    std::vector<bool> headUsed;
    std::vector<bool> tailUsed;

    explicit CornerChanges(const std::vector<StrokeLine>& lines)
        : changes(lines.size()),
          headUsed(lines.size(), false),
          tailUsed(lines.size(), false)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            changes[i].last = static_cast<int>(lines[i].points.size()) - 1;
    }

    // An arm toward the line's start keeps the points up to the junction: it changes the line's
    // tail; a stem toward the start goes with the points before the junction: the line's head.
    static bool usesTail(const Arm& arm, bool isStem) { return arm.towardStart != isStem; }
    bool used(const Arm& arm, bool isStem) const
    {
        return usesTail(arm, isStem) ? tailUsed[arm.line] : headUsed[arm.line];
    }
    bool touched(size_t line) const { return headUsed[line] || tailUsed[line]; }

    // The fork at `fork` with the arms `ways` made a corner, trying each arm as its stem.
    void joinFork(const std::vector<StrokeLine>& lines, cv::Point2f fork, const std::vector<Arm>& ways)
    {
        for (size_t s = 0; s < 3; ++s) {
            const Arm& stem = ways[s];
            const Arm& a = ways[(s + 1) % 3];
            const Arm& b = ways[(s + 2) % 3];
            if (a.line == b.line || used(stem, true) || used(a, false) || used(b, false))
                continue;
            cv::Point2f corner;
            if (cornerOfFork(lines, stem, a, b, fork, corner)) {
                makeCorner(lines[stem.line], stem, a, b, corner);
                return;
            }
        }
    }

    // The stem goes, a whole line or the side of a line that runs on into it, and the arms end at
    // `corner`.
    void makeCorner(const StrokeLine& stemLine, const Arm& stem, const Arm& a, const Arm& b, cv::Point2f corner)
    {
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
            // An arm that is a side of a line passing through keeps that side only when the line's
            // other side is the stem.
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
    }
};

// The line cut and its ends moved as `change` says; false when nothing of it is left.
bool changedLine(StrokeLine& original, const Change& change, StrokeLine& line)
{
    if (change.dropped || change.last - change.first < 1)
        return false;
    line = change.first == 0 && change.last == static_cast<int>(original.points.size()) - 1
        ? std::move(original)
        : pieceOfLine(original, change.first, change.last);
    const float inner = junctionInner(medianOf(line.widths) / 2.0f);
    if (change.startAtCorner) {
        line.freeStart = false;
        endAtCorner(line, false, change.startCorner, inner);
    }
    if (change.endAtCorner) {
        line.freeEnd = false;
        endAtCorner(line, true, change.endCorner, inner);
    }
    return true;
}

} // namespace

std::vector<StrokeLine> joinForkedCorners(std::vector<StrokeLine> lines)
{
    CornerChanges corners(lines);
    for (const auto& [key, ways] : armsByJunction(lines))
        if (ways.size() == 3)
            corners.joinFork(lines, cv::Point2f(key.first, key.second), ways);
    std::vector<StrokeLine> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        StrokeLine line;
        if (!corners.touched(i))
            kept.push_back(std::move(lines[i]));
        else if (changedLine(lines[i], corners.changes[i], line))
            kept.push_back(std::move(line));
    }
    return kept;
}
