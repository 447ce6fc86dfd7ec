// Palettes other than the octree's: a clean palette made from the colours of regions rather than of
// their borders, and a fixed palette of given colours. Both give an index map like rgbMapQuantize's:
// one byte a pixel, the palette by ascending red + green + blue, every pixel its nearest entry.
#pragma once

#include "quantize/ImageMaps.h"

#include <atomic>
#include <cstdint>

// Colours closer than this in CIELAB (ΔE*ab) are one colour of a clean palette: about four times the
// smallest difference the eye sees side by side, so shades of one anti-aliased or noisy fill merge
// while the colours a designer picks stay apart.
constexpr double kCleanDistinctColour = 10.0;

// The clean palette of at most ncolor (1-256) colours. Only pixels whose 3 × 3 neighbourhood is
// uniform vote (a blend along a colour edge does not); the votes are grouped in colour bins, seeds are
// chosen one by one as the bin farthest in CIELAB from every seed so far among bins solid enough to
// matter, and the seeds are refined by weighted k-means in CIELAB. A colour that covers a small solid
// region is far from the others and keeps its own entry; colours closer than kCleanDistinctColour to
// a seed get none, so a picture of one colour gives one entry at any ncolor. Every pixel then takes
// the nearest entry. With no uniform pixel at all, the octree's palette. leaveOutTransparentOf as in
// rgbMapQuantize. Null when cancelled, when the map is empty or memory runs out; never throws.
// Runs on the calling thread (the preview worker), with a second one while indices are assigned.
IndexedMap* rgbMapQuantizeClean(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                                const TraceImage* leaveOutTransparentOf = nullptr);

// The fixed palette: every pixel takes the nearest of the count (1-256) colours; only the colours some
// counted pixel takes become entries. leaveOutTransparentOf as in rgbMapQuantize (no counted pixel:
// no entry). Null when cancelled, when the map is empty or memory runs out; never throws.
IndexedMap* rgbMapWithFixedPalette(const RgbMap* rgbmap, const unsigned char (*colours)[3], int32_t count,
                                   const std::atomic<bool>* cancel, const TraceImage* leaveOutTransparentOf = nullptr);

// Pixel art: when the counted pixels have at most ncolor (1-256) colours, exactly those, each its own
// entry; with more, the clean palette of ncolor. leaveOutTransparentOf as in rgbMapQuantize. Null
// when cancelled, when the map is empty or memory runs out; never throws.
IndexedMap* rgbMapQuantizePixelArt(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                                   const TraceImage* leaveOutTransparentOf = nullptr);
