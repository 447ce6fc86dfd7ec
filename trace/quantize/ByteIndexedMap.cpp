/*
 * Backs an IndexedMap with one byte per pixel by keeping a larger private record behind the public
 * one. Creation takes the pixel block from the block cache and installs the operations, which cast
 * the IndexedMap pointer back to the record to reach its bytes; destroying the map gives the block
 * back and deletes the record.
 */
#include "quantize/ByteIndexedMap.h"

#include "support/BlockCache.h"

#include <memory>
#include <new>

namespace {

// The record and, after it, what its operations read.
struct ByteIndexedMap {
    // Must stay the first member: bytesOf and byteDestroy cast between the map's address and the
    // record's.
    IndexedMap map;
    unsigned char* bytes;
};

unsigned char* bytesOf(const IndexedMap* map)
{
    return reinterpret_cast<const ByteIndexedMap*>(map)->bytes;
}

size_t at(const IndexedMap* map, int32_t x, int32_t y)
{
    return static_cast<size_t>(y) * static_cast<size_t>(map->width) + static_cast<size_t>(x);
}

void byteSetIndex(IndexedMap* map, int32_t x, int32_t y, int32_t index)
{
    // Only the low 8 bits are kept, so 256 would be stored as 0.
    bytesOf(map)[at(map, x, y)] = static_cast<unsigned char>(index);
}

int32_t byteGetIndex(const IndexedMap* map, int32_t x, int32_t y)
{
    return bytesOf(map)[at(map, x, y)];
}

uint32_t byteGetPacked(const IndexedMap* map, int32_t x, int32_t y)
{
    const unsigned char* c = map->palette[bytesOf(map)[at(map, x, y)]];
    // Red lands in the lowest byte: colour (1, 2, 3) gives 0x030201.
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) | (static_cast<uint32_t>(c[2]) << 16);
}

void byteDestroy(IndexedMap* map)
{
    auto* record = reinterpret_cast<ByteIndexedMap*>(map);
    blockCacheGive(record->bytes);
    delete record;
}

} // namespace

IndexedMap* byteIndexedMapCreate(int32_t width, int32_t height)
{
    if (!imageMapSizeIsValid(width, height, 1))
        return nullptr;
    // Value-initialisation leaves ncolor 0 and the whole palette black.
    std::unique_ptr<ByteIndexedMap> record(new (std::nothrow) ByteIndexedMap{});
    if (!record)
        return nullptr;
    record->bytes
        = static_cast<unsigned char*>(blockCacheTake(static_cast<size_t>(width) * static_cast<size_t>(height)));
    // The unique_ptr deletes the record on this return.
    if (!record->bytes)
        return nullptr;
    IndexedMap& map = record->map;
    map.setIndex = byteSetIndex;
    map.getIndex = byteGetIndex;
    map.getPacked = byteGetPacked;
    map.destroy = byteDestroy;
    map.width = width;
    map.height = height;
    return &record.release()->map;
}

const unsigned char* byteIndexedMapBytes(const IndexedMap* map)
{
    // The getIndex pointer identifies the record type, so bytesOf never casts a map with other
    // operations.
    return map != nullptr && map->getIndex == byteGetIndex ? bytesOf(map) : nullptr;
}

unsigned char* byteIndexedMapBytes(IndexedMap* map)
{
    return map != nullptr && map->getIndex == byteGetIndex ? bytesOf(map) : nullptr;
}
