#include "ResultPainting.h"

#include "CoordinateFormat.h"
#include "PathSegments.h"

#include <QPainter>
#include <QPen>

namespace {
// How many paths are built between two looks at the stop flag: a few milliseconds of work, so that
// a stop is felt at once and the flag costs nothing.
constexpr size_t kPathsPerStopCheck = 2048;
// The outline view's lines and nodes: a blue that stands out on photos, line art and white alike.
const QColor kOutlineColour(0, 110, 255);
// A node's side in device pixels: large enough to see, small enough that close nodes stay apart.
constexpr double kNodeSide = 3.0;
// A tile's side in device pixels: small enough that a tile of a dense result holds a compound path
// the rasterizer fills in one pass, large enough that outlines crossing tiles are few.
constexpr int kTileSide = 384;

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

// The nodes of the paths listed, as small squares in device pixels.
void drawNodes(QPainter& painter, const LayerPicture& layer, const std::vector<size_t>& paths)
{
    const QTransform toDevice = painter.transform();
    painter.save();
    painter.resetTransform();
    for (size_t p : paths)
        for (size_t i = layer.nodeStart[p]; i < layer.nodeStart[p + 1]; ++i) {
            const QPointF at = toDevice.map(layer.nodes[i]);
            painter.fillRect(QRectF(at.x() - kNodeSide / 2, at.y() - kNodeSide / 2, kNodeSide, kNodeSide),
                             kOutlineColour);
        }
    painter.restore();
}

// The paths of layer that reach into area (image pixels).
std::vector<size_t> pathsIn(const LayerPicture& layer, const QRectF& area)
{
    std::vector<size_t> found;
    for (size_t i = 0; i < layer.bounds.size(); ++i)
        if (layer.bounds[i].intersects(area))
            found.push_back(i);
    return found;
}

void drawLayerTile(QPainter& painter, const LayerPicture& layer, const std::vector<size_t>& paths, ResultStyle style)
{
    QPainterPath joined;
    joined.setFillRule(Qt::WindingFill);
    for (size_t p : paths)
        joined.addPath(layer.paths[p]);
    if (style == ResultStyle::Outlines) {
        QPen line(kOutlineColour, 1.0);
        line.setCosmetic(true);
        painter.strokePath(joined, line);
        drawNodes(painter, layer, paths);
    } else if (layer.stroked) {
        painter.strokePath(joined, QPen(layer.colour, layer.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.fillPath(joined, layer.colour);
    }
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
        // A stroke reaches half its width beyond its middle; a filled outline's edge is antialiased.
        const double reach = (result.bStroked ? result.fLineWidth / 2.0 : 0.0) + 1.0;
        layer.nodeStart.push_back(0);
        for (size_t p = 0; p < result.paths.size(); ++p) {
            if (p % kPathsPerStopCheck == 0 && stopped(stop))
                return layers;
            QPainterPath path;
            addPath(path, layer.nodes, result.paths[p], format);
            if (!result.bStroked || result.paths[p].bClosed)
                path.closeSubpath();
            layer.bounds.push_back(path.controlPointRect().adjusted(-reach, -reach, reach, reach));
            layer.paths.push_back(std::move(path));
            layer.nodeStart.push_back(layer.nodes.size());
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

bool drawLayerPictures(QPainter& painter, const std::vector<LayerPicture>& layers, ResultStyle style,
                       const std::atomic<bool>* stop)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toImage = painter.transform().inverted();
    const QRect device = painter.viewport();
    for (int y = device.top(); y <= device.bottom(); y += kTileSide)
        for (int x = device.left(); x <= device.right(); x += kTileSide) {
            const QRect tile = QRect(x, y, kTileSide, kTileSide).intersected(device);
            // The node squares reach beyond their points; the tile's area in the image reaches as far.
            const QRectF area = toImage.mapRect(QRectF(tile).adjusted(-kNodeSide, -kNodeSide, kNodeSide, kNodeSide));
            painter.save();
            painter.setClipRect(toImage.mapRect(QRectF(tile)));
            for (const LayerPicture& layer : layers) {
                if (stopped(stop)) {
                    painter.restore();
                    return false;
                }
                const std::vector<size_t> paths = pathsIn(layer, area);
                if (!paths.empty())
                    drawLayerTile(painter, layer, paths, style);
            }
            painter.restore();
        }
    return !stopped(stop);
}
