// One stroke's points smoothed, cut at corners and junctions, and fitted with straight lines and Béziers.
#include "centerline/CenterlineGeometry.h"
#include "centerline/fitStroke.h"

#include <algorithm>
#include <cmath>

namespace {

using Bezier = std::array<cv::Point2d, 4>;

// Index i of a stroke of n points: wrapped around a closed one, held at the ends of an open one.
int at(int i, int n, bool closed)
{
    return closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
}

// The points smoothed with the weights ¼ ½ ¼, which take out the one-pixel steps of the skeleton;
// fixed points stay.
void smooth(std::vector<cv::Point2d>& p, bool closed, const std::vector<bool>& fixed)
{
    const int n = static_cast<int>(p.size());
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        const std::vector<cv::Point2d> before = p;
        for (int i = 0; i < n; ++i)
            if (!fixed[i])
                p[i] = (before[at(i - 1, n, closed)] + before[i] * 2.0 + before[at(i + 1, n, closed)]) * 0.25;
    }
}

// Turn, in radians, between the chords reaching `reach` points back and ahead of point i.
double turnAt(const std::vector<cv::Point2d>& p, int i, int reach, bool closed)
{
    const int n = static_cast<int>(p.size());
    const cv::Point2d in = p[i] - p[at(i - reach, n, closed)];
    const cv::Point2d out = p[at(i + reach, n, closed)] - p[i];
    const double lengths = std::hypot(in.x, in.y) * std::hypot(out.x, out.y);
    if (lengths == 0)
        return 0.0;
    return std::acos(std::clamp(in.dot(out) / lengths, -1.0, 1.0));
}

// Points where the stroke turns by more than kCornerTurn, each the sharpest within `reach` points.
std::vector<bool> findCorners(const std::vector<cv::Point2d>& p, bool closed, int reach)
{
    const int n = static_cast<int>(p.size());
    std::vector<double> turn(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        if (closed || (i >= reach && i + reach < n))
            turn[i] = turnAt(p, i, reach, closed);
    std::vector<bool> corner(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        if (turn[i] <= kCornerTurn)
            continue;
        bool sharpest = true;
        for (int j = i - reach; j <= i + reach && sharpest; ++j)
            if (j != i && (closed || (j >= 0 && j < n)))
                sharpest
                    = turn[at(j, n, closed)] < turn[i] || (turn[at(j, n, closed)] == turn[i] && at(j, n, closed) > i);
        corner[i] = sharpest;
    }
    return corner;
}

TraceCurve segmentOf(const Bezier& b, double tolerance)
{
    TraceCurve curve;
    auto point = [](cv::Point2d p) { return TracePoint{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    const cv::Point2d chord = b[3] - b[0];
    const double length = std::hypot(chord.x, chord.y);
    auto off = [&](cv::Point2d c) {
        const cv::Point2d v = c - b[0];
        return length > 0 ? std::abs(v.x * chord.y - v.y * chord.x) / length : std::hypot(v.x, v.y);
    };
    if (std::max(off(b[1]), off(b[2])) <= tolerance / kLineHandleDivisor) {
        curve.nType = 2;
        curve.pt1 = point(b[0]);
        curve.pt2 = point(b[3]);
    } else {
        curve.nType = 3;
        curve.pt1 = point(b[1]);
        curve.pt2 = point(b[2]);
        curve.pt3 = point(b[3]);
    }
    return curve;
}

// A single point: a start and one straight segment of length 0.
std::vector<TraceCurve> dotCurves(cv::Point2d p)
{
    TraceCurve start;
    start.nType = 1;
    start.pt1 = {static_cast<float>(p.x), static_cast<float>(p.y)};
    TraceCurve dot;
    dot.nType = 2;
    dot.pt1 = dot.pt2 = start.pt1;
    return {start, dot};
}

// The points of a stroke cut into runs at its breaks: its ends, junctions and corners.
struct Runs {
    const std::vector<cv::Point2d>& p; // the stroke's smoothed points
    bool closed;
    std::vector<bool> corner;
    int origin = 0;             // a closed stroke starts at its first break and ends there again
    std::vector<cv::Point2d> q; // the points from the origin on
    std::vector<int> cut;       // the breaks' indices in q

    Runs(const std::vector<cv::Point2d>& points, bool isClosed, const std::vector<bool>& fixed,
         std::vector<bool> corners)
        : p(points),
          closed(isClosed),
          corner(std::move(corners))
    {
        const int n = static_cast<int>(p.size());
        std::vector<int> breaks;
        for (int i = 0; i < n; ++i)
            if (fixed[i] || corner[i])
                breaks.push_back(i);
        if (breaks.empty())
            breaks.push_back(0);
        origin = closed ? breaks.front() : 0;
        for (int i = 0; i < n; ++i)
            q.push_back(p[at(origin + i, n, closed)]);
        for (int b : breaks)
            cut.push_back(b - origin);
        if (closed) {
            q.push_back(q.front());
            cut.push_back(n);
        }
    }

    // The unit tangents at the start and the end of the run from cut a to cut b: one-sided at ends
    // and corners, through the point at junctions and a closed seam.
    std::pair<cv::Point2d, cv::Point2d> tangents(int a, int b) const
    {
        const int n = static_cast<int>(p.size());
        auto sharp = [&](int index) {
            return !closed && (index == 0 || index == n - 1) ? true : corner[at(index + origin, n, closed)];
        };
        auto through = [&](int index) {
            const int i = index + origin;
            return unitVector(p[at(i + kTangentSpan, n, closed)] - p[at(i - kTangentSpan, n, closed)]);
        };
        return {sharp(a) ? unitVector(q[std::min(a + kTangentSpan, b)] - q[a]) : through(a),
                sharp(b) ? unitVector(q[std::max(b - kTangentSpan, a)] - q[b]) : -through(b)};
    }
};

} // namespace

std::vector<TraceCurve> fitStroke(const StrokeLine& stroke, double tolerance)
{
    const int n = static_cast<int>(stroke.points.size());
    if (n == 0)
        return {};
    std::vector<cv::Point2d> p(stroke.points.begin(), stroke.points.end());
    if (n == 1)
        return dotCurves(p[0]);
    const bool closed = stroke.closed && n >= 3;
    std::vector<bool> fixed(static_cast<size_t>(n), false);
    if (!closed)
        fixed.front() = fixed.back() = true;
    for (int j : stroke.junctions)
        fixed[j] = true;
    smooth(p, closed, fixed);

    const int reach
        = std::clamp(static_cast<int>(std::lround(medianOf(stroke.widths) / 2.0)), kCornerLeastReach, kCornerMostReach);
    const Runs runs(p, closed, fixed, findCorners(p, closed, reach));
    std::vector<Bezier> beziers;
    for (size_t k = 0; k + 1 < runs.cut.size(); ++k) {
        const auto [t1, t2] = runs.tangents(runs.cut[k], runs.cut[k + 1]);
        fitCubicBeziers(runs.q, runs.cut[k], runs.cut[k + 1], t1, t2, tolerance, beziers);
    }
    std::vector<TraceCurve> curves(1);
    curves[0].nType = 1;
    curves[0].pt1 = {static_cast<float>(runs.q[0].x), static_cast<float>(runs.q[0].y)};
    for (const Bezier& b : beziers)
        curves.push_back(segmentOf(b, tolerance));
    return curves;
}
