// The Result tab's view: white, then page 1 of its PDF document scaled into a movable drawing
// rectangle (vector mode), or its raster image there while the user pans or zooms. Main thread only.
//
// The document lives with the view's ResultRenderer: opening it and drawing its page happen on that
// worker. Until the part of the page the view needs has been drawn, the view shows the last drawn part
// scaled to the new place, so moving and zooming never wait for the page.
#pragma once

#include "ResultRenderer.h"

#include <QImage>
#include <QPdfDocument>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <memory>

class CIPDFView : public QWidget {
    Q_OBJECT
public:
    explicit CIPDFView(QWidget* parent = nullptr);
    ~CIPDFView() override;

    // The drawing rectangle becomes the current bounds; no document, no image, vector mode.
    void initData();

    // Takes ownership of the document (or none), releasing the one held so far; does not repaint.
    // The view shows it once the worker has read its page size (documentShown). Returns the
    // generation of the document.
    quint64 setPDFDocRef(std::unique_ptr<QPdfDocument> document);
    // Renders results (of an image of width × height pixels) into the temporary PDF, written with
    // settings, on the worker and makes that the document; the one held so far is released. Returns its
    // generation.
    quint64 showResults(std::shared_ptr<const std::vector<TraceResult>> results, int32_t width, int32_t height,
                        const OutputSettings& settings = {});
    // The generation of the document last given; every setPDFDocRef and showResults renews it.
    quint64 documentGeneration() const { return m_generation; }
    // True once the document of the current generation is open and has a page.
    bool hasPDFDocument() const { return !m_pageSize.isEmpty(); }
    // The first page's size in points; empty without a document.
    QSizeF pageSize() const { return m_pageSize; }
    ResultRenderer& renderer() { return m_renderer; }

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

signals:
    // The document of generation is shown (pageSize empty: there is none, or it has no page).
    void documentShown(quint64 generation, QSizeF pageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPage(QPainter& painter, const QRect& dirty);
    void adoptDocument(quint64 generation, QSizeF pageSize);
    void adoptPageTile(quint64 generation, QSize scaledSize, QRect clip, const QImage& picture);

    QRectF m_pdfDrawRect;
    QImage m_image;
    bool m_bVector = true;

    ResultRenderer m_renderer;
    quint64 m_generation = 0;
    QSizeF m_pageSize;

    // The last drawn visible part of the page, reused while nothing it depends on changed, and the part
    // asked of the worker last.
    QImage m_pageTile;
    QSize m_pageTileScaledSize;
    QRect m_pageTileClip;
    QSize m_requestedScaledSize;
    QRect m_requestedClip;
};
