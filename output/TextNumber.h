// Number formatting for the SVG and DXF text, the same under every locale of the process.
#pragma once

#include <cstdint>
#include <string_view>

// Room for any value of formatFixed6: 309 integer digits, sign, point, six decimals.
struct NumberText {
    char chars[328];
};

// The text "%f" gives in the "C" locale: six decimals, point, minus sign also for -0.0, "nan"/"inf".
std::string_view formatFixed6(double value, NumberText& text);

// Plain decimal with a leading minus sign for negative values ("%d", "%ld").
std::string_view formatInteger(int64_t value, NumberText& text);

// Six or more lower-case hexadecimal digits with leading zeros ("%06x").
std::string_view formatHex6(uint32_t value, NumberText& text);

// floor(value + 0.5) as a 64-bit integer; NaN and values beyond the range give INT64_MIN, the value
// the processor's own conversion yields for them.
int64_t roundHalfUp(double value);
