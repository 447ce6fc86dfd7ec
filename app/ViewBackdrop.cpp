#include "ViewBackdrop.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
// One square of the checkerboard in device-independent pixels: large enough to read as a pattern
// at any zoom, small enough that a small transparent part still shows it.
constexpr int kCheckerSquare = 8;
const QColor kCheckerDark(204, 204, 204);
// The veil over an out-of-date picture: it stays readable, yet plainly pale.
constexpr int kVeilAlpha = 150;
constexpr int kMarkMargin = 6;

const QPixmap& checkerTile()
{
    static const QPixmap tile = [] {
        QPixmap pixmap(2 * kCheckerSquare, 2 * kCheckerSquare);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.fillRect(0, 0, kCheckerSquare, kCheckerSquare, kCheckerDark);
        painter.fillRect(kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerDark);
        return pixmap;
    }();
    return tile;
}
} // namespace

void paintCheckerboard(QPainter& painter, const QRectF& picture, const QRect& bounds)
{
    const QRectF area = picture.intersected(QRectF(bounds));
    if (area.isEmpty())
        return;
    const double side = 2.0 * kCheckerSquare;
    const QPointF into = area.topLeft() - picture.topLeft();
    painter.drawTiledPixmap(area, checkerTile(), QPointF(std::fmod(into.x(), side), std::fmod(into.y(), side)));
}

void paintOutOfDateMark(QPainter& painter, const QRectF& area, const QRect& bounds, const QString& text)
{
    const QRectF veil = area.intersected(QRectF(bounds));
    if (veil.isEmpty())
        return;
    painter.fillRect(veil, QColor(255, 255, 255, kVeilAlpha));
    const QFontMetrics metrics = painter.fontMetrics();
    QRect box = metrics.boundingRect(text).adjusted(-kMarkMargin, -kMarkMargin / 2, kMarkMargin, kMarkMargin / 2);
    box.moveTopLeft(veil.topLeft().toPoint() + QPoint(kMarkMargin, kMarkMargin));
    painter.fillRect(box, QColor(60, 60, 60));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

bool hasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // The decoders' own format is read in place: converting a large picture first would double its cost.
    if (image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBA8888_Premultiplied) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (line[4 * x + 3] < 255)
                    return true;
        }
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}
