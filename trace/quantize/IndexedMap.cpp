/*
 * Builds and frees an image of 32-bit palette indices, kept in one block with a table of row
 * pointers. Creation fills in the map's function pointers, through which callers read and write
 * pixels and finally destroy the map. Coordinates are not checked against the size.
 */
#include "quantize/ImageMaps.h"
#include "quantize/MapRows.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

void indexedMapSetIndex(IndexedMap* map, int32_t x, int32_t y, int32_t index)
{
    map->rows[y][x] = index;
}

int32_t indexedMapGetIndex(const IndexedMap* map, int32_t x, int32_t y)
{
    return map->rows[y][x];
}

uint32_t indexedMapGetPacked(const IndexedMap* map, int32_t x, int32_t y)
{
    // The mask keeps the lookup within 0 to 255: a stored index of 257 reads entry 1, while
    // getIndex still returns 257.
    const unsigned char* c = map->palette[map->rows[y][x] & 0xFF];
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) | (static_cast<uint32_t>(c[2]) << 16);
}

void indexedMapDestroy(IndexedMap* map)
{
    std::free(map->rows);
    blockCacheGive(map->pixels);
    delete map;
}

} // namespace

bool indexedMapHasOwnOperations(const IndexedMap* map)
{
    return map->setIndex == indexedMapSetIndex && map->getIndex == indexedMapGetIndex;
}

IndexedMap* indexedMapCreate(int32_t width, int32_t height)
{
    if (!imageMapSizeIsValid(width, height, 4)) {
        return nullptr;
    }
    // Value-initialisation leaves ncolor 0 and the whole palette black.
    std::unique_ptr<IndexedMap> map(new (std::nothrow) IndexedMap{});
    MapRows<int32_t> buffer;
    if (!map || !allocateMapRows(static_cast<size_t>(width), height, buffer)) {
        return nullptr;
    }
    map->setIndex = indexedMapSetIndex;
    map->getIndex = indexedMapGetIndex;
    map->getPacked = indexedMapGetPacked;
    map->destroy = indexedMapDestroy;
    map->width = width;
    map->height = height;
    // Nothing can fail from here on, so both blocks pass from their smart pointers to the map,
    // whose destroy frees them.
    map->pixels = buffer.pixels.release();
    map->rows = buffer.rows.release();
    return map.release();
}
