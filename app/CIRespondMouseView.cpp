/*
 * Turns mouse, wheel, key and drop input into one drawing rectangle shared by three views. The
 * rectangle is not stored here: each step reads it from the original view, moves or scales it and
 * hands it to all three, so setOutlets must come before any of this. Drag and wheel steps hand it
 * over as non-vector, which lets the result view reuse its last drawing; releasing the button, a
 * zoom key or a second without wheel movement brings vector drawing back. A separate flag
 * remembers whether the picture is fitted to the view.
 */
#include "CIRespondMouseView.h"

#include "CGContextAPI.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "NotificationCenter.h"
#include "ZoomGeometry.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {
constexpr int kWheelRestMs = 1000;
// One press of a zoom key: a quarter larger or smaller, so that a few presses cross from the fitted
// picture to its pixels.
constexpr float kKeyZoomFactor = 1.25f;
// How far from the split view's divider a press still takes hold of it, in pixels.
constexpr double kDividerGrab = 6.0;

QCursor zoomCursor(bool zoomIn)
{
    return QCursor(QPixmap(zoomIn ? QStringLiteral(":/cursor_zoomin.png") : QStringLiteral(":/cursor_zoomout.png")), 13,
                   13);
}
} // namespace

CIRespondMouseView::CIRespondMouseView(QWidget* parent) : QWidget(parent)
{
    m_timerCursorUpdate.setSingleShot(true);
    m_timerCursorUpdate.setInterval(kWheelRestMs);
    connect(&m_timerCursorUpdate, &QTimer::timeout, this, &CIRespondMouseView::cursorUpdate);
    m_timerUpdatePdfView.setSingleShot(true);
    m_timerUpdatePdfView.setInterval(kWheelRestMs);
    connect(&m_timerUpdatePdfView, &QTimer::timeout, this, &CIRespondMouseView::updatePdfView);
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
                  &CIRespondMouseView::zoomIn);
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &CIRespondMouseView::zoomOut);
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_0)}, &CIRespondMouseView::zoomFullImage);
    addZoomAction({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)}, &CIRespondMouseView::zoomActualSize);
}

void CIRespondMouseView::addZoomAction(const QList<QKeySequence>& keys, void (CIRespondMouseView::*slot)())
{
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    // Lets the keys work while another widget of the same window has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    m_zoomActions.append(action);
}

// The label may be null, as updateZoomRatio tests it. The three views are used without a test in
// giveRectToViews, so they must be set before the first zoom or drag.
void CIRespondMouseView::setOutlets(CIImageView* original, CIImageView* preview, CIPDFView* result, QLabel* zoomRatio)
{
    m_originalImageView = original;
    m_previewImageView = preview;
    m_resultPDFView = result;
    m_zoomRatioTextField = zoomRatio;
    if (result)
        result->setPictureView(original);
}

void CIRespondMouseView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A fitted picture stays fitted when the window changes size; a zoomed or moved one stays put.
    if (m_bFitted)
        zoomFullImage();
}

void CIRespondMouseView::initData()
{
    m_fImageWidth = 0;
    m_fImageHeight = 0;
    m_bHaveImage = false;
    setAcceptDrops(true);
    setCursor(Qt::OpenHandCursor);
}

void CIRespondMouseView::imageViewHaveImage(bool haveImage, float width, float height)
{
    m_bHaveImage = haveImage;
    m_fImageWidth = width;
    m_fImageHeight = height;
    update();
}

void CIRespondMouseView::giveRectToViews(const QRectF& rect, bool isVector)
{
    m_originalImageView->drawImageInRect(rect);
    m_previewImageView->drawImageInRect(rect);
    m_resultPDFView->drawPDFInRect(rect, isVector);
}

void CIRespondMouseView::zoomFullImage()
{
    if (!m_bHaveImage)
        return;
    m_bFitted = true;
    const QRectF rect = fitImageRect(m_fImageWidth, m_fImageHeight, QSizeF(size()));
    giveRectToViews(rect, true);
    // The ratio is shown width to image width: a 2000 pixel wide image fitted to 500 gives 0.25.
    updateZoomRatio(float(rect.width()) / m_fImageWidth);
}

void CIRespondMouseView::zoomByAroundCentre(float factor)
{
    if (!m_bHaveImage || m_fImageWidth <= 0)
        return;
    m_bFitted = false;
    const QRectF rect
        = zoomRectAroundPoint(m_originalImageView->getImageDrawRect(), QRectF(this->rect()).center(), factor);
    // A key press is a single step, so the result is asked for sharp at once, without the wheel's
    // waiting time.
    giveRectToViews(rect, true);
    updateZoomRatio(float(rect.width() / double(m_fImageWidth)));
}

void CIRespondMouseView::zoomIn()
{
    zoomByAroundCentre(kKeyZoomFactor);
}

void CIRespondMouseView::zoomOut()
{
    // The reciprocal, 0.8, so that one press out cancels the factor of one press in.
    zoomByAroundCentre(1.0f / kKeyZoomFactor);
}

void CIRespondMouseView::zoomActualSize()
{
    const double shown = m_originalImageView->getImageDrawRect().width();
    // Written as a negated comparison so that a width of zero or NaN is turned away before the
    // division.
    if (!m_bHaveImage || !(shown > 0))
        return;
    // The factor leads from the present width to the image's own: 2000 pixels shown 500 wide need
    // 4.
    zoomByAroundCentre(float(m_fImageWidth / shown));
}

void CIRespondMouseView::updateZoomRatio(float zoom)
{
    if (m_bHaveImage && m_zoomRatioTextField)
        m_zoomRatioTextField->setText(zoomRatioText(zoom));
}

void CIRespondMouseView::updatePdfView()
{
    m_resultPDFView->updatePdfView();
}

void CIRespondMouseView::cursorUpdate()
{
    setCursor(Qt::OpenHandCursor);
}

void CIRespondMouseView::paintEvent(QPaintEvent*)
{
    if (m_bHaveImage)
        return;
    const QImage hint(QStringLiteral(":/drag-import.png"));
    QPainter painter(this);
    painter.drawImage(QPointF((width() - hint.width()) * 0.5, (height() - hint.height()) * 0.5), hint);
}

void CIRespondMouseView::enterEvent(QEnterEvent*)
{
    cursorUpdate();
}

void CIRespondMouseView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The starting point from which moveBy measures the first step of a drag.
    m_currentPoint = event->position();
    m_bDraggingDivider = onDivider(event->position());
    setCursor(m_bDraggingDivider ? Qt::SplitHCursor : Qt::ClosedHandCursor);
}

bool CIRespondMouseView::onDivider(QPointF p) const
{
    // The point is in this view's coordinates and the divider in the result view's, so both must
    // share the same left edge and width for the grab to match. Setting the split position from
    // this view's width relies on that too.
    return m_resultPDFView && m_resultPDFView->isVisible() && m_resultPDFView->viewStyle() == ResultViewStyle::Split
        && std::abs(p.x() - m_resultPDFView->dividerX()) <= kDividerGrab;
}

void CIRespondMouseView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held buttons are tested here, unlike in press
    // and release.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_bDraggingDivider && width() > 0)
        m_resultPDFView->setSplitPosition(event->position().x() / width());
    else
        moveBy(event->position(), false);
}

void CIRespondMouseView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::OpenHandCursor);
    // Reads the flag and clears it in one step. Going on to moveBy would shift the picture by the
    // whole drag, because the stored point is still the one of the press.
    if (std::exchange(m_bDraggingDivider, false))
        return;
    // Covers the last bit of the way and switches to vector drawing, so the result is drawn sharp
    // where the pan ended.
    moveBy(event->position(), true);
}

// Shifts by the step since the last event, not since the press: from (100, 100) to (110, 105)
// moves the picture by (10, 5). Each call therefore has to store the new point.
void CIRespondMouseView::moveBy(QPointF position, bool isVector)
{
    m_bFitted = false;
    m_prePoint = m_currentPoint;
    m_currentPoint = position;
    const QRectF rect = m_originalImageView->getImageDrawRect().translated(m_currentPoint - m_prePoint);
    giveRectToViews(rect, isVector);
}

void CIRespondMouseView::wheelEvent(QWheelEvent* event)
{
    const double delta = wheelDeltaFromAngle(event->angleDelta().y());
    zoomAroundPoint(delta, event->position());
    event->accept();
}

void CIRespondMouseView::zoomAroundPoint(double delta, QPointF p)
{
    m_bFitted = false;
    setCursor(zoomCursor(delta > 0));
    const float s = wheelZoomFactor(delta);
    const QRectF rect = zoomRectAroundPoint(m_originalImageView->getImageDrawRect(), p, s);
    giveRectToViews(rect, false);
    if (m_fImageWidth > 0)
        updateZoomRatio(float(rect.width() / double(m_fImageWidth)));
    // Starting a running timer begins its second again, so a series of wheel steps ends in one
    // cursor reset and one vector drawing, a second after the last step.
    m_timerCursorUpdate.start();
    m_timerUpdatePdfView.start();
}

// Takes exactly one local file with a listed suffix. Only the part after the last dot counts, and
// its case must match an entry of the list.
bool isAcceptableDrop(const QList<QUrl>& urls)
{
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QString suffix = QFileInfo(urls.first().toLocalFile()).suffix();
    return !suffix.isEmpty() && acceptedImageSuffixes().contains(suffix, Qt::CaseSensitive);
}

void CIRespondMouseView::dragEnterEvent(QDragEnterEvent* event)
{
    // The decision is made once, when the drag enters, and dropEvent relies on it. The test for
    // URLs runs first, so other data is refused without looking at a list.
    m_bHighlightForDragAcceptence = event->mimeData()->hasUrls() && isAcceptableDrop(event->mimeData()->urls());
    if (m_bHighlightForDragAcceptence) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CIRespondMouseView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_bHighlightForDragAcceptence = false;
}

void CIRespondMouseView::dropEvent(QDropEvent* event)
{
    if (m_bHighlightForDragAcceptence) {
        // The flag is set only after exactly one URL was found on entering, so there is a first
        // one to take.
        const QUrl url = event->mimeData()->urls().first();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Cleared before posting, so the drag is already settled here whatever the receivers go on
        // to do.
        m_bHighlightForDragAcceptence = false;
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("performDragOperation"), url);
        return;
    }
    m_bHighlightForDragAcceptence = false;
    event->ignore();
}
