// The HPGL writer: the plot text and its export.
#include "FileStore.h"
#include "MachineText.h"
#include "PlotterPaths.h"
#include "TextNumber.h"
#include "TravelOrder.h"

#include <cerrno>

namespace {

// A pen-down command takes at most this many points, so that every line of the plot stays short
// enough for the small line buffers of older plotters and spoolers.
constexpr size_t kPointsPerPenDown = 32;

struct PlotterPoint {
    int64_t x;
    int64_t y;
    bool operator==(const PlotterPoint&) const = default;
};

void appendPoint(std::string& text, const PlotterPoint& p)
{
    NumberText number;
    text += formatInteger(p.x, number);
    text += ',';
    text += formatInteger(p.y, number);
}

// The line in whole plotter units, points that round to the one before left out.
std::vector<PlotterPoint> plotterPoints(const PlotLine& line)
{
    std::vector<PlotterPoint> points;
    points.reserve(line.points.size());
    for (const PlotPoint& p : line.points) {
        const PlotterPoint q{roundHalfUp(p.x * kPlotterUnitsPerMm), roundHalfUp(p.y * kPlotterUnitsPerMm)};
        if (points.empty() || !(points.back() == q))
            points.push_back(q);
    }
    return points;
}

// A line that rounds to one point is drawn as a dot there.
void appendLine(std::string& text, const PlotLine& line)
{
    const std::vector<PlotterPoint> points = plotterPoints(line);
    text += "PU";
    appendPoint(text, points.front());
    text += ";\n";
    const size_t first = points.size() > 1 ? 1 : 0;
    for (size_t i = first; i < points.size(); i += kPointsPerPenDown) {
        text += "PD";
        for (size_t j = i; j < points.size() && j < i + kPointsPerPenDown; ++j) {
            if (j > i)
                text += ',';
            appendPoint(text, points[j]);
        }
        text += ";\n";
    }
}

} // namespace

std::string buildHpglText(const std::vector<TraceResult>& results, int32_t height, const OutputSettings& settings)
{
    std::vector<PlotLayer> layers = plotterLayers(results, height, settings);
    orderForShortTravel(layers);
    std::string text = "IN;\n";
    for (const PlotLayer& layer : layers) {
        NumberText number;
        text += "SP";
        text += formatInteger(layer.pen, number);
        text += ";\n";
        for (const PlotLine& line : layer.lines)
            appendLine(text, line);
    }
    text += "PU;\nSP0;\n";
    return text;
}

StoreResult exportHPGL(const std::vector<TraceResult>& results, int32_t, int32_t height, const std::string& path,
                       const OutputSettings& settings)
{
    if (results.empty())
        return {StoreStatus::NothingToStore, {}};
    try {
        const std::string text = buildHpglText(results, height, settings);
        return storeBytesAtomically(path, text.data(), text.size());
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
