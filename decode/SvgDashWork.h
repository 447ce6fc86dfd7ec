// How much dashing drawing an SVG document in tiles takes, counted before it is drawn.
//
// Qt's painter splits a dashed stroke into its dashes anew for every tile it draws, along every
// piece of the outline that reaches the tile, whatever part of it the tile shows: a long dashed
// outline on a canvas of many tiles costs its dashes times the tiles it crosses, far more than its
// pixels. The count here replays the document on a paint device that draws nothing and adds up, for
// each straight piece of each dashed outline, its dashes times the tiles its bounds reach.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include <QSize>
#include <QSvgRenderer>

#include <cstdint>

// The dashes the painter makes when the document is drawn over a canvas of the given size in tiles
// of kSvgTileSide (SvgCanvas.h), each dash counted once per tile that its piece of outline reaches.
// Strokes without dashes and hairlines (dashed pixel by pixel, within the tile) count nothing.
int64_t svgDashesDrawn(QSvgRenderer& renderer, QSize canvas);
