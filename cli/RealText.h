// Numbers as the command line writes them in its messages and its help.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

// "1.34", "100000": the shortest text without an exponent that reads back as the same number, in the
// C locale.
inline std::string realText(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}
