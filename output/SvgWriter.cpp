// The SVG writer: the document text and its export.
#include "FileStore.h"
#include "LineList.h"
#include "OutlineGroups.h"
#include "TextNumber.h"
#include "VectorText.h"

#include <algorithm>
#include <cerrno>

namespace {

// An upper bound of the text's usual size, so the buffer is not moved while it grows: a point takes
// at most about 24 bytes; the pages reserved beyond the text are never touched.
size_t estimatedSvgSize(const std::vector<TraceResult>& results)
{
    size_t bytes = 512;
    for (const TraceResult& layer : results) {
        bytes += 64;
        for (const TracePath& path : layer.paths) {
            bytes += 4 + path.curves.size() * 72;
        }
    }
    return bytes;
}

void appendCoordinates(LineList& lines, char command, const TracePoint* points, int count)
{
    NumberText number;
    char prefix = command;
    for (int i = 0; i < count; ++i) {
        lines.appendPart(std::string_view(&prefix, 1));
        lines.appendPart(formatInteger(roundHalfUp(points[i].x), number));
        lines.appendPart(" ");
        lines.appendPart(formatInteger(roundHalfUp(points[i].y), number));
        prefix = ' ';
    }
    lines.appendPart("\n");
    lines.endEntry();
}

// Some readers refuse an attribute longer than about 10 MB, so no path element's d attribute (the
// bytes between its quotes) passes this many bytes unless a single shape with its holes does.
constexpr size_t kPathDataLimit = 8 * 1024 * 1024;

// More bytes than the outline's text can take: a number has at most 20 characters.
size_t outlineTextBound(const TracePath& path)
{
    size_t bytes = 3;
    for (const TraceCurve& curve : path.curves) {
        bytes += curve.nType == 3 ? 128 : 88;
    }
    return bytes;
}

size_t layerTextBound(const TraceResult& layer)
{
    size_t bytes = 1;
    for (const TracePath& path : layer.paths) {
        bytes += outlineTextBound(path);
    }
    return bytes;
}

void appendOutline(LineList& lines, const TracePath& path)
{
    for (const TraceCurve& curve : path.curves) {
        if (curve.nType == 1) {
            appendCoordinates(lines, 'M', &curve.pt1, 1);
        } else if (curve.nType == 2) {
            appendCoordinates(lines, 'L', &curve.pt1, 1);
            appendCoordinates(lines, 'L', &curve.pt2, 1);
        } else if (curve.nType == 3) {
            const TracePoint points[3] = {curve.pt1, curve.pt2, curve.pt3};
            appendCoordinates(lines, 'C', points, 3);
        }
    }
    lines.append("Z\n");
}

// "<path fill="#rrggbb" stroke="none" d="" and the line feed that begins the path data.
std::string pathOpening(const TraceResult& layer)
{
    // Combined without masking, as unsigned arithmetic, so out-of-range components cannot overflow.
    uint32_t fill = static_cast<uint32_t>(layer.nRed) * 65536u + static_cast<uint32_t>(layer.nGreen) * 256u
        + static_cast<uint32_t>(layer.nBlue);
    NumberText number;
    return "<path fill=\"#" + std::string(formatHex6(fill, number)) + "\" stroke=\"none\" d=\"\n";
}

constexpr std::string_view kPathClosing = "\"/>\n\n";

// Between the elements of a cut layer: a line of blanks longer than an XML reader's read-ahead, so
// that the reader reaches the end of what it has buffered and lets it go; rsvg-convert otherwise
// refuses a document once about 10 MB have passed without that happening.
constexpr size_t kCutBlanks = 4096;

// Writes a layer whose path data may pass the limit: whenever it does, the outlines from the last
// place where a cut is allowed move into a new element of the same fill. Only that tail moves, so the
// text is built in place.
void appendLongLayer(LineList& lines, const TraceResult& layer, const std::string& opening)
{
    const std::string cut = std::string(kPathClosing) + std::string(kCutBlanks, ' ') + "\n" + opening;
    OutlineGroups groups;
    size_t dataStart = lines.text().size() - 1; // the path data begins with the opening's line feed
    size_t groupStart = dataStart;
    for (const TracePath& path : layer.paths) {
        if (groups.startsGroup(path)) {
            groupStart = lines.text().size();
        }
        appendOutline(lines, path);
        if (lines.text().size() - dataStart > kPathDataLimit && groupStart > dataStart + 1) {
            lines.insert(groupStart, cut);
            groupStart += cut.size();
            dataStart = groupStart - 1;
        }
    }
}

void appendLayer(LineList& lines, const TraceResult& layer)
{
    const std::string opening = pathOpening(layer);
    lines.appendEntries(opening);
    if (layerTextBound(layer) > kPathDataLimit) {
        appendLongLayer(lines, layer, opening);
    } else {
        for (const TracePath& path : layer.paths) {
            appendOutline(lines, path);
        }
    }
    lines.appendEntries(kPathClosing);
}

// A coordinate or width to `decimals` places (1 or 2), trailing zeros dropped: strokes lie between
// pixel corners, where whole numbers would move them by up to half a pixel.
std::string_view formatDecimal(double value, int decimals, NumberText& text)
{
    const int64_t scale = decimals == 1 ? 10 : 100;
    const int64_t scaled = roundHalfUp(value * static_cast<double>(scale));
    const int64_t magnitude = scaled < 0 ? -scaled : scaled;
    char* out = text.chars;
    if (scaled < 0)
        *out++ = '-';
    NumberText whole;
    const std::string_view wholeText = formatInteger(magnitude / scale, whole);
    out = std::copy(wholeText.begin(), wholeText.end(), out);
    int64_t fraction = magnitude % scale;
    if (fraction != 0) {
        *out++ = '.';
        for (int64_t digit = scale / 10; digit > 0 && fraction != 0; digit /= 10) {
            *out++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
    }
    return {text.chars, static_cast<size_t>(out - text.chars)};
}

void appendStrokePoints(LineList& lines, char command, const TracePoint* points, int count)
{
    NumberText number;
    char prefix = command;
    for (int i = 0; i < count; ++i) {
        lines.appendPart(std::string_view(&prefix, 1));
        lines.appendPart(formatDecimal(points[i].x, 2, number));
        lines.appendPart(" ");
        lines.appendPart(formatDecimal(points[i].y, 2, number));
        prefix = ' ';
    }
    lines.endEntry();
}

// A stroked layer: one path element of unfilled strokes of the layer's width with round ends and joins.
void appendStrokeLayer(LineList& lines, const TraceResult& layer)
{
    uint32_t colour = static_cast<uint32_t>(layer.nRed) * 65536u + static_cast<uint32_t>(layer.nGreen) * 256u
        + static_cast<uint32_t>(layer.nBlue);
    NumberText number;
    lines.appendPart("<path fill=\"none\" stroke=\"#");
    lines.appendPart(formatHex6(colour, number));
    lines.appendPart("\" stroke-width=\"");
    lines.appendPart(formatDecimal(layer.fLineWidth, 1, number));
    lines.appendPart("\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"");
    lines.endEntry();
    for (const TracePath& path : layer.paths) {
        TracePoint current{};
        for (const TraceCurve& curve : path.curves) {
            if (curve.nType == 1) {
                appendStrokePoints(lines, 'M', &curve.pt1, 1);
                current = curve.pt1;
            } else if (curve.nType == 2) {
                if (curve.pt1.x != current.x || curve.pt1.y != current.y)
                    appendStrokePoints(lines, 'L', &curve.pt1, 1);
                appendStrokePoints(lines, 'L', &curve.pt2, 1);
                current = curve.pt2;
            } else if (curve.nType == 3) {
                const TracePoint points[3] = {curve.pt1, curve.pt2, curve.pt3};
                appendStrokePoints(lines, 'C', points, 3);
                current = curve.pt3;
            }
        }
        if (path.bClosed)
            lines.append("Z");
    }
    lines.append("\"/>");
}

} // namespace

std::string buildSvgText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                         const OutputSettings& settings)
{
    LineList lines;
    lines.reserve(estimatedSvgSize(results));
    lines.append("<?xml version=\"1.0\" standalone=\"no\"?>\n");
    lines.append("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n");
    lines.append(" \"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n");
    lines.append("<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\"\n");
    NumberText w;
    NumberText h;
    std::string_view wText = formatFixed6(static_cast<float>(width), w);
    std::string_view hText = formatFixed6(static_cast<float>(height), h);
    lines.appendPart(" width=\"");
    lines.appendPart(wText);
    lines.appendPart("pt\" height=\"");
    lines.appendPart(hText);
    lines.appendPart("pt\" viewBox=\"0 0 ");
    lines.appendPart(wText);
    lines.appendPart(" ");
    lines.appendPart(hText);
    lines.appendPart("\"\n");
    lines.endEntry();
    lines.append(" preserveAspectRatio=\"xMidYMid meet\">\n");
    for (size_t i = results.size(); i-- > 0;) {
        if (results[i].bStroked)
            appendStrokeLayer(lines, results[i]);
        else
            appendLayer(lines, results[i]);
    }
    lines.append("</svg>\n");
    return lines.takeText();
}

StoreResult exportSVG(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        return storeThroughTemporaryFile(buildSvgText(results, width, height, settings), "tmp.svg", path);
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
