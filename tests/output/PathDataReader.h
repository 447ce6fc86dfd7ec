// SVG path data read back into absolute points, so tests compare what a reader sees with what was meant.
#pragma once

#include "TraceResult.h"

#include <cstdint>
#include <string>
#include <vector>

// A point in whole steps of 10^-digits.
struct StepPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const StepPoint&) const = default;
};

// One drawing command with absolute points: 'M' and 'L' one, 'C' three, 'Z' none.
struct ReadCommand {
    char command = 0;
    std::vector<StepPoint> points;
    bool operator==(const ReadCommand&) const = default;
};

// Reads the commands M m L l H h V v C c Z z, numbers repeating the command before (after a move, a
// line), as an SVG reader does. Numbers may carry at most `digits` decimals and are read exactly.
// Returns false on any other text, with `error` saying where.
bool readPathData(const std::string& data, int digits, std::vector<ReadCommand>& commands, std::string& error);

// The commands a filled outline (or a stroke) should draw, its points rounded half up to `digits`:
// lines of no length are left out of fills, a stroke's corner at the pen's place is left out.
std::vector<ReadCommand> expectedCommands(const TracePath& path, int digits, bool stroked);

// The d attributes of the path elements of a document, in order, without their quotes.
std::vector<std::string> pathAttributes(const std::string& document);
