// Colour reduction of an RGB map to a sorted palette of at most 256 colours.
#pragma once

#include "quantize/ImageMaps.h"

#include <atomic>
#include <cstdint>

// Reduces rgbmap to at most ncolor (1-256) colours with an octree and returns a new index map of one
// byte a pixel (byteIndexedMapCreate) owned by the caller: its palette is sorted by ascending red +
// green + blue (equal sums keep the order in which the tree yields them) and each pixel holds the
// index of its nearest palette colour, the lowest index winning a tie. rgbmap is only read. cancel (may be null) is
// polled while the tree is built. Returns null when cancelled, when the map is empty or when memory runs out; never
// throws. Stops the process when rgbmap is null or ncolor lies outside 1-256. Runs on the calling thread (the preview
// worker). With leaveOutTransparentOf, an RGBA image of the map's size, its transparent pixels (alpha below
// kOpaqueAlphaMinimum) are not counted: the palette is that of the other pixels alone, and they
// still get the index of their nearest palette colour. When no pixel is left, the map has no
// palette entry (ncolor 0) and every index is 0.
IndexedMap* rgbMapQuantize(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                           const TraceImage* leaveOutTransparentOf = nullptr);
