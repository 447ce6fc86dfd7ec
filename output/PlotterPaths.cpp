/*
 * Turns traced layers into the polylines a tool follows, in millimetres with y pointing up. Each
 * path is walked segment by segment into one shared builder, which converts the points, flattens
 * curves and is emptied by taking the line before the next path begins. Pens are numbered in list
 * order first; the layers are then visited from last to first, and neighbours with the same pen
 * are joined. The travel measure reads the finished layers and relies on each line having points.
 */
#include "PlotterPaths.h"

#include "PathSegments.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Gathers one path's points in millimetres, y turned up, dropping a point that repeats the last.
class LineBuilder {
public:
    LineBuilder(int32_t height, double scale) : m_height(height), m_scale(scale) {}

    PlotPoint convert(const TracePoint& p) const
    {
        // With a height of 100 pixels and a scale of 0.5 mm, y = 30 becomes (100 - 30) * 0.5 = 35
        // mm above the bottom edge.
        return {static_cast<double>(p.x) * m_scale, (static_cast<double>(m_height) - p.y) * m_scale};
    }
    void add(const PlotPoint& p)
    {
        if (m_line.points.empty() || m_line.points.back().x != p.x || m_line.points.back().y != p.y)
            m_line.points.push_back(p);
    }
    void addCurve(const PlotPoint& a, const PlotPoint& c1, const PlotPoint& c2, const PlotPoint& b);
    void addSegment(const PathSegment& segment);
    PlotLine take(bool closed);

private:
    int32_t m_height;
    double m_scale;
    PlotLine m_line;
};

// Equal steps of the curve's parameter, as many as keep every step within the tolerance of the
// curve (Wang's bound on the second differences of the control points).
void LineBuilder::addCurve(const PlotPoint& a, const PlotPoint& c1, const PlotPoint& c2, const PlotPoint& b)
{
    // Both second differences are 0 when the control points are evenly spaced on a straight line,
    // and grow as the curve bends.
    const double d1 = std::hypot(a.x - 2 * c1.x + c2.x, a.y - 2 * c1.y + c2.y);
    const double d2 = std::hypot(c1.x - 2 * c2.x + b.x, c1.y - 2 * c2.y + b.y);
    // The factor 0.75 is 3 * 2 / 8, the bound's factor for a cubic. A largest difference of 1 mm
    // gives sqrt(0.75 / 0.05) = 3.87, so 4 steps.
    const double bound = std::ceil(std::sqrt(0.75 * std::max(d1, d2) / kFlatteningToleranceMm));
    // The finiteness test and the clamp come before the cast, as converting a NaN or an
    // out-of-range double to int is undefined. A bound of 0 still gives one step.
    const int steps = std::isfinite(bound) ? static_cast<int>(std::clamp(bound, 1.0, double(kMostStepsPerCurve))) : 1;
    // Starts at 1 because the curve's first point is where the previous segment ended and is
    // already in the line.
    for (int i = 1; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double s = 1.0 - t;
        add({s * s * s * a.x + 3 * s * s * t * c1.x + 3 * s * t * t * c2.x + t * t * t * b.x,
             s * s * s * a.y + 3 * s * s * t * c1.y + 3 * s * t * t * c2.y + t * t * t * b.y});
    }
    // The end point is added as given, not computed, so it carries no rounding and an exact repeat
    // can be recognised.
    add(b);
}

void LineBuilder::addSegment(const PathSegment& segment)
{
    switch (segment.kind) {
    case SegmentKind::Start:
        add(convert(segment.points[0]));
        break;
    case SegmentKind::Corner:
        add(convert(segment.points[0]));
        add(convert(segment.points[1]));
        break;
    case SegmentKind::Curve:
        addCurve(convert(segment.from), convert(segment.points[0]), convert(segment.points[1]),
                 convert(segment.points[2]));
        break;
    }
}

PlotLine LineBuilder::take(bool closed)
{
    PlotLine line = std::move(m_line);
    // A moved-from line has no guaranteed content, so it is reset for the next path.
    m_line = {};
    line.closed = closed;
    // A single point is not doubled here, so the caller's test for two points still drops it.
    if (closed && line.points.size() > 1) {
        const PlotPoint first = line.points.front();
        const PlotPoint last = line.points.back();
        if (first.x != last.x || first.y != last.y)
            line.points.push_back(first);
    }
    return line;
}

double distance(const PlotPoint& a, const PlotPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

double millimetresPerPixel(const OutputSettings& settings)
{
    return settings.pointsPerPixel * 25.4 / 72.0;
}

namespace {

uint32_t layerColour(const TraceResult& result)
{
    // Clamping keeps a channel outside 0 to 255 from spilling into its neighbours' bits.
    const auto channel = [](int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    return channel(result.nRed) << 16 | channel(result.nGreen) << 8 | channel(result.nBlue);
}

// The pen of each layer: colours numbered from 1 in the order the list first names them.
std::vector<int32_t> layerPens(const std::vector<TraceResult>& results)
{
    std::vector<uint32_t> colours;
    std::vector<int32_t> pens;
    for (const TraceResult& result : results) {
        const uint32_t colour = layerColour(result);
        const auto known = std::find(colours.begin(), colours.end(), colour);
        // For a new colour `known` is the end, so the index is the count so far and the pen is the
        // next number. It is read before push_back, which may invalidate the iterator.
        pens.push_back(static_cast<int32_t>(known - colours.begin()) + 1);
        if (known == colours.end())
            colours.push_back(colour);
    }
    return pens;
}

} // namespace

std::vector<PlotLayer> plotterLayers(const std::vector<TraceResult>& results, int32_t height,
                                     const OutputSettings& settings)
{
    const std::vector<int32_t> pens = layerPens(results);
    std::vector<PlotLayer> layers;
    LineBuilder builder(height, millimetresPerPixel(settings));
    // The index is tested before it is decremented, so the unsigned counter visits 0 and then
    // stops.
    for (size_t i = results.size(); i-- > 0;) {
        const TraceResult& result = results[i];
        std::vector<PlotLine> lines;
        for (const TracePath& path : result.paths) {
            for (PathWalk walk(path); !walk.isDone(); walk.next())
                builder.addSegment(walk.segment());
            PlotLine line = builder.take(!result.bStroked || path.bClosed);
            if (line.points.size() >= 2)
                lines.push_back(std::move(line));
        }
        if (lines.empty())
            continue;
        // Only the layer just before is compared, which keeps the painting order: red, blue, red
        // stays three layers, the first and last sharing a pen.
        if (layers.empty() || layers.back().pen != pens[i])
            layers.push_back({pens[i], layerColour(result), {}});
        std::move(lines.begin(), lines.end(), std::back_inserter(layers.back().lines));
    }
    return layers;
}

double penUpTravel(const std::vector<PlotLayer>& layers)
{
    double travel = 0;
    PlotPoint at;
    for (const PlotLayer& layer : layers) {
        for (const PlotLine& line : layer.lines) {
            // front() and back() need a line that is not empty; plotterLayers keeps only lines of
            // at least two points.
            travel += distance(at, line.points.front());
            at = line.points.back();
        }
    }
    return travel;
}
