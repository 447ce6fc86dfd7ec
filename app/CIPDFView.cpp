#include "CIPDFView.h"

#include "CIImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>

#include <climits>
#include <cmath>

CIPDFView::CIPDFView(QWidget* parent) : QWidget(parent) {}

CIPDFView::~CIPDFView() = default;

void CIPDFView::initData()
{
    m_pdfDrawRect = QRectF(rect());
    setPDFDocRef(nullptr);
    m_image = QImage();
    m_bVector = true;
}

void CIPDFView::setPDFDocRef(std::unique_ptr<QPdfDocument> document)
{
    m_pdfDocRef = std::move(document);
    m_pageTile = QImage();
}

void CIPDFView::drawPDFInRect(const QRectF& rect, bool isVector)
{
    const QRectF before = m_pdfDrawRect;
    m_pdfDrawRect = rect;
    m_bVector = isVector;
    invalidateRectUnion(this, before, rect);
}

void CIPDFView::updatePdfView()
{
    m_bVector = true;
    update();
}

QTransform CIPDFView::pdfPageTransform(const QRectF& drawRect, QSizeF pageSize)
{
    const double s = drawRect.width() / pageSize.width();
    return QTransform(s, 0, 0, s, drawRect.x(), drawRect.y());
}

void CIPDFView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (m_bVector) {
        paintPage(painter, event->rect());
    } else if (!m_image.isNull() && !m_pdfDrawRect.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_pdfDrawRect, m_image);
    }
}

// Renders only the part of the page that is visible, at the current scale, so that a deep zoom costs
// no more memory than the view itself.
void CIPDFView::paintPage(QPainter& painter, const QRect& dirty)
{
    if (!m_pdfDocRef || m_pdfDocRef->pageCount() < 1 || m_pdfDrawRect.isEmpty())
        return;
    const QSizeF page = m_pdfDocRef->pagePointSize(0);
    if (!(page.width() > 0) || !(page.height() > 0))
        return;
    const QTransform toView = pdfPageTransform(m_pdfDrawRect, page);
    const QRectF pageInView = toView.mapRect(QRectF(QPointF(0, 0), page));
    const double scaledWidth = std::round(pageInView.width());
    const double scaledHeight = std::round(pageInView.height());
    if (scaledWidth < 1 || scaledHeight < 1 || scaledWidth > INT_MAX / 2 || scaledHeight > INT_MAX / 2)
        return;
    const QRectF visible = pageInView.intersected(QRectF(dirty));
    if (visible.isEmpty())
        return;
    const QRect clip = visible.translated(-pageInView.topLeft()).toAlignedRect();
    const QSize scaledSize{int(scaledWidth), int(scaledHeight)};
    if (m_pageTile.isNull() || m_pageTileScaledSize != scaledSize || !m_pageTileClip.contains(clip)) {
        QPdfDocumentRenderOptions options;
        options.setScaledSize(scaledSize);
        options.setScaledClipRect(clip);
        m_pageTile = m_pdfDocRef->render(0, clip.size(), options);
        m_pageTileScaledSize = scaledSize;
        m_pageTileClip = clip;
    }
    painter.drawImage(pageInView.topLeft() + QPointF(m_pageTileClip.topLeft()), m_pageTile);
}
