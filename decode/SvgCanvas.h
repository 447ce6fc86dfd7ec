// An SVG document's canvas: its nominal size, and its drawing into a picture of that size in tiles.
//
// Qt's raster engine works out a shape's coverage in bands of rows that it splits again and again
// when a band holds too much, walking the whole outline for each: a shape as tall as a canvas of
// millions of rows costs the square of its height, and past a few million rows of coordinates its
// result is wrong as well. Tiles of a bounded size keep every shape the engine sees within a
// tile's reach, so that the time grows with the pixels and a stop is seen between tiles.
//
// Both functions run on the thread that decodes (CGContextAPI.h) and keep no state between calls.
#pragma once

#include "DecodeCancel.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QSvgRenderer>

// Largest side of a tile, in pixels: a 4096 × 4096 tile of simple shapes fills in well under a
// tenth of a second, and taller bands of a tall shape already cost the square of their height.
constexpr int kSvgTileSide = 4096;

// The document's nominal size in points: its width and height, completed from the view box where one
// is missing, else the renderer's default size. One pixel or user unit is one point.
QSizeF svgNominalSize(const QByteArray& bytes, const QSvgRenderer& renderer);

// Draws the document to fill the whole of image (cleared to transparent by the caller), tile by tile,
// in the order of the rows; a document that fits one tile is drawn in one go. Polls cancel (which may
// be null) before each tile; returns false when it asked to stop, with the image partly drawn.
bool renderSvgInTiles(QSvgRenderer& renderer, QImage& image, const DecodeCancel* cancel);
