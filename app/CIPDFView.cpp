#include "CIPDFView.h"

#include "CIImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>

#include <climits>
#include <cmath>

CIPDFView::CIPDFView(QWidget* parent) : QWidget(parent)
{
    connect(&m_renderer, &ResultRenderer::documentShown, this, &CIPDFView::adoptDocument);
    connect(&m_renderer, &ResultRenderer::pageRendered, this, &CIPDFView::adoptPageTile);
}

CIPDFView::~CIPDFView() = default;

void CIPDFView::initData()
{
    m_pdfDrawRect = QRectF(rect());
    setPDFDocRef(nullptr);
    m_image = QImage();
    m_bVector = true;
}

quint64 CIPDFView::setPDFDocRef(std::unique_ptr<QPdfDocument> document)
{
    m_renderer.showDocument(++m_generation, std::move(document));
    m_pageSize = QSizeF();
    m_pageTile = QImage();
    return m_generation;
}

quint64 CIPDFView::showResults(std::shared_ptr<const std::vector<TraceResult>> results, int32_t width, int32_t height,
                               const OutputSettings& settings)
{
    m_renderer.showResults(++m_generation, std::move(results), width, height, settings);
    m_pageSize = QSizeF();
    m_pageTile = QImage();
    return m_generation;
}

void CIPDFView::adoptDocument(quint64 generation, QSizeF pageSize)
{
    // A document given before the newest one arrives late; showing it would put an old result up.
    if (generation != m_generation)
        return;
    m_pageSize = pageSize;
    m_pageTile = QImage();
    m_requestedScaledSize = QSize();
    m_requestedClip = QRect();
    update();
    emit documentShown(generation, pageSize);
}

void CIPDFView::adoptPageTile(quint64 generation, QSize scaledSize, QRect clip, const QImage& picture)
{
    if (generation != m_generation || picture.isNull())
        return;
    m_pageTile = picture;
    m_pageTileScaledSize = scaledSize;
    m_pageTileClip = clip;
    update();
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

// Draws only the part of the page that is visible, at the current scale, so that a deep zoom costs
// no more memory than the view itself. The worker draws it; until then the last part stands in.
void CIPDFView::paintPage(QPainter& painter, const QRect& dirty)
{
    const QSizeF page = m_pageSize;
    if (m_pdfDrawRect.isEmpty() || !(page.width() > 0) || !(page.height() > 0))
        return;
    const QTransform toView = pdfPageTransform(m_pdfDrawRect, page);
    const QRectF pageInView = toView.mapRect(QRectF(QPointF(0, 0), page));
    const double scaledWidth = std::round(pageInView.width());
    const double scaledHeight = std::round(pageInView.height());
    if (scaledWidth < 1 || scaledHeight < 1 || scaledWidth > INT_MAX / 2 || scaledHeight > INT_MAX / 2)
        return;
    if (pageInView.intersected(QRectF(dirty)).isEmpty())
        return;
    // The whole visible part is asked for, so that later partial repaints reuse it.
    const QRectF visible = pageInView.intersected(QRectF(rect()));
    if (visible.isEmpty())
        return;
    const QRect clip = visible.translated(-pageInView.topLeft()).toAlignedRect();
    const QSize scaledSize{int(scaledWidth), int(scaledHeight)};
    const bool tileFits = !m_pageTile.isNull() && m_pageTileScaledSize == scaledSize && m_pageTileClip.contains(clip);
    if (!tileFits && (m_requestedScaledSize != scaledSize || !m_requestedClip.contains(clip))) {
        m_requestedScaledSize = scaledSize;
        m_requestedClip = clip;
        m_renderer.renderPage(m_generation, scaledSize, clip);
    }
    if (m_pageTile.isNull() || m_pageTileScaledSize.width() < 1)
        return;
    const double f = double(scaledSize.width()) / m_pageTileScaledSize.width();
    const QRectF target(pageInView.topLeft() + QPointF(m_pageTileClip.topLeft()) * f, QSizeF(m_pageTile.size()) * f);
    if (!tileFits)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_pageTile);
}
