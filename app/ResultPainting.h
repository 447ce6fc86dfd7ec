// The Result view's drawing of a result, made from the result list itself: each layer one painter path
// in image pixels, drawn filled as the writers draw it (last layer first, filled outlines by the
// non-zero winding rule, strokes with their width and round ends) or as outlines, every path a thin
// line with its nodes. Pure functions, any thread.
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <atomic>
#include <vector>

// How a result is drawn: as the file shows it, or its paths as thin lines with their nodes.
enum class ResultStyle { Filled, Outlines };

// One layer ready to draw: its outlines or strokes as one compound path, the points where its
// segments meet (its nodes), its colour and, for strokes, the pen's width in pixels.
struct LayerPicture {
    QPainterPath path;
    std::vector<QPointF> nodes;
    QColor colour;
    bool stroked = false;
    double width = 0;
};

// The layers of results as paths in image pixels, in drawing order (the last layer first), their
// points rounded as the PDF writer rounds them for settings. stop, when given and set, ends the work
// early; the list is then incomplete and meant to be dropped.
std::vector<LayerPicture> layerPictures(const std::vector<TraceResult>& results, const OutputSettings& settings,
                                        const std::atomic<bool>* stop = nullptr);

// The part clip of layers (of an image of imageSize pixels) scaled to scaledSize, in style, over
// transparency: an image of clip's size. Edges are smoothed by drawing at a finer grid and averaging
// it down, which costs a fixed number of passes however many outlines the layers hold (the
// rasterizer's own smoothing slows down far more than in proportion on results of many outlines).
// Returns a null image when stop was set before the drawing ended or memory ran out.
QImage drawLayerPictures(const std::vector<LayerPicture>& layers, QSizeF imageSize, QSize scaledSize, QRect clip,
                         ResultStyle style, const std::atomic<bool>* stop = nullptr);
