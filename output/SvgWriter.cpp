// The SVG writer: the document text and its export.
#include "FileStore.h"
#include "LineList.h"
#include "TextNumber.h"
#include "VectorText.h"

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

void appendLayer(LineList& lines, const TraceResult& layer)
{
    // Combined without masking, as unsigned arithmetic, so out-of-range components cannot overflow.
    uint32_t fill = static_cast<uint32_t>(layer.nRed) * 65536u + static_cast<uint32_t>(layer.nGreen) * 256u
        + static_cast<uint32_t>(layer.nBlue);
    NumberText number;
    lines.appendPart("<path fill=\"#");
    lines.appendPart(formatHex6(fill, number));
    lines.appendPart("\" stroke=\"none\" d=\"");
    lines.endEntry();
    for (const TracePath& path : layer.paths) {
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
    lines.append("\"/>\n");
}

} // namespace

std::string buildSvgText(const std::vector<TraceResult>& results, int32_t width, int32_t height)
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
        appendLayer(lines, results[i]);
    }
    lines.append("</svg>\n");
    return lines.takeText();
}

StoreResult exportSVG(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        return storeThroughTemporaryFile(buildSvgText(results, width, height), "tmp.svg", path);
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
