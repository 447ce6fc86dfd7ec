// Kept transparency: the pixels of a picture that may belong to a layer, those of alpha 128 and above.
#pragma once

#include "Core.h"
#include "TraceParameters.h"
#include "TraceResult.h"

#include <atomic>

// True when a pixel of this alpha belongs to no layer once transparency is kept.
inline bool isTransparentAlpha(unsigned char alpha)
{
    return alpha < kOpaqueAlphaMinimum;
}

// The tracer bitmap of the image's pixels that are not transparent, bits right of the last column
// cleared. Null when memory runs out or the cancel flag is set (tested after every row). Any thread.
BitmapOwner opaquePixelsOf(const TraceImage& image, const std::atomic<bool>& cancel);

// Clears in `layer` every pixel that is not set in `opaque`, a bitmap of the same size.
void keepOpaquePixels(TraceBitmap* layer, const TraceBitmap* opaque);

// Makes every pixel of `picture` (RGBA, the size of `source`) whose source pixel is transparent
// (0, 0, 0, 0). False when the cancel flag is set (tested after every row). Any thread.
bool clearTransparentPixels(const TraceImage& source, unsigned char* picture, const std::atomic<bool>& cancel);
