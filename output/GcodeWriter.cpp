// The G-code writer: the program text and its export.
#include "CoordinateFormat.h"
#include "FileStore.h"
#include "MachineText.h"
#include "PlotterPaths.h"
#include "TextNumber.h"
#include "TravelOrder.h"

#include <cerrno>

namespace {

// Micrometres: finer than any machine's step, and a whole number of them is exact in the text.
constexpr int32_t kGcodeDigits = 3;
// Must stay ten to the power of kGcodeDigits: appendNumber takes whole steps, 12345 of them
// standing for 12.345 mm.
constexpr double kStepsPerMm = 1000;

struct MachinePoint {
    int64_t x;
    int64_t y;
    bool operator==(const MachinePoint&) const = default;
};

void appendNumber(std::string& text, int64_t steps)
{
    NumberText number;
    text += formatSteps(steps, kGcodeDigits, true, number);
}

// Writes no feed word: the modal F from appendHeader holds for the drawing moves unless a profile
// line sets another.
void appendMove(std::string& text, const char* command, const MachinePoint& p)
{
    text += command;
    text += " X";
    appendNumber(text, p.x);
    text += " Y";
    appendNumber(text, p.y);
    text += '\n';
}

// Profile lines are stored without a line feed, so each gets one here.
void appendLines(std::string& text, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
}

// The line in whole micrometres, points that round to the one before left out.
std::vector<MachinePoint> machinePoints(const PlotLine& line)
{
    std::vector<MachinePoint> points;
    points.reserve(line.points.size());
    for (const PlotPoint& p : line.points) {
        // Rounding comes before the comparison: 1.0001 and 1.0004 mm both become 1000 and leave
        // one point, which spares the machine a move of no length. Just neighbours are compared,
        // so a closed line keeps its return to the first point.
        const MachinePoint q{roundHalfUp(p.x * kStepsPerMm), roundHalfUp(p.y * kStepsPerMm)};
        if (points.empty() || !(points.back() == q))
            points.push_back(q);
    }
    return points;
}

// A line that rounds to one point is a dot: the tool goes on and off there.
void appendLine(std::string& text, const PlotLine& line, const GcodeProfile& profile)
{
    // The line must hold at least one point, as front() needs it. The travel comes before the
    // tool-on lines, and the tool-off lines before the next travel, so that the tool does not mark
    // the way between paths.
    const std::vector<MachinePoint> points = machinePoints(line);
    appendMove(text, "G0", points.front());
    appendLines(text, profile.toolOn);
    for (size_t i = 1; i < points.size(); ++i)
        appendMove(text, "G1", points[i]);
    appendLines(text, profile.toolOff);
}

void appendHeader(std::string& text, int32_t width, int32_t height, const OutputSettings& settings)
{
    const double scale = millimetresPerPixel(settings);
    text += "; Quillmark G-code: ";
    appendNumber(text, roundHalfUp(width * scale * kStepsPerMm));
    text += " x ";
    appendNumber(text, roundHalfUp(height * scale * kStepsPerMm));
    text += " mm\nG21\nG90\nF";
    // The feed is scaled like a length so that appendNumber can write it: 1500 mm per minute goes
    // in as 1500000 steps.
    appendNumber(text, roundHalfUp(settings.gcode.feed * kStepsPerMm));
    text += '\n';
    appendLines(text, settings.gcode.start);
}

} // namespace

std::string buildGcodeText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                           const OutputSettings& settings)
{
    std::vector<PlotLayer> layers = plotterLayers(results, height, settings);
    // Reorders the lines in place, so it has to run before the loop writes them out.
    orderForShortTravel(layers);
    std::string text;
    appendHeader(text, width, height, settings);
    for (const PlotLayer& layer : layers) {
        NumberText number;
        text += "; pen ";
        text += formatInteger(layer.pen, number);
        text += ", colour #";
        text += formatHex6(layer.rgb, number);
        text += '\n';
        for (const PlotLine& line : layer.lines)
            appendLine(text, line, settings.gcode);
    }
    appendLines(text, settings.gcode.end);
    return text;
}

StoreResult exportGcode(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                        const OutputSettings& settings)
{
    if (results.empty())
        return {StoreStatus::NothingToStore, {}};
    try {
        // The whole program is built in memory before the store begins, so running out of memory
        // while building it leaves the file at path untouched.
        const std::string text = buildGcodeText(results, width, height, settings);
        return storeBytesAtomically(path, text.data(), text.size());
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
