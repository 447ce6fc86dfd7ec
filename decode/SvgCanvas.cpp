#include "SvgCanvas.h"

#include <QPainter>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A length of the root element in points; 0 when absent or relative. One pixel or user unit is one
// point, as in the files the SVG writer produces, so a written SVG comes back at its own size.
double svgLength(QStringView text)
{
    static const struct {
        const char* unit;
        double points;
    } kUnits[] = {
        {"px", 1.0}, {"pt", 1.0}, {"pc", 12.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4},
    };
    text = text.trimmed();
    double factor = 1.0;
    for (const auto& unit : kUnits) {
        if (text.endsWith(QLatin1String(unit.unit))) {
            factor = unit.points;
            text.chop(2);
            break;
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? value * factor : 0.0;
}

} // namespace

QSizeF svgNominalSize(const QByteArray& bytes, const QSvgRenderer& renderer)
{
    const QSizeF viewBox = renderer.viewBoxF().size();
    QXmlStreamReader xml(bytes);
    if (!bytes.startsWith("\x1f\x8b") && xml.readNextStartElement() && xml.name() == QLatin1String("svg")) {
        const double w = svgLength(xml.attributes().value(QLatin1String("width")));
        const double h = svgLength(xml.attributes().value(QLatin1String("height")));
        const bool hasBox = viewBox.width() > 0 && viewBox.height() > 0;
        if (w > 0 && h > 0)
            return QSizeF(w, h);
        if (w > 0 && hasBox)
            return QSizeF(w, w * viewBox.height() / viewBox.width());
        if (h > 0 && hasBox)
            return QSizeF(h * viewBox.width() / viewBox.height(), h);
        if (hasBox)
            return viewBox;
    }
    return QSizeF(renderer.defaultSize());
}

bool renderSvgInTiles(QSvgRenderer& renderer, QImage& image, const DecodeCancel* cancel)
{
    const int width = image.width();
    const int height = image.height();
    const QRectF canvas(0, 0, width, height);
    for (int top = 0; top < height; top += kSvgTileSide) {
        const int rows = std::min(kSvgTileSide, height - top);
        for (int left = 0; left < width; left += kSvgTileSide) {
            if (decodeIsCancelled(cancel))
                return false;
            const int columns = std::min(kSvgTileSide, width - left);
            // A picture over the tile's part of the image's pixels: the painter sees a device of the
            // tile's size, so that it clips every shape to the tile before working out its coverage.
            QImage tile(image.scanLine(top) + size_t(left) * 4, columns, rows, image.bytesPerLine(), image.format());
            QPainter painter(&tile);
            painter.translate(-left, -top);
            renderer.render(&painter, canvas);
        }
    }
    return true;
}
