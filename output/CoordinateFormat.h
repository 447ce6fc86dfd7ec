// How every writer turns a coordinate into the value it draws and the text it writes, chosen once
// from the output settings.
#pragma once

#include "TextNumber.h"
#include "VectorOutput.h"

#include <cstdint>
#include <string_view>

// With no digits (precision 0) coordinates keep the forms the formats always had: SVG writes whole
// numbers rounded half up, PDF and DXF draw the value as it comes. With digits, every writer draws
// the value rounded half up to that many decimals and SVG writes it compactly. Runs on the
// caller's thread; a plain value, cheap to copy.
class CoordinateFormat {
public:
    // The settings' precision, held to the range the parameters allow.
    explicit CoordinateFormat(const OutputSettings& settings);
    // A format of `digits` decimals, held to the same range.
    static CoordinateFormat withDigits(int32_t digits);

    int32_t digits() const { return m_digits; }
    bool keepsFractions() const { return m_digits > 0; }
    // 10^digits: how many steps make one unit.
    double stepsPerUnit() const { return m_scale; }

    // The value in whole steps of 10^-digits, rounded half up; INT64_MIN for NaN and values beyond
    // the range, as roundHalfUp gives.
    int64_t steps(double value) const;
    // The value the PDF and DXF writers draw: unchanged without digits, else steps(value) × 10^-digits.
    double drawn(double value) const;
    // A count of steps as text: "-12.5", ".25", "-.5", "3", without trailing zeros or a leading zero.
    std::string_view stepText(int64_t steps, NumberText& text) const;

private:
    explicit CoordinateFormat(int32_t digits);

    int32_t m_digits;
    double m_scale; // 10^digits
};

// steps × 10^-digits as the shortest decimal text: no trailing zeros, no point for a whole value, a
// "0" before the point only when leadingZero; 0 is "0" whatever sign the value had. digits 0 to 3.
std::string_view formatSteps(int64_t steps, int32_t digits, bool leadingZero, NumberText& text);
