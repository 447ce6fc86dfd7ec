// The path data of the SVG writer: outlines to fill and strokes, in the form the coordinate format
// chooses. Without digits: absolute commands of whole numbers, each followed by a blank line (strokes:
// two decimals, one command a line). With digits: relative commands in whole steps of the format,
// numbers in their shortest text, separators only where a number would otherwise run into the one
// before, one outline or stroke a line. Runs on the caller's thread; may throw std::bad_alloc.
#pragma once

#include "CoordinateFormat.h"
#include "LineList.h"
#include "PathSegments.h"
#include "TraceResult.h"

#include <cstdint>
#include <string>

class SvgPathData {
public:
    SvgPathData(LineList& lines, const CoordinateFormat& format) : m_lines(lines), m_format(format) {}

    // One closed outline of a filled layer.
    void outline(const TracePath& path);
    // One stroke of a stroked layer, closed where the stroke is.
    void stroke(const TracePath& path);

    // Bytes the last outline's first move takes at its start (0 when its move is absolute anyway).
    size_t lastMoveSize() const { return m_lastMoveSize; }
    // The move that starts the last outline where it would begin a new element.
    std::string lastMoveFromOrigin() const;

private:
    struct Steps {
        int64_t x = 0;
        int64_t y = 0;
    };

    Steps steps(const TracePoint& point) const { return {m_format.steps(point.x), m_format.steps(point.y)}; }
    void wholeNumberOutline(const TracePath& path);
    void twoDecimalStroke(const TracePath& path);
    void compactPath(const TracePath& path, bool stroked);
    void compactMove(const TracePoint& point);
    void compactLine(const TracePoint& point, bool keepEmpty);
    void compactCurve(const PathSegment& segment);
    void command(char letter);
    void number(int64_t steps);

    LineList& m_lines;
    CoordinateFormat m_format;
    Steps m_current;   // where the pen stands, in steps
    Steps m_lastStart; // the first move of the last outline, in steps
    size_t m_lastMoveSize = 0;
    char m_lastCommand = 0;      // 0 at the start of a line: the next command writes its letter
    bool m_afterNumber = false;  // the last text written is a number
    bool m_lastHadPoint = false; // ... and it holds a decimal point
};
