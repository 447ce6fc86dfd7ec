#include "TravelOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A gain smaller than this (in mm) is rounding, not a shorter tour; ignoring it ends the passes.
constexpr double kSmallestGain = 1e-9;

// One line of the tour and the way it is drawn.
struct Stop {
    size_t line;
    bool reversed;
};

class Tour {
public:
    Tour(const std::vector<PlotLine>& lines, PlotPoint start) : m_lines(lines), m_start(start) {}

    void nearestNeighbour();
    // Passes of 2-opt over every run of the tour until one finds nothing or the passes run out.
    void twoOpt();
    // The lines in the tour's order, open ones turned where the tour draws them backwards.
    std::vector<PlotLine> take(std::vector<PlotLine>& lines) const;

private:
    PlotPoint entry(const Stop& stop) const
    {
        const std::vector<PlotPoint>& points = m_lines[stop.line].points;
        return stop.reversed ? points.back() : points.front();
    }
    PlotPoint exit(const Stop& stop) const
    {
        const std::vector<PlotPoint>& points = m_lines[stop.line].points;
        return stop.reversed ? points.front() : points.back();
    }
    // Where the pen stands before stop i is drawn.
    PlotPoint before(size_t i) const { return i == 0 ? m_start : exit(m_stops[i - 1]); }
    void reverseRun(size_t first, size_t last);
    bool improve();

    const std::vector<PlotLine>& m_lines;
    PlotPoint m_start;
    std::vector<Stop> m_stops;
};

double distance(const PlotPoint& a, const PlotPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

void Tour::nearestNeighbour()
{
    std::vector<bool> used(m_lines.size(), false);
    PlotPoint at = m_start;
    m_stops.reserve(m_lines.size());
    for (size_t placed = 0; placed < m_lines.size(); ++placed) {
        Stop best{0, false};
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (used[i])
                continue;
            const double forward = distance(at, m_lines[i].points.front());
            const double backward = m_lines[i].closed ? forward : distance(at, m_lines[i].points.back());
            if (forward < bestDistance)
                best = {i, false}, bestDistance = forward;
            if (backward < bestDistance)
                best = {i, true}, bestDistance = backward;
        }
        used[best.line] = true;
        m_stops.push_back(best);
        at = exit(best);
    }
}

void Tour::reverseRun(size_t first, size_t last)
{
    std::reverse(m_stops.begin() + static_cast<std::ptrdiff_t>(first),
                 m_stops.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    for (size_t i = first; i <= last; ++i)
        if (!m_lines[m_stops[i].line].closed)
            m_stops[i].reversed = !m_stops[i].reversed;
}

void Tour::twoOpt()
{
    for (int pass = 0; pass < kMostTwoOptPasses; ++pass)
        if (!improve())
            return;
}

// One pass; true when it shortened the tour. Drawing the run first..last backwards joins the point before it to the
// run's last exit and the run's first entry to the point after it; the tour's free end costs nothing.
bool Tour::improve()
{
    bool improved = false;
    const size_t count = m_stops.size();
    for (size_t first = 0; first < count; ++first) {
        const PlotPoint in = before(first);
        for (size_t last = first; last < count && last - first < kLongestTwoOptRun; ++last) {
            const bool atEnd = last + 1 == count;
            const PlotPoint out = atEnd ? PlotPoint{} : entry(m_stops[last + 1]);
            const double now = distance(in, entry(m_stops[first])) + (atEnd ? 0 : distance(exit(m_stops[last]), out));
            const double turned
                = distance(in, exit(m_stops[last])) + (atEnd ? 0 : distance(entry(m_stops[first]), out));
            if (turned < now - kSmallestGain) {
                reverseRun(first, last);
                improved = true;
            }
        }
    }
    return improved;
}

std::vector<PlotLine> Tour::take(std::vector<PlotLine>& lines) const
{
    std::vector<PlotLine> ordered;
    ordered.reserve(lines.size());
    for (const Stop& stop : m_stops) {
        PlotLine& line = lines[stop.line];
        if (stop.reversed)
            std::reverse(line.points.begin(), line.points.end());
        ordered.push_back(std::move(line));
    }
    return ordered;
}

} // namespace

void orderForShortTravel(std::vector<PlotLayer>& layers, PlotPoint start)
{
    for (PlotLayer& layer : layers) {
        if (layer.lines.empty())
            continue;
        Tour tour(layer.lines, start);
        tour.nearestNeighbour();
        tour.twoOpt();
        layer.lines = tour.take(layer.lines);
        start = layer.lines.back().points.back();
    }
}
