#include "SvgDashWork.h"

#include "SvgCanvas.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The device's resolution: one pixel a point, as the canvas's size counts them (SvgCanvas.h).
constexpr int kPointsPerInch = 72;
constexpr double kMillimetresPerPoint = 25.4 / kPointsPerInch;
// A stroke no wider than a device pixel, without shear, is dashed pixel by pixel along the part of
// the line within the tile, at no cost per dash.
constexpr double kHairlineWidth = 1.0;
// Far above any limit, and exact in a double.
constexpr double kCountCeiling = double(int64_t(1) << 62);

// A paint engine that draws nothing and counts the dashes of every dashed stroke it is given.
class DashCounter : public QPaintEngine {
public:
    explicit DashCounter(QSize canvas) : QPaintEngine(QPaintEngine::AllFeatures), m_canvas(canvas) {}

    int64_t dashes() const { return m_dashes; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

    void drawPath(const QPainterPath& path) override { countStroke(path); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        countStroke(path);
    }

private:
    // The tiles that the rectangle reaches, within the canvas.
    int64_t tilesReached(const QRectF& bounds) const
    {
        const auto tileIndex = [](double at, int side) {
            return int64_t(std::floor(std::clamp(at, 0.0, double(side - 1)) / kSvgTileSide));
        };
        if (bounds.right() < 0 || bounds.bottom() < 0 || bounds.left() >= m_canvas.width()
            || bounds.top() >= m_canvas.height())
            return 0;
        const int64_t columns
            = tileIndex(bounds.right(), m_canvas.width()) - tileIndex(bounds.left(), m_canvas.width());
        const int64_t rows = tileIndex(bounds.bottom(), m_canvas.height()) - tileIndex(bounds.top(), m_canvas.height());
        return (columns + 1) * (rows + 1);
    }

    // The dashes of each straight piece of the path times the tiles the piece reaches, each dash
    // weighted by the tiles its own length on the device spans.
    void countStroke(const QPainterPath& path)
    {
        const QPen& pen = state->pen();
        if (pen.style() <= Qt::SolidLine || pen.isCosmetic())
            return;
        double pattern = 0;
        for (const qreal dash : pen.dashPattern())
            pattern += std::max(dash, qreal(0));
        pattern *= pen.widthF();
        const QTransform& matrix = state->transform();
        const double scale = std::max(std::hypot(matrix.m11(), matrix.m12()), std::hypot(matrix.m21(), matrix.m22()));
        const double reach = pen.widthF() * scale;
        const bool sheared = matrix.m12() != 0 || matrix.m21() != 0;
        if (!(pattern > 0) || (reach <= kHairlineWidth && !sheared))
            return;
        const double weight = 1 + std::floor(pattern * scale / kSvgTileSide);
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            for (qsizetype i = 1; i < polygon.size(); ++i) {
                const double patterns = std::ceil(QLineF(polygon[i - 1], polygon[i]).length() / pattern);
                const QRectF bounds = QRectF(matrix.map(polygon[i - 1]), matrix.map(polygon[i])).normalized();
                const double tiles = double(tilesReached(bounds.adjusted(-reach, -reach, reach, reach)));
                m_dashes = int64_t(std::min(double(m_dashes) + patterns * weight * tiles, kCountCeiling));
            }
        }
    }

    QSize m_canvas;
    int64_t m_dashes = 0;
};

// A paint device of the canvas's size whose engine is the counter.
class DashCountDevice : public QPaintDevice {
public:
    explicit DashCountDevice(QSize canvas) : m_size(canvas), m_counter(canvas) {}

    QPaintEngine* paintEngine() const override { return const_cast<DashCounter*>(&m_counter); }
    int64_t dashes() const { return m_counter.dashes(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmWidthMM:
            return int(m_size.width() * kMillimetresPerPoint);
        case PdmHeightMM:
            return int(m_size.height() * kMillimetresPerPoint);
        default:
            return kPointsPerInch;
        }
    }

private:
    QSize m_size;
    DashCounter m_counter;
};

} // namespace

int64_t svgDashesDrawn(QSvgRenderer& renderer, QSize canvas)
{
    DashCountDevice device(canvas);
    {
        QPainter painter(&device);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(canvas)));
    }
    return device.dashes();
}
