// Pixel maps of the colour pipeline: RGB triples (RgbMap) and palette indices (IndexedMap).
//
// Each map is a record carrying its own operation table; call an operation with the map as first
// argument (map->getPacked(map, x, y)). Operations do not check coordinates: callers stay within
// 0 <= x < width and 0 <= y < height. A map belongs to whoever created it and is released with its
// own destroy operation. Maps are not shared between threads; any single thread may use one.
#pragma once

#include "Core.h"

#include "TraceResult.h"

#include <cstdint>

struct RgbMap {
    // Stores the low 8 bits of each component at (x, y).
    void (*setRgb)(RgbMap* map, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
    // Stores red = bits 0-7, green = bits 8-15, blue = bits 16-23 of value.
    void (*setPacked)(RgbMap* map, int32_t x, int32_t y, uint32_t value);
    // Returns red + green * 256 + blue * 65536 of the pixel.
    uint32_t (*getPacked)(const RgbMap* map, int32_t x, int32_t y);
    // Releases the pixel buffer, the row table and the record.
    void (*destroy)(RgbMap* map);
    int32_t width;
    int32_t height;
    unsigned char* pixels;
    unsigned char** rows;
};

struct IndexedMap {
    // Stores the palette index of (x, y).
    void (*setIndex)(IndexedMap* map, int32_t x, int32_t y, int32_t index);
    // Returns the stored palette index.
    int32_t (*getIndex)(const IndexedMap* map, int32_t x, int32_t y);
    // Returns the palette colour selected by the low 8 bits of the stored index, packed as in RgbMap.
    uint32_t (*getPacked)(const IndexedMap* map, int32_t x, int32_t y);
    // Releases the pixel buffer, the row table and the record.
    void (*destroy)(IndexedMap* map);
    int32_t width;
    int32_t height;
    int32_t* pixels;
    int32_t** rows;
    int32_t ncolor;
    unsigned char palette[256][3];
};

// True when width and height are at least 1 and width * height * bytesPerPixel fits a signed
// 32-bit integer.
bool imageMapSizeIsValid(int32_t width, int32_t height, int32_t bytesPerPixel);

// Creates an RGB map with undefined pixel contents. Returns null when the size is not valid
// (see imageMapSizeIsValid with 3 bytes per pixel) or memory runs out. Any thread.
RgbMap* rgbMapCreate(int32_t width, int32_t height);

// Creates an index map with undefined indices, ncolor 0 and an all-black palette. Returns null when
// the size is not valid (4 bytes per pixel) or memory runs out. Any thread.
IndexedMap* indexedMapCreate(int32_t width, int32_t height);

// True when the map's pixel operations are the ones rgbMapCreate and indexedMapCreate install: its
// rows then hold exactly what the operations read and write, and loops over whole maps may use them
// directly. A map given other operations is read and written only through them.
bool rgbMapHasOwnOperations(const RgbMap* map);
bool indexedMapHasOwnOperations(const IndexedMap* map);

// Creates an RGB map of the premultiplied RGBA image composited over white: each component becomes
// (colour + 255 - alpha) modulo 256. Returns null if image is null, its size is not valid or memory
// runs out. Any thread.
RgbMap* rgbMapFromImage(const TraceImage* image);
