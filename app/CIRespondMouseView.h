// The transparent overlay over the three content views: pans with the mouse, zooms around the pointer
// with the wheel and around the view's centre with the zoom keys (Ctrl+=, Ctrl+-, Ctrl+0 to fit,
// Ctrl+Alt+0 for 1:1), fits the picture on request, drags the split view's divider, shows the zoom
// percentage, switches cursors, shows a drop hint while there is no image and accepts one dropped
// image file, which it posts as "performDragOperation" with the file's URL. Main thread only.
#pragma once

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class CIImageView;
class CIPDFView;
class QAction;
class QLabel;

class CIRespondMouseView : public QWidget {
    Q_OBJECT
public:
    explicit CIRespondMouseView(QWidget* parent = nullptr);

    // Outlets: the Original view (owner of the master rectangle), the Preview and Result views and
    // the label that shows the percentage.
    void setOutlets(CIImageView* original, CIImageView* preview, CIPDFView* result, QLabel* zoomRatio);

    // No image yet; accepts drops from now on.
    void initData();

    void imageViewHaveImage(bool haveImage, float width, float height);
    // Fits the image to the view, centred, never enlarged; does nothing without an image. The picture
    // is fitted again at every resize until it is moved or zoomed.
    void zoomFullImage();
    void updateZoomRatio(float zoom);
    // The Result view returns to vector drawing.
    void updatePdfView();

    // Applies one wheel step of delta d around the point p (view coordinates).
    void zoomAroundPoint(double delta, QPointF p);
    // The zoom keys: one step larger or smaller around the view's centre, and one image pixel to one
    // pixel of the view (1:1) keeping the point at the centre in place. Nothing without an image.
    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    // The actions of the zoom keys (in, out, fit, 1:1), shortcuts of the overlay's window, for menus.
    const QList<QAction*>& zoomActions() const { return m_zoomActions; }

    bool haveImage() const { return m_bHaveImage; }
    bool dragAccepted() const { return m_bHighlightForDragAcceptence; }
    // The delayed messages of the wheel: the cursor update and the return to vector drawing.
    QTimer& cursorUpdateTimer() { return m_timerCursorUpdate; }
    QTimer& updatePdfViewTimer() { return m_timerUpdatePdfView; }

public slots:
    void cursorUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void moveBy(QPointF position, bool isVector);
    void giveRectToViews(const QRectF& rect, bool isVector);
    void zoomByAroundCentre(float factor);
    void addZoomAction(const QList<QKeySequence>& keys, void (CIRespondMouseView::*slot)());
    // True when p is on the split view's divider while the Result view shows it.
    bool onDivider(QPointF p) const;

    QPointF m_prePoint;
    QPointF m_currentPoint;
    float m_fImageWidth = 0;
    float m_fImageHeight = 0;
    bool m_bHaveImage = false;
    // The picture was fitted last and has not been moved or zoomed since.
    bool m_bFitted = false;
    bool m_bHighlightForDragAcceptence = false;
    bool m_bDraggingDivider = false;
    QList<QAction*> m_zoomActions;
    CIImageView* m_originalImageView = nullptr;
    CIImageView* m_previewImageView = nullptr;
    CIPDFView* m_resultPDFView = nullptr;
    QLabel* m_zoomRatioTextField = nullptr;
    QTimer m_timerCursorUpdate;
    QTimer m_timerUpdatePdfView;
};

// True when the URLs are exactly one local file whose extension, as written, is an accepted type.
bool isAcceptableDrop(const QList<QUrl>& urls);
