/*
 * Copies an index map into one that stores a byte per pixel and answers through the same function
 * pointers. The copy is narrowed row by row into a block from the block cache, then the
 * operations, size and palette are filled in. Callers hold a pointer to the IndexedMap inside a
 * larger record, and the operations cast it back to reach the bytes. The record owns the block
 * until its destroy operation runs.
 */
#include "engine/ByteIndexedMap.h"

#include "support/BlockCache.h"
#include "support/TwoThreads.h"
#include "support/simd/Kernels.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The record and, after it, what its operations read.
struct ByteIndexedMap {
    // Must stay the first member: the casts between IndexedMap* and ByteIndexedMap* rely on both
    // having the same address.
    IndexedMap map;
    unsigned char* bytes;
};

unsigned char* bytesOf(const IndexedMap* map)
{
    return reinterpret_cast<const ByteIndexedMap*>(map)->bytes;
}

size_t at(const IndexedMap* map, int32_t x, int32_t y)
{
    // Widened before multiplying, so a large picture does not overflow 32 bits. With x = 0 and y =
    // height it gives the size of the whole block.
    return static_cast<size_t>(y) * static_cast<size_t>(map->width) + static_cast<size_t>(x);
}

void byteSetIndex(IndexedMap* map, int32_t x, int32_t y, int32_t index)
{
    // Keeps only the low eight bits: 255 is stored as is, 256 would become 0.
    bytesOf(map)[at(map, x, y)] = static_cast<unsigned char>(index);
}

int32_t byteGetIndex(const IndexedMap* map, int32_t x, int32_t y)
{
    return bytesOf(map)[at(map, x, y)];
}

uint32_t byteGetPacked(const IndexedMap* map, int32_t x, int32_t y)
{
    const unsigned char* c = map->palette[bytesOf(map)[at(map, x, y)]];
    // The first palette component lands in the lowest byte: {1, 2, 3} packs to 0x030201.
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) | (static_cast<uint32_t>(c[2]) << 16);
}

void byteDestroy(IndexedMap* map)
{
    auto* record = reinterpret_cast<ByteIndexedMap*>(map);
    // The block goes back first, as its pointer lives in the record deleted next.
    blockCacheGive(record->bytes);
    delete record;
}

// The source's indices into bytes, row by row; false when cancelled.
bool narrowRows(const IndexedMap* map, unsigned char* bytes, const std::atomic<bool>& cancel)
{
    const Kernels& kernel = kernels();
    // Decides once for all rows whether the source's row pointers can be read directly or each
    // pixel must go through getIndex.
    const bool ownRows = indexedMapHasOwnOperations(map);
    return splitInTwoHalves(map->height, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            unsigned char* out = bytes + at(map, 0, y);
            if (ownRows) {
                kernel.narrowIndices(map->rows[y], map->width, out);
            } else {
                for (int32_t x = 0; x < map->width; ++x)
                    out[x] = static_cast<unsigned char>(map->getIndex(map, x, y));
            }
            if (isCancelled(cancel))
                return false;
        }
        return true;
    });
}

} // namespace

IndexedMap* byteIndexedMapOf(const IndexedMap* map, const std::atomic<bool>& cancel)
{
    // The braces zero the record, which leaves the fields not set below null.
    std::unique_ptr<ByteIndexedMap> record(new (std::nothrow) ByteIndexedMap{});
    if (!record)
        return nullptr;
    std::unique_ptr<unsigned char, BlockCacheDeleter> bytes(
        static_cast<unsigned char*>(blockCacheTake(at(map, 0, map->height))));
    if (!bytes || !narrowRows(map, bytes.get(), cancel))
        return nullptr;
    IndexedMap& out = record->map;
    out.setIndex = byteSetIndex;
    out.getIndex = byteGetIndex;
    out.getPacked = byteGetPacked;
    out.destroy = byteDestroy;
    out.width = map->width;
    out.height = map->height;
    out.ncolor = map->ncolor;
    std::memcpy(out.palette, map->palette, sizeof out.palette);
    // Ownership passes over only here, after the last step that can fail; earlier returns free
    // both through their unique_ptrs.
    record->bytes = bytes.release();
    return &record.release()->map;
}

const unsigned char* byteIndexedMapBytes(const IndexedMap* map)
{
    // The getIndex pointer serves as the type tag that makes the cast in bytesOf valid.
    return map != nullptr && map->getIndex == byteGetIndex ? bytesOf(map) : nullptr;
}
