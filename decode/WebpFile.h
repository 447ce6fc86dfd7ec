// WebP files: Qt's reader reads them (RasterFile.h); what this adds is how much of an animation's
// canvas its first frame fills, from the file's chunks, without decoding it. Qt's reader draws the
// first frame on a picture of the whole canvas, and the canvas may claim up to 2^32 pixels whatever
// the frames hold: a file of a few bytes can ask for gigabytes.
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"

#include <cstddef>
#include <cstdint>

struct WebpCanvas {
    int64_t width = 0; // the canvas; 0 when the file is no WebP animation or its chunks cannot be read
    int64_t height = 0;
    int64_t framePixels = 0; // the first frame's width × height
};

// Reads the canvas and the first frame's size of the WebP animation in data[0, size).
WebpCanvas webpAnimationCanvas(const unsigned char* data, size_t size);

// True when the canvas is an animation's whose first frame leaves more than
// decodeLimits().maxEmptyWebpCanvasPixels of it empty.
bool webpCanvasIsUnbacked(const WebpCanvas& canvas);

// False, with error set ("too large"), when webpCanvasIsUnbacked(canvas).
bool webpCanvasIsBacked(const WebpCanvas& canvas, const QString& path, DecodeError& error);
