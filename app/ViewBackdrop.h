// What the content views paint around a picture: the checkerboard that shows its transparency and
// the mark of a picture that is out of date. Main thread only, like every painting of a widget.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// Fills the part of picture within bounds with light grey and white squares, the usual sign of
// transparency, aligned to picture's top-left corner so that the squares move with the picture.
void paintCheckerboard(QPainter& painter, const QRectF& picture, const QRect& bounds);

// Veils area (within bounds) in white and writes text in a box at its top-left corner, so that the
// picture under it reads as one that is no longer current.
void paintOutOfDateMark(QPainter& painter, const QRectF& area, const QRect& bounds, const QString& text);

// True when image has an alpha channel and at least one pixel that is not opaque.
bool hasTransparency(const QImage& image);
