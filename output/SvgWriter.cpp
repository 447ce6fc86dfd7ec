// The SVG writer: the document text and its export.
#include "FileStore.h"
#include "LineList.h"
#include "OutlineGroups.h"
#include "PathSegments.h"
#include "SvgPathData.h"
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

// Some readers refuse an attribute longer than about 10 MB, so no path element's d attribute (the
// bytes between its quotes) passes this many bytes unless a single shape with its holes does.
constexpr size_t kPathDataLimit = 8 * 1024 * 1024;

// libxml2 refuses a document once 10,000,000 bytes have passed since it last let go of what it has
// buffered; a stretch stays this far below that, room for the reader's own read-ahead.
constexpr size_t kUnreleasedLimit = 10000000 - 100000;

// More bytes than the outline's text can take: a number has at most 22 characters.
size_t outlineTextBound(const TracePath& path)
{
    size_t bytes = 3;
    for (const TraceCurve& curve : path.curves) {
        bytes += curve.nType == static_cast<int32_t>(SegmentKind::Curve) ? 160 : 112;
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

uint32_t layerColour(const TraceResult& layer)
{
    // Combined without masking, as unsigned arithmetic, so out-of-range components cannot overflow.
    return static_cast<uint32_t>(layer.nRed) * 65536u + static_cast<uint32_t>(layer.nGreen) * 256u
        + static_cast<uint32_t>(layer.nBlue);
}

// A cut line's stroke-width in units of the viewBox: far below the 0.001 inch up to which cutting
// software takes a line for a cut, whatever the size asked for.
constexpr std::string_view kHairlineWidth = "0.001";

// "<path fill="#rrggbb" stroke="none" d="" and the line feed that begins the path data; as cut lines
// the outlines are instead hairline strokes of the layer's colour without fill.
std::string fillOpening(const TraceResult& layer, bool cutLines)
{
    NumberText number;
    const std::string colour(formatHex6(layerColour(layer), number));
    if (cutLines)
        return "<path fill=\"none\" stroke=\"#" + colour + "\" stroke-width=\"" + std::string(kHairlineWidth)
            + "\" d=\"\n";
    return "<path fill=\"#" + colour + "\" stroke=\"none\" d=\"\n";
}

// The opening of a stroked layer's element: unfilled strokes of the layer's width with round ends and
// joins, and the line feed that begins the path data.
std::string strokeOpening(const TraceResult& layer, const CoordinateFormat& format)
{
    NumberText number;
    const int32_t widthDigits = std::max<int32_t>(format.digits(), 1);
    const CoordinateFormat widthFormat = CoordinateFormat::withDigits(widthDigits);
    return "<path fill=\"none\" stroke=\"#" + std::string(formatHex6(layerColour(layer), number)) + "\" stroke-width=\""
        + std::string(formatSteps(widthFormat.steps(layer.fLineWidth), widthDigits, !format.keepsFractions(), number))
        + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"\n";
}

constexpr std::string_view kFillClosing = "\"/>\n\n";
constexpr std::string_view kStrokeClosing = "\"/>\n";

// Between the elements of a cut layer: a line of blanks, as documents within the reader's limit
// have always had them.
constexpr size_t kCutBlanks = 4096;

// libxml2 lets go of its buffer only when a run of blanks reaches the end of what it has read, and
// it reads 4000 bytes whenever fewer than 250 are left: a run this long always gets there.
constexpr size_t kReleaseBlanks = 8192;

// Where a layer's element begins and where the blank runs between its cut elements begin.
struct LayerPlaces {
    size_t start = 0;
    std::vector<size_t> cuts;
};

// One layer's element: the paths of a filled or stroked layer. A layer whose path data may pass the
// limit is cut whenever it does: the paths from the last place where a cut is allowed (before a
// shape; before any stroke) move into a new element of the same opening. Only that tail moves, so
// the text is built in place.
LayerPlaces appendLayer(LineList& lines, const TraceResult& layer, const CoordinateFormat& format, bool cutLines)
{
    const std::string opening = layer.bStroked ? strokeOpening(layer, format) : fillOpening(layer, cutLines);
    const std::string_view closing = layer.bStroked ? kStrokeClosing : kFillClosing;
    const std::string cut = std::string(closing) + std::string(kCutBlanks, ' ') + "\n" + opening;
    LayerPlaces places{lines.text().size(), {}};
    lines.appendEntries(opening);
    SvgPathData data(lines, format);
    const bool mayPassLimit = layerTextBound(layer) > kPathDataLimit;
    OutlineGroups groups(format);
    size_t dataStart = lines.text().size() - 1; // the path data begins with the opening's line feed
    size_t groupStart = dataStart;
    size_t groupMoveSize = 0;
    std::string groupMove;
    for (const TracePath& path : layer.paths) {
        const size_t pathStart = lines.text().size();
        if (layer.bStroked) {
            data.stroke(path);
        } else {
            data.outline(path);
        }
        if (!mayPassLimit) {
            continue;
        }
        if (layer.bStroked || groups.startsGroup(path)) {
            groupStart = pathStart;
            groupMoveSize = data.lastMoveSize();
            groupMove = data.lastMoveFromOrigin();
        }
        if (lines.text().size() - dataStart > kPathDataLimit && groupStart > dataStart + 1) {
            // The moved paths begin a new element, so their first move is taken from its origin.
            lines.replace(groupStart, groupMoveSize, cut + groupMove);
            places.cuts.push_back(groupStart + closing.size());
            groupStart += cut.size();
            dataStart = groupStart - 1;
        }
    }
    lines.appendEntries(closing);
    return places;
}

// A document past the reader's limit: every run of blanks between cut elements is made long enough
// to let the reader go, and a line of such blanks goes before each layer that would otherwise make
// the reader hold more than the limit. Within the limit the document stays as it is.
void releaseLongStretches(LineList& lines, const std::vector<LayerPlaces>& layers)
{
    if (lines.text().size() <= kUnreleasedLimit) {
        return;
    }
    const std::string longer(kReleaseBlanks - kCutBlanks, ' ');
    const std::string releaseLine = std::string(kReleaseBlanks, ' ') + "\n";
    std::vector<LineList::Insertion> insertions;
    size_t released = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const size_t end = i + 1 < layers.size() ? layers[i + 1].start : lines.text().size();
        const size_t stretchEnd = layers[i].cuts.empty() ? end : layers[i].cuts.front();
        if (stretchEnd - released > kUnreleasedLimit && layers[i].start > released) {
            insertions.push_back({layers[i].start, releaseLine});
            released = layers[i].start;
        }
        for (size_t cut : layers[i].cuts) {
            insertions.push_back({cut, longer});
            released = cut;
        }
    }
    lines.insertAll(insertions);
}

// The length of `pixels` at the size asked for, as "84.67mm": hundredths of a millimetre, finer than a
// cutter's or a printer's step.
std::string millimetreText(int32_t pixels, const OutputSettings& settings)
{
    constexpr int32_t kMillimetreDigits = 2;
    const CoordinateFormat format = CoordinateFormat::withDigits(kMillimetreDigits);
    NumberText number;
    const double millimetres = pixels * settings.pointsPerPixel * kMillimetresPerPoint;
    return std::string(formatSteps(format.steps(millimetres), kMillimetreDigits, true, number)) + "mm";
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
    lines.appendPart(settings.physicalSize ? millimetreText(width, settings) : std::string(wText) + "pt");
    lines.appendPart("\" height=\"");
    lines.appendPart(settings.physicalSize ? millimetreText(height, settings) : std::string(hText) + "pt");
    lines.appendPart("\" viewBox=\"0 0 ");
    lines.appendPart(wText);
    lines.appendPart(" ");
    lines.appendPart(hText);
    lines.appendPart("\"\n");
    lines.endEntry();
    lines.append(" preserveAspectRatio=\"xMidYMid meet\">\n");
    const CoordinateFormat format(settings);
    std::vector<LayerPlaces> layers;
    for (size_t i = results.size(); i-- > 0;) {
        layers.push_back(appendLayer(lines, results[i], format, settings.cutLines));
    }
    lines.append("</svg>\n");
    releaseLongStretches(lines, layers);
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
