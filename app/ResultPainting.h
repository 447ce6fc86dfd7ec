// The Result view's drawing of a result, made from the result list itself: each layer one painter path
// in image pixels, drawn filled as the writers draw it (last layer first, filled outlines by the
// non-zero winding rule, strokes with their width and round ends) or as outlines, every path a thin
// line with its nodes. Pure functions, any thread.
#pragma once

#include "TraceResult.h"
#include "VectorOutput.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include <atomic>
#include <vector>

class QPainter;

// How a result is drawn: as the file shows it, or its paths as thin lines with their nodes.
enum class ResultStyle { Filled, Outlines };

// One layer ready to draw: each outline or stroke a path with its bounds (the pen's reach
// included), the points where its segments meet (its nodes; those of path i are nodes[nodeStart[i]]
// up to nodes[nodeStart[i + 1]]), its colour and, for strokes, the pen's width in pixels.
struct LayerPicture {
    std::vector<QPainterPath> paths;
    std::vector<QRectF> bounds;
    std::vector<QPointF> nodes;
    std::vector<size_t> nodeStart;
    QColor colour;
    bool stroked = false;
    double width = 0;
};

// The layers of results as paths in image pixels, in drawing order (the last layer first), their
// points rounded as the PDF writer rounds them for settings. stop, when given and set, ends the work
// early; the list is then incomplete and meant to be dropped.
std::vector<LayerPicture> layerPictures(const std::vector<TraceResult>& results, const OutputSettings& settings,
                                        const std::atomic<bool>* stop = nullptr);

// Draws layers with painter, whose transform maps image pixels to its device, tile by tile: each
// tile fills the outlines that reach into it as one compound path. An outline adds nothing to the
// winding of points outside its bounds, so the fill is the same as of the whole layer at once, and a
// tile costs what reaches into it. Returns false when stop was set before the drawing ended (what was
// drawn is then incomplete).
bool drawLayerPictures(QPainter& painter, const std::vector<LayerPicture>& layers, ResultStyle style,
                       const std::atomic<bool>* stop = nullptr);
