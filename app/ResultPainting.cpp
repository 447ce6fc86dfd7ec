#include "ResultPainting.h"

#include "CoordinateFormat.h"
#include "PathSegments.h"

#include <QPainter>
#include <QPen>

#include <climits>
#include <cstdint>

namespace {
// How many paths are built, or nodes drawn, between two looks at the stop flag: a few milliseconds
// of work, so that a stop is felt at once and the flag costs nothing.
constexpr size_t kPathsPerStopCheck = 2048;
constexpr size_t kNodesPerStopCheck = 16384;
// The finer grid's pixels per view pixel, each way: four samples a pixel smooth an edge into five
// levels, which reads as smooth at the sizes the view shows.
constexpr int kSamples = 2;
// The outline view's lines and nodes: a blue that stands out on photos, line art and white alike.
const QColor kOutlineColour(0, 110, 255);
// A node's side in view pixels: large enough to see, small enough that close nodes stay apart.
constexpr double kNodeSide = 3.0;

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// One outline or stroke as a subpath of path; its nodes are the points where its segments meet.
void addPath(QPainterPath& path, std::vector<QPointF>& nodes, const TracePath& trace, const CoordinateFormat& format)
{
    const auto at = [&](const TracePoint& p) { return QPointF(format.drawn(p.x), format.drawn(p.y)); };
    for (PathWalk walk(trace); !walk.isDone(); walk.next()) {
        const std::array<TracePoint, 3>& p = walk.segment().points;
        switch (walk.segment().kind) {
        case SegmentKind::Start:
            path.moveTo(at(p[0]));
            nodes.push_back(at(p[0]));
            break;
        case SegmentKind::Corner:
            path.lineTo(at(p[0]));
            path.lineTo(at(p[1]));
            nodes.push_back(at(p[0]));
            nodes.push_back(at(p[1]));
            break;
        case SegmentKind::Curve:
            path.cubicTo(at(p[0]), at(p[1]), at(p[2]));
            nodes.push_back(at(p[2]));
            break;
        }
    }
}

// The nodes as squares of kNodeSide view pixels, in device pixels of the finer grid.
bool drawNodes(QPainter& painter, const std::vector<QPointF>& nodes, const std::atomic<bool>* stop)
{
    const QTransform toDevice = painter.transform();
    const double side = kNodeSide * kSamples;
    const QRectF device = QRectF(painter.viewport()).adjusted(-side, -side, side, side);
    painter.save();
    painter.resetTransform();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i % kNodesPerStopCheck == 0 && stopped(stop))
            break;
        const QPointF at = toDevice.map(nodes[i]);
        if (device.contains(at))
            painter.fillRect(QRectF(at.x() - side / 2, at.y() - side / 2, side, side), kOutlineColour);
    }
    painter.restore();
    return !stopped(stop);
}

bool drawLayers(QPainter& painter, const std::vector<LayerPicture>& layers, ResultStyle style,
                const std::atomic<bool>* stop)
{
    for (const LayerPicture& layer : layers) {
        if (stopped(stop))
            return false;
        if (style == ResultStyle::Outlines) {
            QPen line(kOutlineColour, kSamples);
            line.setCosmetic(true);
            painter.strokePath(layer.path, line);
            if (!drawNodes(painter, layer.nodes, stop))
                return false;
        } else if (layer.stroked) {
            painter.strokePath(layer.path, QPen(layer.colour, layer.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            painter.fillPath(layer.path, layer.colour);
        }
    }
    return !stopped(stop);
}
} // namespace

std::vector<LayerPicture> layerPictures(const std::vector<TraceResult>& results, const OutputSettings& settings,
                                        const std::atomic<bool>* stop)
{
    const CoordinateFormat format(settings);
    std::vector<LayerPicture> layers;
    layers.reserve(results.size());
    for (size_t i = results.size(); i-- > 0;) {
        const TraceResult& result = results[i];
        LayerPicture layer;
        layer.colour = QColor(result.nRed, result.nGreen, result.nBlue, result.nAlpha);
        layer.stroked = result.bStroked;
        layer.width = result.fLineWidth;
        layer.path.setFillRule(Qt::WindingFill);
        for (size_t p = 0; p < result.paths.size(); ++p) {
            if (p % kPathsPerStopCheck == 0 && stopped(stop))
                return layers;
            addPath(layer.path, layer.nodes, result.paths[p], format);
            if (!result.bStroked || result.paths[p].bClosed)
                layer.path.closeSubpath();
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

QImage drawLayerPictures(const std::vector<LayerPicture>& layers, QSizeF imageSize, QSize scaledSize, QRect clip,
                         ResultStyle style, const std::atomic<bool>* stop)
{
    if (imageSize.isEmpty() || scaledSize.isEmpty() || clip.isEmpty()
        || int64_t(clip.width()) * kSamples * int64_t(clip.height()) * kSamples * 4 > INT_MAX)
        return {};
    QImage fine(clip.size() * kSamples, QImage::Format_ARGB32_Premultiplied);
    if (fine.isNull())
        return {};
    fine.fill(Qt::transparent);
    QPainter painter(&fine);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(kSamples, kSamples);
    painter.translate(-clip.topLeft());
    painter.scale(scaledSize.width() / imageSize.width(), scaledSize.height() / imageSize.height());
    const bool drawn = drawLayers(painter, layers, style, stop);
    painter.end();
    if (!drawn)
        return {};
    return fine.scaled(clip.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
