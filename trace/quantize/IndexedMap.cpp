#include "quantize/ImageMaps.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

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
    const unsigned char* c = map->palette[map->rows[y][x] & 0xFF];
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8)
        | (static_cast<uint32_t>(c[2]) << 16);
}

void indexedMapDestroy(IndexedMap* map)
{
    std::free(map->rows);
    std::free(map->pixels);
    delete map;
}

} // namespace

IndexedMap* indexedMapCreate(int32_t width, int32_t height)
{
    if (!imageMapSizeIsValid(width, height, 4)) {
        return nullptr;
    }
    const size_t rowLength = static_cast<size_t>(width);
    // Value-initialisation leaves ncolor 0 and the whole palette black.
    std::unique_ptr<IndexedMap> map(new (std::nothrow) IndexedMap{});
    std::unique_ptr<int32_t, FreeDeleter> pixels(
        static_cast<int32_t*>(std::malloc(sizeof(int32_t) * rowLength * static_cast<size_t>(height))));
    std::unique_ptr<int32_t*, FreeDeleter> rows(
        static_cast<int32_t**>(std::malloc(sizeof(int32_t*) * static_cast<size_t>(height))));
    if (!map || !pixels || !rows) {
        return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
        rows.get()[y] = pixels.get() + rowLength * static_cast<size_t>(y);
    }
    map->setIndex = indexedMapSetIndex;
    map->getIndex = indexedMapGetIndex;
    map->getPacked = indexedMapGetPacked;
    map->destroy = indexedMapDestroy;
    map->width = width;
    map->height = height;
    map->pixels = pixels.release();
    map->rows = rows.release();
    return map.release();
}
