// The index map of a palette: the palette sorted by ascending red + green + blue and every pixel given
// its nearest entry. Shared by the octree quantizer, the clean palette and the fixed palette.
#pragma once

#include "quantize/ImageMaps.h"
#include "quantize/OctreePalette.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Creates a one-byte index map of rgbmap's size whose palette holds the count (1-256) entries by
// ascending sum (equal sums keep their order) and whose pixels hold their nearest entry, the lowest
// index winning a tie. colours are the map's counted colours (octreeCountColours): the nearest entry is
// found once per colour, falling back to a cached search per pixel without memory for the table. With
// leaveOutTransparentOf, the pixels transparent in it were not counted and are looked up one by one.
// Null when memory runs out. Runs on the calling thread with a second one for half of the rows.
IndexedMap* indexedMapOfPalette(const RgbMap* rgbmap, const unsigned char (*entries)[3], int32_t count,
                                const std::vector<ColourCount>& colours, const TraceImage* leaveOutTransparentOf);

// The map of an image whose every pixel is left out: no palette entry, every index 0. Null when memory
// runs out.
IndexedMap* indexedMapWithoutPalette(const RgbMap* rgbmap);

// What a quantization gives once octreeCountColours found nothing to count: the map without a palette
// when every pixel was left out (nothing counted, no cancel), else null (cancelled, or an empty map).
IndexedMap* indexedMapWhenNothingCounted(const RgbMap* rgbmap, const std::vector<ColourCount>& counted,
                                         const std::atomic<bool>* cancel, const TraceImage* leaveOutTransparentOf);
