/*
 * Measures what part of a picture each layer shows by painting and counting. Each layer's segments
 * become one painter path, which is filled or stroked with the layer's number in place of a
 * colour, so that later paint overwrites earlier numbers and a cell ends up naming the layer on
 * top. One pass over the grid then counts the cells of each number, and the counts divided by the
 * grid's size are the shares.
 */
#include "LayerShares.h"

#include "PathSegments.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A layer's outlines or strokes as one path in the picture's coordinates.
QPainterPath layerPath(const TraceResult& layer)
{
    QPainterPath drawn;
    drawn.setFillRule(Qt::WindingFill);
    for (const TracePath& path : layer.paths) {
        for (PathWalk walk(path); !walk.isDone(); walk.next()) {
            const std::array<TracePoint, 3>& p = walk.segment().points;
            switch (walk.segment().kind) {
            case SegmentKind::Start:
                drawn.moveTo(p[0].x, p[0].y);
                break;
            case SegmentKind::Corner:
                drawn.lineTo(p[0].x, p[0].y);
                drawn.lineTo(p[1].x, p[1].y);
                break;
            case SegmentKind::Curve:
                drawn.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            }
        }
        // A filled outline is closed in any case; an open stroke stays open, or a line would be
        // painted from its end back to its start.
        if (!layer.bStroked || path.bClosed)
            drawn.closeSubpath();
    }
    return drawn;
}

} // namespace

std::vector<double> layerShares(const std::vector<TraceResult>& results, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || results.empty())
        return {};
    const double pixels = static_cast<double>(width) * height;
    // Both sides shrink by the square root of cells over pixels: 2048 × 2048 pixels give 0.5 and a
    // grid of 1024 × 1024.
    const double scale = std::min(1.0, std::sqrt(static_cast<double>(kLayerShareCells) / pixels));
    const int gridWidth = std::max(1, static_cast<int>(std::ceil(width * scale)));
    const int gridHeight = std::max(1, static_cast<int>(std::ceil(height * scale)));
    // Each cell holds the number of the layer painted there last, 0 where none is.
    QImage grid(gridWidth, gridHeight, QImage::Format_RGB32);
    if (grid.isNull())
        return {};
    grid.fill(0u);
    {
        QPainter painter(&grid);
        // A blended edge pixel would hold the number of some other layer.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.scale(static_cast<double>(gridWidth) / width, static_cast<double>(gridHeight) / height);
        for (size_t i = results.size(); i-- > 0;) {
            const TraceResult& layer = results[i];
            const QColor number = QColor::fromRgb(static_cast<QRgb>(i + 1));
            if (layer.bStroked)
                painter.strokePath(layerPath(layer),
                                   QPen(number, layer.fLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            else
                painter.fillPath(layerPath(layer), number);
        }
    }
    std::vector<int64_t> cells(results.size() + 1, 0);
    for (int y = 0; y < gridHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(grid.constScanLine(y));
        // The mask drops the opaque alpha byte, so the first layer reads back as 1; slot 0 gathers
        // the bare cells.
        for (int x = 0; x < gridWidth; ++x)
            ++cells[std::min<size_t>(row[x] & 0xFFFFFFu, results.size())];
    }
    const double total = static_cast<double>(gridWidth) * gridHeight;
    std::vector<double> shares(results.size());
    for (size_t i = 0; i < shares.size(); ++i)
        shares[i] = static_cast<double>(cells[i + 1]) / total;
    return shares;
}
