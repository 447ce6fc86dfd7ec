// The DXF writer: the drawing text and its export.
#include "CoordinateFormat.h"
#include "DxfPalette.h"
#include "FileStore.h"
#include "LineList.h"
#include "PathSegments.h"
#include "TextNumber.h"
#include "VectorText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The header's codes for a drawing in millimetres: $INSUNITS 4 is millimetres, $MEASUREMENT 1 metric.
constexpr int64_t kInsertUnitsMillimetres = 4;
constexpr int64_t kMeasurementMetric = 1;

// A flattened stroke keeps within this many pixels of its curve: finer than any pen or blade follows.
constexpr double kFlatnessPixels = 0.1;

// A point in drawing coordinates (y upwards).
struct dxf_dpoint {
    double x;
    double y;
};

// Writes the groups of one drawing; keeps the current point between segments.
class DxfText {
public:
    DxfText(LineList& lines, int32_t height, const OutputSettings& settings)
        : m_lines(lines),
          m_height(static_cast<float>(height)),
          m_format(settings),
          m_millimetres(settings.physicalSize),
          m_unitsPerPixel(settings.physicalSize ? settings.pointsPerPixel * kMillimetresPerPoint : 1.0)
    {
    }

    void group(int code, std::string_view value)
    {
        if (m_pendingSize > sizeof m_pending - kLongestGroup) {
            flush();
        }
        // "%3d": right-aligned in three columns.
        char* out = m_pending + m_pendingSize;
        out[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
        out[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
        out[2] = static_cast<char>('0' + code % 10);
        out[3] = '\n';
        // A value is formatted into a 64-byte buffer and keeps at most 63 characters.
        size_t length = value.size() < 63 ? value.size() : 63;
        std::memcpy(out + 4, value.data(), length);
        out[4 + length] = '\n';
        m_pendingSize += 5 + length;
    }
    void group(int code, double value)
    {
        NumberText number;
        group(code, formatFixed6(value, number));
    }
    void integerGroup(int code, int64_t value)
    {
        NumberText number;
        group(code, formatInteger(value, number));
    }

    void header(int32_t width, int32_t height);
    // Passes the groups written so far on to the line list.
    void flush()
    {
        m_lines.appendEntries(std::string_view(m_pending, m_pendingSize));
        m_pendingSize = 0;
    }
    void outline(const TracePath& path, int colorNumber);
    void stroke(const TracePath& path, int colorNumber, double width);

private:
    // Without digits and in pixels y is turned in float arithmetic, as the drawings always were.
    dxf_dpoint convert(const TracePoint& p) const
    {
        if (m_millimetres) {
            return {m_format.drawn(p.x) * m_unitsPerPixel,
                    (static_cast<double>(m_height) - m_format.drawn(p.y)) * m_unitsPerPixel};
        }
        if (!m_format.keepsFractions()) {
            return {static_cast<double>(p.x), static_cast<double>(m_height - p.y)};
        }
        return {m_format.drawn(p.x), static_cast<double>(m_height) - m_format.drawn(p.y)};
    }
    void vertex(const dxf_dpoint& p, double bulge)
    {
        group(0, "VERTEX");
        group(8, "0");
        group(10, p.x);
        group(20, p.y);
        group(42, bulge);
    }
    void flattenedBezier(const dxf_dpoint& a, const dxf_dpoint& p1, const dxf_dpoint& p2, const dxf_dpoint& b);
    void pseudoBezier(const dxf_dpoint& a, const dxf_dpoint& p1, const dxf_dpoint& p2, const dxf_dpoint& b);
    void arcPair(const dxf_dpoint& s, const dxf_dpoint& t, const dxf_dpoint& e);

    // Code, line feed, at most 63 characters of value, line feed.
    static constexpr size_t kLongestGroup = 3 + 1 + 63 + 1;

    LineList& m_lines;
    float m_height;
    CoordinateFormat m_format;
    bool m_millimetres;     // a size was asked for: the drawing is in millimetres
    double m_unitsPerPixel; // drawing units in a pixel: 1, or millimetres
    // Groups are gathered here and reach the line list a few kilobytes at a time.
    char m_pending[8192];
    size_t m_pendingSize = 0;
    // Set by every outline's first segment before a curve reads it.
    dxf_dpoint m_dxfLastPoint = {0.0, 0.0};
};

void DxfText::header(int32_t width, int32_t height)
{
    group(999, "DXF data, created by \"QUILLMARK\" \"VERSION\"");
    group(0, "SECTION");
    group(2, "HEADER");
    group(9, "$ACADVER");
    group(1, "AC1006");
    group(9, "$EXTMIN");
    group(10, 0.0);
    group(20, 0.0);
    group(30, 0.0);
    group(9, "$EXTMAX");
    group(10, static_cast<double>(width) * m_unitsPerPixel);
    group(20, static_cast<double>(height) * m_unitsPerPixel);
    group(30, 0.0);
    if (m_millimetres) {
        group(9, "$INSUNITS");
        integerGroup(70, kInsertUnitsMillimetres);
        group(9, "$MEASUREMENT");
        integerGroup(70, kMeasurementMetric);
    }
    group(0, "ENDSEC");
}

void DxfText::outline(const TracePath& path, int colorNumber)
{
    group(0, "POLYLINE");
    group(8, "0");
    integerGroup(66, 1);
    integerGroup(70, 1);
    integerGroup(62, colorNumber);
    // A curve does not write its own end point; a corner after it does.
    bool afterCurve = false;
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        switch (segment.kind) {
        case SegmentKind::Start:
            m_dxfLastPoint = convert(segment.points[0]);
            vertex(m_dxfLastPoint, 0.0);
            break;
        case SegmentKind::Corner:
            if (afterCurve) {
                vertex(m_dxfLastPoint, 0.0);
            }
            vertex(convert(segment.points[0]), 0.0);
            m_dxfLastPoint = convert(segment.points[1]);
            vertex(m_dxfLastPoint, 0.0);
            break;
        case SegmentKind::Curve: {
            const dxf_dpoint end = convert(segment.points[2]);
            pseudoBezier(m_dxfLastPoint, convert(segment.points[0]), convert(segment.points[1]), end);
            m_dxfLastPoint = end;
            break;
        }
        }
        afterCurve = segment.kind == SegmentKind::Curve;
    }
    group(0, "SEQEND");
}

// A stroke as an open polyline (closed where the stroke is) whose start and end width are the
// stroke's width; curves become straight pieces.
void DxfText::stroke(const TracePath& path, int colorNumber, double width)
{
    group(0, "POLYLINE");
    group(8, "0");
    integerGroup(66, 1);
    integerGroup(70, path.bClosed ? 1 : 0);
    group(40, width * m_unitsPerPixel);
    group(41, width * m_unitsPerPixel);
    integerGroup(62, colorNumber);
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        const PathSegment& segment = walk.segment();
        switch (segment.kind) {
        case SegmentKind::Start:
            m_dxfLastPoint = convert(segment.points[0]);
            vertex(m_dxfLastPoint, 0.0);
            break;
        case SegmentKind::Corner: {
            const dxf_dpoint start = convert(segment.points[0]);
            if (start.x != m_dxfLastPoint.x || start.y != m_dxfLastPoint.y)
                vertex(start, 0.0);
            m_dxfLastPoint = convert(segment.points[1]);
            vertex(m_dxfLastPoint, 0.0);
            break;
        }
        case SegmentKind::Curve: {
            const dxf_dpoint end = convert(segment.points[2]);
            flattenedBezier(m_dxfLastPoint, convert(segment.points[0]), convert(segment.points[1]), end);
            m_dxfLastPoint = end;
            break;
        }
        }
    }
    group(0, "SEQEND");
}

// The cubic curve as equal steps of its parameter, as many as keep every piece within a tenth of a
// pixel of the curve (Wang's bound on the second differences); writes the points after a.
void DxfText::flattenedBezier(const dxf_dpoint& a, const dxf_dpoint& p1, const dxf_dpoint& p2, const dxf_dpoint& b)
{
    const double d1 = std::hypot(a.x - 2 * p1.x + p2.x, a.y - 2 * p1.y + p2.y);
    const double d2 = std::hypot(p1.x - 2 * p2.x + b.x, p1.y - 2 * p2.y + b.y);
    const double tolerance = kFlatnessPixels * m_unitsPerPixel;
    const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * std::max(d1, d2) / tolerance))), 1, 256);
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double s = 1.0 - t;
        vertex({s * s * s * a.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * b.x,
                s * s * s * a.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * b.y},
               0.0);
    }
}

// Replaces the cubic curve by two arc pairs through the points three quarters of the way to the
// control points and the midpoint between them.
void DxfText::pseudoBezier(const dxf_dpoint& a, const dxf_dpoint& p1, const dxf_dpoint& p2, const dxf_dpoint& b)
{
    dxf_dpoint q1 = {a.x + (p1.x - a.x) * 0.75, a.y + (p1.y - a.y) * 0.75};
    dxf_dpoint q2 = {b.x + (p2.x - b.x) * 0.75, b.y + (p2.y - b.y) * 0.75};
    dxf_dpoint m = {q1.x + (q2.x - q1.x) * 0.5, q1.y + (q2.y - q1.y) * 0.5};
    arcPair(a, q1, m);
    arcPair(m, q2, b);
}

// Two arcs from s to e, tangent to s–t at s and to t–e at e, meeting smoothly at an inner point g.
// Writes s and g; a straight or degenerate pair writes s alone.
void DxfText::arcPair(const dxf_dpoint& s, const dxf_dpoint& t, const dxf_dpoint& e)
{
    dxf_dpoint v = {s.x - t.x, s.y - t.y};
    dxf_dpoint w = {e.x - t.x, e.y - t.y};
    double cross = v.x * w.y - v.y * w.x;
    if (cross == 0.0) {
        vertex(s, 0.0);
        return;
    }
    double vv = v.x * v.x + v.y * v.y;
    double ww = w.x * w.x + w.y * w.y;
    double s2 = 2.0 * (v.x * w.x + v.y * w.y) + vv + ww;
    if (s2 == 0.0) {
        vertex(s, 0.0);
        return;
    }
    double r = std::sqrt(vv * ww);
    double q = 2.0 * r + vv + ww;
    double t2 = (q - std::sqrt(q * q - 4.0 * r * s2)) / s2;
    dxf_dpoint g = {t.x + ((e.x - s.x) * 0.5 + s.x - t.x) * t2, t.y + ((e.y - s.y) * 0.5 + s.y - t.y) * t2};
    dxf_dpoint u = {s.x - g.x, s.y - g.y};
    double k1 = v.y * u.x - v.x * u.y;
    double b1 = k1 == 0.0 ? 0.0 : (std::sqrt(vv * (u.x * u.x + u.y * u.y)) - (v.x * u.x + v.y * u.y)) / k1;
    dxf_dpoint z = {e.x - g.x, e.y - g.y};
    double k2 = w.x * z.y - w.y * z.x;
    double b2 = k2 == 0.0 ? 0.0 : (std::sqrt(ww * (z.x * z.x + z.y * z.y)) - (w.x * z.x + w.y * z.y)) / k2;
    vertex(s, -b1);
    vertex(g, -b2);
}

// An upper bound of the text's usual size, so the buffer is not moved while it grows: a vertex takes
// about 64 bytes; the pages reserved beyond the text are never touched.
size_t estimatedDxfSize(const std::vector<TraceResult>& results)
{
    size_t vertices = 0;
    size_t outlines = 0;
    for (const TraceResult& layer : results) {
        for (const TracePath& path : layer.paths) {
            ++outlines;
            for (PathWalk walk(path); !walk.isDone(); walk.next()) {
                vertices += static_cast<size_t>(walk.segment().pointCount()) + 1;
            }
        }
    }
    return 512 + outlines * 64 + vertices * 88;
}

} // namespace

std::string buildDxfText(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                         const OutputSettings& settings)
{
    LineList lines;
    lines.reserve(estimatedDxfSize(results));
    DxfText text(lines, height, settings);
    text.header(width, height);
    text.group(0, "SECTION");
    text.group(2, "ENTITIES");
    for (size_t i = results.size(); i-- > 0;) {
        const TraceResult& layer = results[i];
        int colorNumber = dxfColorNumber(layer.nRed, layer.nGreen, layer.nBlue);
        for (const TracePath& path : layer.paths) {
            if (layer.bStroked)
                text.stroke(path, colorNumber, layer.fLineWidth);
            else
                text.outline(path, colorNumber);
        }
    }
    text.group(0, "ENDSEC");
    text.group(0, "EOF");
    text.flush();
    return lines.takeText();
}

StoreResult exportDXF(const std::vector<TraceResult>& results, int32_t width, int32_t height, const std::string& path,
                      const OutputSettings& settings)
{
    if (results.empty()) {
        return {StoreStatus::NothingToStore, {}};
    }
    try {
        return storeThroughTemporaryFile(buildDxfText(results, width, height, settings), "tmp.dxf", path);
    } catch (const std::bad_alloc&) {
        return {StoreStatus::Failed, systemErrorText(path, ENOMEM)};
    }
}
