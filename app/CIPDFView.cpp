/*
 * Shows a traced result that a renderer draws in the background, without waiting for it. Each
 * result gets a new generation number; the renderer answers with a page size, a drawn tile and
 * measured shares, and an answer for another generation is dropped. These answers, and changes of
 * place, scale or style, lead to requestDrawing, which notes the drawing as complete, leaves a
 * matching request under way, or asks for a new tile. Painting uses only what has already arrived,
 * scaled to the present rectangle.
 */
#include "CIPDFView.h"

#include "CIImageView.h"
#include "InfoPlist.h"
#include "ViewBackdrop.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The split view's divider: its line width and the colour that shows on light and dark pictures.
constexpr double kDividerWidth = 2.0;
const QColor kDividerColour(0, 110, 255);
} // namespace

CIPDFView::CIPDFView(QWidget* parent) : QWidget(parent)
{
    connect(&m_renderer, &ResultRenderer::documentShown, this, &CIPDFView::adoptDocument);
    connect(&m_renderer, &ResultRenderer::pageRendered, this, &CIPDFView::adoptPageTile);
    connect(&m_renderer, &ResultRenderer::sharesMeasured, this, &CIPDFView::adoptShares);
}

void CIPDFView::adoptShares(quint64 generation, const QList<double>& shares)
{
    if (generation != m_generation)
        return;
    m_sharesGeneration = generation;
    m_shares.assign(shares.begin(), shares.end());
    m_bSharesPending = false;
    // The tile may have come before the shares. Asking again finds it fitting, and noteDrawn can
    // now complete the generation that the pending flag held back.
    requestDrawing();
}

CIPDFView::~CIPDFView() = default;

void CIPDFView::initData()
{
    m_pdfDrawRect = QRectF(rect());
    clearResults();
    m_image = QImage();
    m_bVector = true;
}

quint64 CIPDFView::showResults(std::shared_ptr<const std::vector<TraceResult>> results, int32_t width, int32_t height,
                               const OutputSettings& settings, std::shared_ptr<const std::vector<TraceResult>> measured)
{
    m_results = results;
    m_measured = measured;
    // Without measured results or with an empty size the flag stays off; otherwise noteDrawn would
    // hold the result back for shares nobody asked for.
    m_bSharesPending = measured && width > 0 && height > 0;
    m_resultSize = QSize(width, height);
    m_settings = settings;
    m_bStopped = false;
    // The members are filled before this call because it moves the arguments away. The page size
    // and tile are left alone, which is what keeps the previous drawing on show.
    m_renderer.showResults(++m_generation, std::move(results), width, height, settings, std::move(measured));
    update();
    return m_generation;
}

quint64 CIPDFView::clearResults()
{
    m_results.reset();
    m_measured.reset();
    m_bSharesPending = false;
    m_bStopped = false;
    m_bOutOfDate = false;
    m_renderer.showResults(++m_generation, nullptr, 0, 0);
    m_pageSize = QSizeF();
    m_pageTile = QImage();
    m_pageTileGeneration = 0;
    m_drawnResults.reset();
    // Counting the empty state as drawn keeps the view from being marked out of date and gives
    // stopDrawing nothing to stop. No resultDrawn is emitted for it.
    m_drawnGeneration = m_generation;
    update();
    return m_generation;
}

// A drawing is under way while the drawn generation lags behind, say 4 drawn and 5 given. That gap
// stays after stopping, so isOutOfDate remains true without setting its flag.
bool CIPDFView::stopDrawing()
{
    if (m_drawnGeneration == m_generation)
        return false;
    m_renderer.stop();
    m_bStopped = true;
    update();
    return true;
}

void CIPDFView::resumeDrawing()
{
    // Runs the kept inputs through showResults again, so shares that were wanted are measured anew
    // and late answers to the stopped generation no longer match.
    if (m_bStopped)
        showResults(m_results, m_resultSize.width(), m_resultSize.height(), m_settings, m_measured);
}

void CIPDFView::setOutOfDate(bool outOfDate)
{
    m_bOutOfDate = outOfDate;
    update();
}

void CIPDFView::setViewStyle(ResultViewStyle style)
{
    m_viewStyle = style;
    // Result and Split use the same filled tile, so switching between them needs no new drawing;
    // switching to outlines does, and the old tile stays up until it arrives.
    requestDrawing();
    update();
}

void CIPDFView::setSplitPosition(double share)
{
    m_splitPosition = std::clamp(share, 0.0, 1.0);
    update();
}

void CIPDFView::adoptDocument(quint64 generation, QSizeF pageSize)
{
    // A result given before the newest one arrives late; showing it would put an old result up.
    if (generation != m_generation || m_bStopped)
        return;
    m_pageSize = pageSize;
    // A request made since showResults was still worked out from the previous page size.
    // Forgetting it makes requestDrawing ask again with the new one.
    m_requestedGeneration = 0;
    // Goes out before requestDrawing, which can emit resultDrawn at once when no part of the page
    // is in sight.
    emit documentShown(generation, pageSize);
    requestDrawing();
    update();
}

void CIPDFView::adoptPageTile(quint64 generation, QSize scaledSize, QRect clip, int style, const QImage& picture)
{
    if (generation != m_generation || m_bStopped || picture.isNull())
        return;
    m_pageTile = picture;
    m_pageTileGeneration = generation;
    m_pageTileScaledSize = scaledSize;
    m_pageTileClip = clip;
    m_pageTileStyle = ResultStyle(style);
    // The view may have moved or zoomed while the tile was drawn. This either accepts the tile as
    // complete or asks for the part needed now; meanwhile the tile is shown scaled.
    requestDrawing();
    update();
}

void CIPDFView::drawPDFInRect(const QRectF& rect, bool isVector)
{
    const QRectF before = m_pdfDrawRect;
    m_pdfDrawRect = rect;
    m_bVector = isVector;
    // While panning the flag is false and no tile is asked for; paintResult moves and scales the
    // last one instead.
    if (isVector)
        requestDrawing();
    if (m_viewStyle == ResultViewStyle::Result)
        invalidateRectUnion(this, before, rect);
    else
        update();
}

void CIPDFView::updatePdfView()
{
    m_bVector = true;
    requestDrawing();
    update();
}

void CIPDFView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A larger view can uncover parts of the page that the tile does not hold.
    requestDrawing();
}

QTransform CIPDFView::pdfPageTransform(const QRectF& drawRect, QSizeF pageSize)
{
    // The width alone sets the scale, for both directions. A 400 wide rectangle at (50, 20) and an
    // 800 wide page give 0.5, so result pixel (100, 200) lands on (100, 120).
    const double s = drawRect.width() / pageSize.width();
    return QTransform(s, 0, 0, s, drawRect.x(), drawRect.y());
}

ResultStyle CIPDFView::drawingStyle() const
{
    return m_viewStyle == ResultViewStyle::Outlines || m_viewStyle == ResultViewStyle::OutlinesOverPicture
        ? ResultStyle::Outlines
        : ResultStyle::Filled;
}

// The scaled size is the whole page at the present zoom, and the clip is the visible part in that
// scaled page's pixels. A 1000 × 800 page in a 2000 wide rectangle at (-300, -100) scales to 2000
// × 1600; a 600 × 400 view then needs the clip 600 × 400 at (300, 100).
bool CIPDFView::neededPart(QSize& scaledSize, QRect& clip) const
{
    const QSizeF page = m_pageSize;
    if (m_pdfDrawRect.isEmpty() || !(page.width() > 0) || !(page.height() > 0))
        return false;
    const QRectF pageInView = pdfPageTransform(m_pdfDrawRect, page).mapRect(QRectF(QPointF(0, 0), page));
    const double scaledWidth = std::round(pageInView.width());
    const double scaledHeight = std::round(pageInView.height());
    // Keeps the conversions to int below within range at extreme zooms.
    if (scaledWidth < 1 || scaledHeight < 1 || scaledWidth > INT_MAX / 2 || scaledHeight > INT_MAX / 2)
        return false;
    // The whole visible part is asked for, so that later partial repaints reuse it; a deep zoom costs
    // no more memory than the view itself.
    const QRectF visible = pageInView.intersected(QRectF(rect()));
    if (visible.isEmpty())
        return false;
    clip = visible.translated(-pageInView.topLeft()).toAlignedRect();
    scaledSize = QSize(int(scaledWidth), int(scaledHeight));
    return true;
}

void CIPDFView::requestDrawing()
{
    if (m_bStopped || !m_bVector || m_pageSize.isEmpty())
        return;
    QSize scaledSize;
    QRect clip;
    if (!neededPart(scaledSize, clip)) {
        // Nothing of the result is in sight: there is nothing left to draw.
        noteDrawn();
        return;
    }
    const ResultStyle style = drawingStyle();
    // The tile may be larger than needed: a page drawn whole and then moved half out of the view
    // still contains the new clip, so nothing is drawn again.
    const bool tileFits = !m_pageTile.isNull() && m_pageTileGeneration == m_generation
        && m_pageTileScaledSize == scaledSize && m_pageTileStyle == style && m_pageTileClip.contains(clip);
    if (tileFits) {
        noteDrawn();
        return;
    }
    // The same test against the last request, so repeated calls while the worker is busy do not
    // queue the same drawing twice.
    if (m_requestedGeneration == m_generation && m_requestedScaledSize == scaledSize && m_requestedStyle == style
        && m_requestedClip.contains(clip))
        return;
    m_requestedGeneration = m_generation;
    m_requestedScaledSize = scaledSize;
    m_requestedClip = clip;
    m_requestedStyle = style;
    m_renderer.renderPage(m_generation, scaledSize, clip, style);
}

void CIPDFView::noteDrawn()
{
    // Completes a generation once; later tiles for another zoom of the same result end here and
    // emit nothing.
    if (m_drawnGeneration == m_generation || m_bSharesPending)
        return;
    // The state is brought up to date before the signal, so that receivers asking isOutOfDate or
    // drawnResults see the finished drawing.
    m_drawnGeneration = m_generation;
    m_drawnResults = m_results;
    m_bOutOfDate = false;
    update();
    emit resultDrawn(m_generation);
}

bool CIPDFView::pictureHasTransparency()
{
    const QImage picture = m_pictureView ? m_pictureView->image() : QImage();
    // Examines the pixels only when the picture changes, not on every repaint. A null image has
    // key 0, the stored key's initial value, so before any picture the answer is false without a
    // look.
    if (picture.cacheKey() != m_transparencyKey) {
        m_transparencyKey = picture.cacheKey();
        m_bPictureTransparent = hasTransparency(picture);
    }
    return m_bPictureTransparent;
}

void CIPDFView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const double divider = dividerX();
    // The picture is clipped to the left of the divider, and the second clip then holds for
    // everything up to the divider itself. At width 800 and position 0.25 the picture gets 0 to
    // 200 and the result 200 to 800.
    if (m_viewStyle == ResultViewStyle::Split) {
        painter.save();
        painter.setClipRect(QRectF(0, 0, divider, height()));
        paintPicture(painter);
        painter.restore();
        painter.setClipRect(QRectF(divider, 0, width() - divider, height()));
    }
    if (m_viewStyle == ResultViewStyle::OutlinesOverPicture)
        paintPicture(painter);
    else if (m_viewStyle != ResultViewStyle::Outlines && pictureHasTransparency())
        paintCheckerboard(painter, m_pdfDrawRect, rect());
    paintResult(painter);
    if (isOutOfDate() && !m_pageSize.isEmpty())
        paintOutOfDateMark(painter, m_pdfDrawRect, rect(), infoPlist("Out of date"));
    // The divider line lies across the clip's edge, from 199 to 201 in that case, and would lose
    // its left half.
    painter.setClipping(false);
    if (m_viewStyle == ResultViewStyle::Split)
        paintDivider(painter);
}

void CIPDFView::paintPicture(QPainter& painter)
{
    const QImage picture = m_pictureView ? m_pictureView->image() : QImage();
    if (picture.isNull() || m_pdfDrawRect.isEmpty())
        return;
    if (picture.hasAlphaChannel())
        paintCheckerboard(painter, m_pdfDrawRect, rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_pdfDrawRect, picture);
}

void CIPDFView::paintDivider(QPainter& painter)
{
    painter.fillRect(QRectF(dividerX() - kDividerWidth / 2, 0, kDividerWidth, height()), kDividerColour);
}

// The last drawing, scaled to the current place when it was drawn for another; before any drawing,
// while the user pans, the raster image stands in.
void CIPDFView::paintResult(QPainter& painter)
{
    const QSizeF page = m_pageSize;
    if (m_pageTile.isNull() || m_pdfDrawRect.isEmpty() || page.isEmpty() || m_pageTileScaledSize.width() < 1) {
        if (!m_bVector && !m_image.isNull() && !m_pdfDrawRect.isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_pdfDrawRect, m_image);
        }
        return;
    }
    const QRectF pageInView = pdfPageTransform(m_pdfDrawRect, page).mapRect(QRectF(QPointF(0, 0), page));
    // Rounded as in neededPart, so at an unchanged zoom the factor is exactly 1 and the tile is
    // drawn without smoothing. A tile made for a 1000 wide page and shown at 1500 gives 1.5: its
    // clip corner (200, 100) moves to (300, 150) from the page's corner.
    const double f = std::round(pageInView.width()) / m_pageTileScaledSize.width();
    const QRectF target(pageInView.topLeft() + QPointF(m_pageTileClip.topLeft()) * f, QSizeF(m_pageTile.size()) * f);
    if (f != 1.0)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_pageTile);
}
