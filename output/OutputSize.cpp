/*
 * Turns a requested drawing size into the points per pixel of the writers' settings. A typed
 * length is matched to a unit by its ending, read as a number and range-checked in millimetres,
 * then handed back in points. Such a length is later divided by the picture's pixel count, while a
 * resolution divides the points of an inch.
 */
#include "OutputSize.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr double kPointsPerInch = 72.0;

struct LengthUnit {
    std::string_view name;
    double points; // in one unit
};

constexpr LengthUnit kLengthUnits[] = {
    {"mm", 1.0 / kMillimetresPerPoint},
    {"cm", 10.0 / kMillimetresPerPoint},
    {"in", kPointsPerInch},
    {"pt", 1.0},
};

// The points of "<number><unit>"; NaN when the text is not one.
double lengthPoints(std::string_view text)
{
    for (const LengthUnit& unit : kLengthUnits) {
        if (text.size() <= unit.name.size() || !text.ends_with(unit.name))
            continue;
        const std::string_view number = text.substr(0, text.size() - unit.name.size());
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // from_chars stops at the first character it cannot use and also accepts "inf" and "nan",
        // so both the end and the finiteness are tested: "4 in" fails on its space.
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
            return NAN;
        return value * unit.points;
    }
    return NAN;
}

} // namespace

bool parseOutputLength(const std::string& text, double& points)
{
    const double read = lengthPoints(text);
    const double millimetres = read * kMillimetresPerPoint;
    // NaN compares false with both bounds, so it needs its own test.
    if (std::isnan(read) || millimetres < kOutputLengthMillimetres.minimum
        || millimetres > kOutputLengthMillimetres.maximum)
        return false;
    points = read;
    return true;
}

OutputSettings outputSettingsFor(const OutputChoices& choices, int32_t width, int32_t height,
                                 const OutputSettings& written)
{
    OutputSettings settings = written;
    settings.cutLines = choices.cutLines;
    settings.physicalSize = choices.size != SizeRequest::Pixels;
    switch (choices.size) {
    case SizeRequest::Pixels:
        break;
    case SizeRequest::Resolution:
        // At 144 dots per inch this gives 72 / 144 = 0.5 points per pixel.
        settings.pointsPerPixel = kPointsPerInch / choices.sizeValue;
        break;
    case SizeRequest::Width:
        settings.pointsPerPixel = choices.sizeValue / width;
        break;
    case SizeRequest::Height:
        settings.pointsPerPixel = choices.sizeValue / height;
        break;
    }
    return settings;
}
