/*
 * Turns palette text into a list of colours, from either comma-separated hex values or the lines
 * of a GIMP palette. Both parsers clear the caller's list, cut the text into views without copying
 * it, and append each colour as it is read. They stop at the first bad entry with a message in
 * problem, so after a false return the list may still hold the colours read before it. The size
 * limit is checked once, after the whole text has parsed.
 */
#include "PaletteText.h"

#include <charconv>
#include <cstdint>

namespace {

std::string_view trimmed(std::string_view text)
{
    // Carriage return counts as blank, so lines ending in CRLF compare and parse like those ending
    // in LF.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool hexColour(std::string_view value, PaletteColour& colour)
{
    if (!value.empty() && value.front() == '#')
        value.remove_prefix(1);
    // Exactly six digits are required, so the value fits 24 bits and short forms such as #fff are
    // refused.
    if (value.size() != 6)
        return false;
    uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
    // from_chars stops at the first character that is no hex digit, so 12x456 parses as 0x12 and
    // only the end check refuses it.
    if (error != std::errc() || end != value.data() + value.size())
        return false;
    // The casts keep the low byte: ff8000 gives 0xff, then 0xff80 cut to 0x80, then 0x00.
    colour = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
              static_cast<unsigned char>(rgb)};
    return true;
}

bool tooMany(const std::vector<PaletteColour>& colours, std::string& problem)
{
    if (colours.size() <= static_cast<size_t>(kFixedPaletteMaximum))
        return false;
    problem = "a palette holds at most " + std::to_string(kFixedPaletteMaximum) + " colours, this one "
        + std::to_string(colours.size());
    return true;
}

// Reads the next blank-separated whole number 0-255 of line; false when there is none.
bool componentFrom(std::string_view& line, unsigned char& component)
{
    line = trimmed(line);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || value > 255)
        return false;
    const size_t used = static_cast<size_t>(end - line.data());
    // A number must end at a blank or the line's end: "12abc" is refused, not read as 12.
    if (used < line.size() && line[used] != ' ' && line[used] != '\t')
        return false;
    line.remove_prefix(used);
    component = static_cast<unsigned char>(value);
    return true;
}

bool startsWith(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word;
}

} // namespace

bool parsePaletteColours(std::string_view text, std::vector<PaletteColour>& colours, std::string& problem)
{
    colours.clear();
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view value = trimmed(text.substr(0, comma));
        PaletteColour colour;
        if (!hexColour(value, colour)) {
            // Empty text and a trailing comma both end up here with an empty value.
            problem = value.empty() ? "a palette colour is missing: write #rrggbb values separated by commas"
                                    : "'" + std::string(value) + "' is not a colour: write #rrggbb";
            return false;
        }
        colours.push_back(colour);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return !tooMany(colours, problem);
}

bool parseGimpPalette(std::string_view text, std::vector<PaletteColour>& colours, std::string& problem)
{
    colours.clear();
    int number = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, newline));
        // Without the npos case, newline + 1 would wrap to 0 and the loop would never end.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Skipped lines count too, so messages give the line's place in the text.
        ++number;
        if (number == 1) {
            if (line != "GIMP Palette") {
                problem = "line 1: a GIMP palette starts with the line 'GIMP Palette'";
                return false;
            }
            continue;
        }
        if (line.empty() || line.front() == '#' || startsWith(line, "Name:") || startsWith(line, "Columns:"))
            continue;
        std::string_view rest = line;
        PaletteColour colour;
        // Each call advances rest past its number; what remains after blue, the name, is ignored.
        if (!componentFrom(rest, colour.red) || !componentFrom(rest, colour.green)
            || !componentFrom(rest, colour.blue)) {
            problem = "line " + std::to_string(number) + ": '" + std::string(line)
                + "' is not a colour: write red, green and blue from 0 to 255, then a name";
            return false;
        }
        colours.push_back(colour);
    }
    if (number == 0) {
        problem = "line 1: a GIMP palette starts with the line 'GIMP Palette'";
        return false;
    }
    if (colours.empty()) {
        problem = "the palette holds no colour";
        return false;
    }
    return !tooMany(colours, problem);
}
