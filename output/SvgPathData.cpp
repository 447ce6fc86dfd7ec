#include "SvgPathData.h"

namespace {

// Stroke coordinates without digits: strokes lie between pixel corners, where whole numbers would
// move them by up to half a pixel.
constexpr int32_t kStrokeDigitsWithoutPrecision = 2;

// a − b, wrapping instead of overflowing for the garbage steps of NaN coordinates.
int64_t difference(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Appends the command and the points as x y pairs, each number as numberText gives it. Whole-number
// outlines end each command with an empty line, as they always have; strokes do not.
template <typename NumberText_>
void appendPoints(LineList& lines, char command, const TracePoint* points, int count, const NumberText_& numberText,
                  bool emptyLineAfter)
{
    NumberText number;
    char prefix = command;
    for (int i = 0; i < count; ++i) {
        lines.appendPart(std::string_view(&prefix, 1));
        lines.appendPart(numberText(points[i].x, number));
        lines.appendPart(" ");
        lines.appendPart(numberText(points[i].y, number));
        prefix = ' ';
    }
    if (emptyLineAfter)
        lines.appendPart("\n");
    lines.endEntry();
}

void appendWholePoints(LineList& lines, char command, const TracePoint* points, int count)
{
    appendPoints(
        lines, command, points, count,
        [](double value, NumberText& text) { return formatInteger(roundHalfUp(value), text); }, true);
}

void appendStrokePoints(LineList& lines, char command, const TracePoint* points, int count)
{
    const CoordinateFormat format = CoordinateFormat::withDigits(kStrokeDigitsWithoutPrecision);
    appendPoints(
        lines, command, points, count,
        [&format](double value, NumberText& text) {
            return formatSteps(format.steps(value), kStrokeDigitsWithoutPrecision, true, text);
        },
        false);
}

} // namespace

void SvgPathData::outline(const TracePath& path)
{
    if (m_format.keepsFractions()) {
        compactPath(path, false);
    } else {
        wholeNumberOutline(path);
    }
}

void SvgPathData::stroke(const TracePath& path)
{
    if (m_format.keepsFractions()) {
        compactPath(path, true);
    } else {
        twoDecimalStroke(path);
    }
}

std::string SvgPathData::lastMoveFromOrigin() const
{
    if (!m_format.keepsFractions()) {
        return {};
    }
    NumberText x;
    NumberText y;
    const std::string_view yText = m_format.stepText(m_lastStart.y, y);
    std::string move = "m" + std::string(m_format.stepText(m_lastStart.x, x));
    if (yText[0] != '-' && !(yText[0] == '.' && move.find('.') != std::string::npos)) {
        move += ' ';
    }
    return move + std::string(yText);
}

void SvgPathData::wholeNumberOutline(const TracePath& path)
{
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        switch (segment.kind) {
        case SegmentKind::Start:
            appendWholePoints(m_lines, 'M', &segment.points[0], 1);
            break;
        case SegmentKind::Corner:
            appendWholePoints(m_lines, 'L', &segment.points[0], 1);
            appendWholePoints(m_lines, 'L', &segment.points[1], 1);
            break;
        case SegmentKind::Curve:
            appendWholePoints(m_lines, 'C', segment.points.data(), 3);
            break;
        }
    }
    m_lines.append("Z\n");
}

void SvgPathData::twoDecimalStroke(const TracePath& path)
{
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        switch (segment.kind) {
        case SegmentKind::Start:
            appendStrokePoints(m_lines, 'M', &segment.points[0], 1);
            break;
        case SegmentKind::Corner:
            if (segment.points[0].x != segment.from.x || segment.points[0].y != segment.from.y)
                appendStrokePoints(m_lines, 'L', &segment.points[0], 1);
            appendStrokePoints(m_lines, 'L', &segment.points[1], 1);
            break;
        case SegmentKind::Curve:
            appendStrokePoints(m_lines, 'C', segment.points.data(), 3);
            break;
        }
    }
    if (path.bClosed)
        m_lines.append("Z");
}

// A fill loses nothing by dropping lines of no length; a stroke keeps them, as a lone one is a dot.
void SvgPathData::compactPath(const TracePath& path, bool stroked)
{
    bool started = false;
    Steps start;
    // A path without a start is drawn on from where the pen stands; a new element moves there first.
    m_lastStart = m_current;
    m_lastMoveSize = 0;
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        switch (segment.kind) {
        case SegmentKind::Start: {
            const size_t before = m_lines.text().size();
            compactMove(segment.points[0]);
            start = m_current;
            if (!started) {
                m_lastStart = m_current;
                m_lastMoveSize = m_lines.text().size() - before;
            }
            started = true;
            break;
        }
        case SegmentKind::Corner:
            // A stroke's corner where the pen already stands draws nothing of its own.
            compactLine(segment.points[0], false);
            compactLine(segment.points[1], stroked);
            break;
        case SegmentKind::Curve:
            compactCurve(segment);
            break;
        }
    }
    if (started && (!stroked || path.bClosed)) {
        command('z');
        // After a close the pen stands at the start of the closed subpath.
        m_current = start;
    }
    if (m_lastCommand != 0) {
        m_lines.endEntry();
    }
    m_lastCommand = 0;
    m_afterNumber = false;
}

void SvgPathData::compactMove(const TracePoint& point)
{
    const Steps to = steps(point);
    command('m');
    number(difference(to.x, m_current.x));
    number(difference(to.y, m_current.y));
    m_current = to;
}

void SvgPathData::compactLine(const TracePoint& point, bool keepEmpty)
{
    const Steps to = steps(point);
    const int64_t dx = difference(to.x, m_current.x);
    const int64_t dy = difference(to.y, m_current.y);
    if (dx == 0 && dy == 0 && !keepEmpty) {
        return;
    }
    if (dy == 0) {
        command('h');
        number(dx);
    } else if (dx == 0) {
        command('v');
        number(dy);
    } else {
        command('l');
        number(dx);
        number(dy);
    }
    m_current = to;
}

void SvgPathData::compactCurve(const PathSegment& segment)
{
    command('c');
    for (const TracePoint& point : segment.points) {
        const Steps at = steps(point);
        number(difference(at.x, m_current.x));
        number(difference(at.y, m_current.y));
    }
    m_current = steps(segment.points[2]);
}

// A letter that repeats the last command is left out: the numbers that follow repeat it.
void SvgPathData::command(char letter)
{
    if (letter == m_lastCommand && letter != 'm' && letter != 'z') {
        return;
    }
    m_lines.appendPart(std::string_view(&letter, 1));
    m_lastCommand = letter;
    m_afterNumber = false;
}

// A separator only where the number would otherwise read as part of the one before: not before a
// minus sign, nor before a point when the number before already holds one.
void SvgPathData::number(int64_t steps)
{
    NumberText text;
    const std::string_view digits = m_format.stepText(steps, text);
    const bool joins = digits[0] == '-' || (digits[0] == '.' && m_lastHadPoint);
    if (m_afterNumber && !joins) {
        m_lines.appendPart(" ");
    }
    m_lines.appendPart(digits);
    m_afterNumber = true;
    m_lastHadPoint = digits.find('.') != std::string_view::npos;
}
