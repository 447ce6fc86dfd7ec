// The engine's index map between a Colour preview and its trace: one byte a pixel, since a palette
// has at most 256 entries, where the quantizer's map takes four.
#pragma once

#include "quantize/ImageMaps.h"

#include <atomic>

// A map of the same size, palette and indices as `map`, which it only reads; its operations are its
// own and its rows and pixels fields null (byteIndexedMapBytes gives its indices). The upper and
// lower halves of the rows are narrowed on two threads. Null when memory runs out or the cancel flag
// is set (tested after every row). Preview worker.
IndexedMap* byteIndexedMapOf(const IndexedMap* map, const std::atomic<bool>& cancel);

// The indices of a map from byteIndexedMapOf, width × height bytes in rows without gaps; null for
// any other map. Any thread that may read the map.
const unsigned char* byteIndexedMapBytes(const IndexedMap* map);
