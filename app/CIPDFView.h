// The Result view: white, then the current result drawn from its result list into a movable drawing
// rectangle at the scale shown (vector mode), or its last drawing scaled there while the user pans or
// zooms. It also shows the result beside the picture (split, with a divider) and the result's paths
// as thin lines with their nodes, on their own or over the picture; transparency shows a
// checkerboard. Main thread only.
//
// The drawing happens on the view's ResultRenderer. Until the part of the result the view needs has
// been drawn, the view shows the last drawing scaled to the new place, marked as out of date, so
// moving, zooming and a new result never wait for the drawing and never show an empty page.
#pragma once

#include "ResultRenderer.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <memory>

class CIImageView;

// What the Result view shows: the result, the picture and the result split by a divider, the
// result's outlines on white, or its outlines over the picture.
enum class ResultViewStyle { Result, Split, Outlines, OutlinesOverPicture };

class CIPDFView : public QWidget {
    Q_OBJECT
public:
    explicit CIPDFView(QWidget* parent = nullptr);
    ~CIPDFView() override;

    // The drawing rectangle becomes the current bounds; no result, no image, vector mode.
    void initData();

    // Makes results (of an image of width × height pixels, points rounded as settings write them) the
    // result to draw, on the worker; the drawing shown so far stays, marked as out of date, until the
    // new one is drawn (resultDrawn). Returns the generation of the result.
    // measured, when given, has its layers' shares of the picture measured on the worker too.
    quint64 showResults(std::shared_ptr<const std::vector<TraceResult>> results, int32_t width, int32_t height,
                        const OutputSettings& settings = {},
                        std::shared_ptr<const std::vector<TraceResult>> measured = nullptr);
    // No result and no drawing: the view is white. Returns the new generation.
    quint64 clearResults();
    // Stops the drawing under way; the view keeps its last drawing, marked as out of date, until
    // resumeDrawing or a new result. Returns whether a drawing was stopped.
    bool stopDrawing();
    // Draws the result whose drawing was stopped again, as a new generation.
    void resumeDrawing();
    // The generation of the result last given; every showResults and clearResults renews it.
    quint64 documentGeneration() const { return m_generation; }
    // True once the result of the current generation is ready to draw.
    bool hasPDFDocument() const { return !m_pageSize.isEmpty(); }
    // The current result's image size in pixels; empty without one.
    QSizeF pageSize() const { return m_pageSize; }
    // The generation whose drawing is complete in the view, and its results (null before any).
    quint64 drawnGeneration() const { return m_drawnGeneration; }
    const std::shared_ptr<const std::vector<TraceResult>>& drawnResults() const { return m_drawnResults; }
    // True while the drawing shown is not the current result's, or the view was marked out of date.
    bool isOutOfDate() const { return m_bOutOfDate || m_drawnGeneration != m_generation; }
    // Marks the drawing as out of date (after Stop), or clears the mark; repaints.
    void setOutOfDate(bool outOfDate);
    ResultRenderer& renderer() { return m_renderer; }
    // The layer shares measured for the result of generation; empty when they are not (yet) known.
    std::vector<double> measuredShares(quint64 generation) const
    {
        return generation == m_sharesGeneration ? m_shares : std::vector<double>();
    }

    // The picture shown beside and under the result: the Original view's.
    void setPictureView(CIImageView* picture) { m_pictureView = picture; }
    void setViewStyle(ResultViewStyle style);
    ResultViewStyle viewStyle() const { return m_viewStyle; }
    // The divider of the split view, as a share of the view's width (0 … 1); the picture is left of
    // it, the result right of it.
    void setSplitPosition(double share);
    double splitPosition() const { return m_splitPosition; }
    // The divider's x in view coordinates.
    double dividerX() const { return m_splitPosition * width(); }

    // Stores the rectangle and the vector flag and repaints the union of the old and new rectangle.
    void drawPDFInRect(const QRectF& rect, bool isVector);
    // Returns to vector drawing and repaints the whole view.
    void updatePdfView();

    QImage image() const { return m_image; }
    // Keeps the raster image shown while panning before any drawing exists; does not repaint.
    void setImage(const QImage& image) { m_image = image; }

    QRectF pdfDrawRect() const { return m_pdfDrawRect; }
    bool isVector() const { return m_bVector; }

    // Maps result pixels (origin top-left, y downwards) into the view: scaled by rect width ÷ page
    // width, the result's top-left corner at the rectangle's origin.
    static QTransform pdfPageTransform(const QRectF& drawRect, QSizeF pageSize);

signals:
    // The result of generation is ready to draw (pageSize empty: there is none).
    void documentShown(quint64 generation, QSizeF pageSize);
    // The view's drawing is now the whole visible part of the result of generation.
    void resultDrawn(quint64 generation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The part of the result the view needs, at the scale shown; false when none of it is visible.
    bool neededPart(QSize& scaledSize, QRect& clip) const;
    // Asks the worker for the needed part unless it is shown or asked for; notes a complete drawing.
    void requestDrawing();
    void noteDrawn();
    void adoptShares(quint64 generation, const QList<double>& shares);
    ResultStyle drawingStyle() const;
    void paintResult(QPainter& painter);
    void paintPicture(QPainter& painter);
    void paintDivider(QPainter& painter);
    bool pictureHasTransparency();
    void adoptDocument(quint64 generation, QSizeF pageSize);
    void adoptPageTile(quint64 generation, QSize scaledSize, QRect clip, int style, const QImage& picture);

    QRectF m_pdfDrawRect;
    QImage m_image;
    bool m_bVector = true;

    ResultRenderer m_renderer;
    quint64 m_generation = 0;
    QSizeF m_pageSize;
    // The current result, kept to draw it again after Stop.
    std::shared_ptr<const std::vector<TraceResult>> m_results;
    std::shared_ptr<const std::vector<TraceResult>> m_measured;
    QSize m_resultSize;
    quint64 m_sharesGeneration = 0;
    std::vector<double> m_shares;
    // The shares of the current result were asked for and have not arrived: its drawing is
    // complete only once they have.
    bool m_bSharesPending = false;
    OutputSettings m_settings;
    bool m_bStopped = false;
    bool m_bOutOfDate = false;
    quint64 m_drawnGeneration = 0;
    std::shared_ptr<const std::vector<TraceResult>> m_drawnResults;

    ResultViewStyle m_viewStyle = ResultViewStyle::Result;
    double m_splitPosition = 0.5;
    CIImageView* m_pictureView = nullptr;
    // Whether the picture shows transparency, for the picture of that cache key.
    qint64 m_transparencyKey = 0;
    bool m_bPictureTransparent = false;

    // The last drawn visible part, reused while nothing it depends on changed, and the part asked of
    // the worker last.
    QImage m_pageTile;
    quint64 m_pageTileGeneration = 0;
    QSize m_pageTileScaledSize;
    QRect m_pageTileClip;
    ResultStyle m_pageTileStyle = ResultStyle::Filled;
    quint64 m_requestedGeneration = 0;
    QSize m_requestedScaledSize;
    QRect m_requestedClip;
    ResultStyle m_requestedStyle = ResultStyle::Filled;
};
