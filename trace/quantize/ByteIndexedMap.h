// The quantizer's index map: one byte a pixel, since a palette has at most 256 entries, where the
// map of indexedMapCreate takes four.
#pragma once

#include "quantize/ImageMaps.h"

// Creates an index map of one byte a pixel with undefined indices, ncolor 0 and an all-black palette;
// its operations are its own and its rows and pixels fields null (byteIndexedMapBytes gives its
// indices). Returns null when the size is not valid (1 byte per pixel) or memory runs out. Any thread.
IndexedMap* byteIndexedMapCreate(int32_t width, int32_t height);

// The indices of a map from byteIndexedMapCreate, width × height bytes in rows without gaps; null for
// any other map. Any thread that may read (or, for the second, write) the map.
const unsigned char* byteIndexedMapBytes(const IndexedMap* map);
unsigned char* byteIndexedMapBytes(IndexedMap* map);
