/*
 * Paints one picture into a rectangle that its owner moves about, repainting just the area a move
 * touches. The picture, the rectangle and the out-of-date flag are stored separately, and
 * paintEvent combines them on the next repaint.
 */
#include "CIImageView.h"

#include "InfoPlist.h"
#include "ViewBackdrop.h"

#include <QPaintEvent>
#include <QPainter>

CIImageView::CIImageView(QWidget* parent) : QWidget(parent) {}

void CIImageView::initData()
{
    m_image = QImage();
    m_imageDrawRect = QRectF(rect());
}

void CIImageView::setImage(const QImage& image)
{
    m_image = image;
    m_bOutOfDate = false;
}

void CIImageView::setOutOfDate(bool outOfDate)
{
    m_bOutOfDate = outOfDate;
    update();
}

void CIImageView::drawImageInRect(const QRectF& rect)
{
    const QRectF before = m_imageDrawRect;
    m_imageDrawRect = rect;
    invalidateRectUnion(this, before, rect);
}

void CIImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (m_image.isNull() || m_imageDrawRect.isEmpty())
        return;
    // This asks about the image format, so an opaque picture with an alpha channel gets a
    // checkerboard too, hidden under its pixels.
    if (m_image.hasAlphaChannel())
        paintCheckerboard(painter, m_imageDrawRect, rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_imageDrawRect, m_image);
    if (m_bOutOfDate)
        paintOutOfDateMark(painter, m_imageDrawRect, rect(), infoPlist("Out of date"));
}

void invalidateRectUnion(QWidget* view, const QRectF& before, const QRectF& after)
{
    // A rectangle of zero size still marks a place to repaint when the picture moves away from it.
    QRectF joined = before.normalized();
    const QRectF next = after.normalized();
    if (joined.isNull())
        joined = next;
    else if (!next.isNull())
        joined = joined.united(next);
    // Rounds outwards so that partly covered pixels are repainted: a span from 10.4 to 20.2
    // becomes 10 to 21. Parts outside the view are cut off.
    const QRect area = joined.toAlignedRect().intersected(view->rect());
    if (!area.isEmpty())
        view->update(area);
}
