// Locale-independent number text: std::to_chars never consults the locale.
#include "TextNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

std::string_view formatFixed6(double value, NumberText& text)
{
    // The returned view points into the caller's buffer, so it holds only until that buffer is
    // reused, and no terminating zero is written.
    char* first = text.chars;
    char* last = text.chars + sizeof text.chars;
    // Whole numbers (most coordinates) skip the general conversion; the text is the same.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        char* out = first;
        // The sign bit is tested instead of value < 0 because -0.0 is not below zero, yet its text
        // must be "-0.000000".
        if (std::signbit(value)) {
            *out++ = '-';
        }
        out = std::to_chars(out, last, static_cast<int64_t>(std::fabs(value))).ptr;
        // Copies the point and six zeros without the literal's terminator, so 64 becomes
        // "64.000000", nine characters.
        std::memcpy(out, ".000000", 7);
        return {first, static_cast<size_t>(out + 7 - first)};
    }
    std::to_chars_result result = std::to_chars(first, last, value, std::chars_format::fixed, 6);
    return {first, static_cast<size_t>(result.ptr - first)};
}

std::string_view formatInteger(int64_t value, NumberText& text)
{
    std::to_chars_result result = std::to_chars(text.chars, text.chars + sizeof text.chars, value);
    return {text.chars, static_cast<size_t>(result.ptr - text.chars)};
}

std::string_view formatHex6(uint32_t value, NumberText& text)
{
    char digits[16];
    std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value, 16);
    size_t count = static_cast<size_t>(result.ptr - digits);
    // 0xa0b has three digits, so three zeros go in front: "000a0b". A value above 0xffffff keeps
    // its seven or eight digits uncut.
    size_t pad = count < 6 ? 6 - count : 0;
    std::memset(text.chars, '0', pad);
    std::memcpy(text.chars + pad, digits, count);
    return {text.chars, pad + count};
}

int64_t roundHalfUp(double value)
{
    // Halves go upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    double rounded = std::floor(value + 0.5);
    // 2^63 is exact in double; everything in [-2^63, 2^63) converts without overflow.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        // NaN fails both comparisons, so the negated test brings it here as well.
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}
