// The Result tab's view: white, then page 1 of its PDF document scaled into a movable drawing
// rectangle (vector mode), or its raster image there while the user pans or zooms. Main thread only.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <memory>

class QPdfDocument;

class CIPDFView : public QWidget {
    Q_OBJECT
public:
    explicit CIPDFView(QWidget* parent = nullptr);
    ~CIPDFView() override;

    // The drawing rectangle becomes the current bounds; no document, no image, vector mode.
    void initData();

    // Takes ownership of the document (or none), releasing the one held so far; does not repaint.
    void setPDFDocRef(std::unique_ptr<QPdfDocument> document);
    QPdfDocument* pdfDocRef() const { return m_pdfDocRef.get(); }

    // Stores the rectangle and the vector flag and repaints the union of the old and new rectangle.
    void drawPDFInRect(const QRectF& rect, bool isVector);
    // Returns to vector drawing and repaints the whole view.
    void updatePdfView();

    QImage image() const { return m_image; }
    // Keeps the raster image; does not repaint.
    void setImage(const QImage& image) { m_image = image; }

    QRectF pdfDrawRect() const { return m_pdfDrawRect; }
    bool isVector() const { return m_bVector; }

    // Maps page points (origin top-left, y downwards) into the view: scaled by rect width ÷ page width,
    // the page's top-left corner at the rectangle's origin.
    static QTransform pdfPageTransform(const QRectF& drawRect, QSizeF pageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPage(QPainter& painter, const QRect& dirty);

    QRectF m_pdfDrawRect;
    std::unique_ptr<QPdfDocument> m_pdfDocRef;
    QImage m_image;
    bool m_bVector = true;

    // The last rendered visible part of the page, reused while nothing it depends on changed.
    QImage m_pageTile;
    QSize m_pageTileScaledSize;
    QRect m_pageTileClip;
};
