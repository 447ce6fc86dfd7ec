/*
 * Counts a coordinate in whole steps of 10^-digits and prints such counts with integer arithmetic,
 * so no binary rounding error reaches the text. Both constructors clamp the digits, which keeps
 * the digit count and the scale in agreement. The returned text points into the caller's
 * NumberText and lasts only as long as it.
 */
#include "CoordinateFormat.h"

#include "TraceParameters.h"

#include <algorithm>
#include <charconv>

namespace {

// Indexed by the clamped digit count, so a precision above 3 needs more entries here.
constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000};

int32_t heldDigits(int32_t digits)
{
    return std::clamp(digits, kPrecision.minimum, kPrecision.maximum);
}

} // namespace

CoordinateFormat::CoordinateFormat(int32_t digits)
    : m_digits(heldDigits(digits)),
      m_scale(static_cast<double>(kPowersOfTen[heldDigits(digits)]))
{
}

CoordinateFormat::CoordinateFormat(const OutputSettings& settings) : CoordinateFormat(settings.precision) {}

CoordinateFormat CoordinateFormat::withDigits(int32_t digits)
{
    return CoordinateFormat(digits);
}

int64_t CoordinateFormat::steps(double value) const
{
    return roundHalfUp(value * m_scale);
}

double CoordinateFormat::drawn(double value) const
{
    if (m_digits == 0) {
        return value;
    }
    return static_cast<double>(steps(value)) / m_scale;
}

std::string_view CoordinateFormat::stepText(int64_t steps, NumberText& text) const
{
    return formatSteps(steps, m_digits, false, text);
}

std::string_view formatSteps(int64_t steps, int32_t digits, bool leadingZero, NumberText& text)
{
    const int64_t scale = kPowersOfTen[heldDigits(digits)];
    // Through unsigned arithmetic, so that INT64_MIN has a magnitude too.
    const uint64_t magnitude = steps < 0 ? 0 - static_cast<uint64_t>(steps) : static_cast<uint64_t>(steps);
    const uint64_t whole = magnitude / static_cast<uint64_t>(scale);
    uint64_t fraction = magnitude % static_cast<uint64_t>(scale);
    char* out = text.chars;
    if (steps < 0) {
        *out++ = '-';
    }
    // A zero whole part is dropped only when a fraction follows: -50 steps at 2 digits give "-.5",
    // while 0 still gives "0".
    if (whole != 0 || fraction == 0 || leadingZero) {
        out = std::to_chars(out, text.chars + sizeof text.chars, whole).ptr;
    }
    if (fraction != 0) {
        *out++ = '.';
        // Stops once nothing remains, which drops trailing zeros but keeps inner ones: 12050 steps
        // at 3 digits leave 50, written as 0 then 5, giving "12.05".
        for (uint64_t digit = static_cast<uint64_t>(scale) / 10; digit > 0 && fraction != 0; digit /= 10) {
            *out++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
    }
    return {text.chars, static_cast<size_t>(out - text.chars)};
}
