// A view that paints white and then its picture stretched into a movable drawing rectangle, over a
// checkerboard where the picture is transparent. The window has two: the imported image (tab
// "Original") and the preview (tab "Preview"). Main thread only.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class CIImageView : public QWidget {
    Q_OBJECT
public:
    explicit CIImageView(QWidget* parent = nullptr);

    // No picture; the drawing rectangle becomes the current bounds.
    void initData();

    QImage image() const { return m_image; }
    // Keeps the picture, which is current from now on (no out-of-date mark); does not repaint.
    void setImage(const QImage& image);

    // Marks the picture as out of date (after Stop), or clears the mark; repaints.
    void setOutOfDate(bool outOfDate);
    bool isOutOfDate() const { return m_bOutOfDate; }

    // Stores the rectangle and repaints the union of the old and the new one.
    void drawImageInRect(const QRectF& rect);
    QRectF getImageDrawRect() const { return m_imageDrawRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QRectF m_imageDrawRect;
    bool m_bOutOfDate = false;
};

// Repaints the union of two drawing rectangles of a view, widened to whole pixels.
void invalidateRectUnion(QWidget* view, const QRectF& before, const QRectF& after);
