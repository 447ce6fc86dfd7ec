/*
 * Reads SVG path data back into absolute commands on a whole-number grid, and works out from a
 * traced path which commands that data should hold. readPathData takes numbers from the text
 * through a scanner and passes them to drawn, which moves the pen and remembers where the subpath
 * began. expectedCommands rounds the path's own points to the same grid. With equal `digits` on
 * both sides the two lists can be compared exactly, without a tolerance.
 */
#include "PathDataReader.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

class Scanner {
public:
    // The text is held by reference and must outlive the scanner. `digits` sets the grid: with 3,
    // one step is a thousandth.
    Scanner(const std::string& text, int digits) : m_text(text), m_digits(digits) {}

    void skipSeparators()
    {
        while (m_at < m_text.size() && std::strchr(" \n\t,", m_text[m_at]) != nullptr)
            ++m_at;
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }
    void advance() { ++m_at; }
    size_t offset() const { return m_at; }

    // A number as SVG reads it: sign, digits, point, digits; a second point starts the next number.
    bool number(int64_t& steps)
    {
        skipSeparators();
        // The sign is kept apart because the whole part of "-0.5" is 0 and could not carry it.
        bool negative = false;
        if (!atEnd() && peek() == '-') {
            negative = true;
            advance();
        }
        int64_t whole = 0;
        int64_t fraction = 0;
        int wholeDigits = 0;
        int fractionDigits = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
            whole = whole * 10 + (peek() - '0');
            ++wholeDigits;
            advance();
        }
        if (!atEnd() && peek() == '.') {
            advance();
            while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek()))) {
                fraction = fraction * 10 + (peek() - '0');
                ++fractionDigits;
                advance();
            }
        }
        // Refuses a lone sign or point, and a number finer than the grid, which could not be held
        // exactly in steps.
        if (wholeDigits + fractionDigits == 0 || fractionDigits > m_digits)
            return false;
        // Pads the fraction to full length: with 3 digits, ".5" is read as 5 and becomes 500, so
        // "-1.5" ends as -1500 steps.
        for (int i = fractionDigits; i < m_digits; ++i)
            fraction *= 10;
        steps = whole * static_cast<int64_t>(std::pow(10, m_digits)) + fraction;
        if (negative)
            steps = -steps;
        return true;
    }

private:
    const std::string& m_text;
    int m_digits;
    size_t m_at = 0;
};

// Zero marks a command this reader does not know. Z takes no numbers either, so the caller must
// deal with it before asking.
int numbersOf(char command)
{
    switch (std::tolower(command)) {
    case 'm':
    case 'l':
        return 2;
    case 'h':
    case 'v':
        return 1;
    case 'c':
        return 6;
    default:
        return 0;
    }
}

// Applies one command with its numbers to the pen; relative commands count from `current`.
ReadCommand drawn(char command, const int64_t* n, StepPoint& current, StepPoint& start)
{
    const bool relative = std::islower(command) != 0;
    const StepPoint base = relative ? current : StepPoint{};
    ReadCommand read;
    switch (std::tolower(command)) {
    case 'm':
    case 'l':
        read = {static_cast<char>(std::toupper(command)), {{base.x + n[0], base.y + n[1]}}};
        break;
    case 'h':
        // The y comes from the pen even for an absolute H, since base is the origin then. From (2,
        // 7), "H5" goes to (5, 7) and "h5" to (7, 7).
        read = {'L', {{base.x + n[0], current.y}}};
        break;
    case 'v':
        read = {'L', {{current.x, base.y + n[0]}}};
        break;
    case 'c':
        // All three points of a relative curve count from the pen before the command, not from one
        // another.
        read = {'C', {{base.x + n[0], base.y + n[1]}, {base.x + n[2], base.y + n[3]}, {base.x + n[4], base.y + n[5]}}};
        break;
    }
    current = read.points.back();
    // A later Z returns to this point, so a move has to record it.
    if (read.command == 'M')
        start = current;
    return read;
}

StepPoint stepsOf(TracePoint p, int digits)
{
    const double scale = std::pow(10, digits);
    // Halves round upwards for negative values too: -0.5 steps becomes 0, where std::round would
    // give -1.
    return {static_cast<int64_t>(std::floor(p.x * scale + 0.5)), static_cast<int64_t>(std::floor(p.y * scale + 0.5))};
}

} // namespace

// Returns false at the first error, with the commands read up to there left in the list. Empty
// data is valid and adds none.
bool readPathData(const std::string& data, int digits, std::vector<ReadCommand>& commands, std::string& error)
{
    Scanner scan(data, digits);
    StepPoint current;
    StepPoint start;
    char command = 0;
    for (scan.skipSeparators(); !scan.atEnd(); scan.skipSeparators()) {
        if (std::isalpha(static_cast<unsigned char>(scan.peek()))) {
            command = scan.peek();
            scan.advance();
            if (std::tolower(command) == 'z') {
                commands.push_back({'Z', {}});
                // Closing puts the pen back at the subpath's start, and a relative command that
                // follows counts from there.
                current = start;
                continue;
            }
            if (numbersOf(command) == 0) {
                // The letter has already been passed, so this position counts it from 1.
                error = "unknown command at " + std::to_string(scan.offset());
                return false;
            }
        } else if (command == 0 || std::tolower(command) == 'z') {
            error = "number without a command at " + std::to_string(scan.offset());
            return false;
        }
        int64_t n[6];
        for (int i = 0; i < numbersOf(command); ++i) {
            if (!scan.number(n[i])) {
                error = "bad number at " + std::to_string(scan.offset());
                return false;
            }
        }
        // The command stays in force when the next item is a number, so "L1 2 3 4" draws two
        // lines.
        commands.push_back(drawn(command, n, current, start));
        // Numbers after a move draw lines.
        if (command == 'm')
            command = 'l';
        else if (command == 'M')
            command = 'L';
    }
    return true;
}

std::vector<ReadCommand> expectedCommands(const TracePath& path, int digits, bool stroked)
{
    std::vector<ReadCommand> commands;
    StepPoint current;
    bool started = false;
    const auto line = [&](TracePoint p, bool keepEmpty) {
        const StepPoint to = stepsOf(p, digits);
        // A line whose end rounds to the pen's own step is left out, unless the caller asks to
        // keep it.
        if (to != current || keepEmpty)
            commands.push_back({'L', {to}});
        current = to;
    };
    for (const TraceCurve& c : path.curves) {
        if (c.nType == 1) {
            current = stepsOf(c.pt1, digits);
            commands.push_back({'M', {current}});
            started = true;
        } else if (c.nType == 2) {
            line(c.pt1, false);
            // In a stroked path the second half of a corner is kept even without length, so a dot
            // still has a line to draw. In a filled path it would add nothing.
            line(c.pt2, stroked);
        } else if (c.nType == 3) {
            // Segments of other types fall through this chain and leave the pen where it was.
            current = stepsOf(c.pt3, digits);
            commands.push_back({'C', {stepsOf(c.pt1, digits), stepsOf(c.pt2, digits), current}});
        }
    }
    // Filled outlines are closed whatever bClosed says, stroked ones when it is set. A path
    // without a move gets no Z.
    if (started && (!stroked || path.bClosed))
        commands.push_back({'Z', {}});
    return commands;
}

std::vector<std::string> pathAttributes(const std::string& document)
{
    std::vector<std::string> data;
    // The leading space keeps attributes whose names end in d, such as id, from matching.
    const std::string open = " d=\"";
    for (size_t at = document.find(open); at != std::string::npos; at = document.find(open, at)) {
        at += open.size();
        const size_t end = document.find('"', at);
        data.push_back(document.substr(at, end - at));
        at = end;
    }
    return data;
}
