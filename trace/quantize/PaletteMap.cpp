#include "quantize/PaletteMap.h"

#include "quantize/ByteIndexedMap.h"
#include "quantize/NearestColor.h"
#include "support/BlockCache.h"
#include "support/ReadAhead.h"
#include "support/TwoThreads.h"

#include "Core.h"
#include "TraceParameters.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

int32_t colourSum(const unsigned char entry[3])
{
    return entry[0] + entry[1] + entry[2];
}

// Copies the count entries into the map's palette by ascending sum; equal sums keep their order.
void indexedMapSetSortedPalette(IndexedMap* map, const unsigned char (*entries)[3], int32_t count)
{
    int32_t order[256];
    for (int32_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    std::stable_sort(order, order + count,
                     [entries](int32_t a, int32_t b) { return colourSum(entries[a]) < colourSum(entries[b]); });
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            map->palette[i][c] = entries[order[i]][c];
        }
    }
    map->ncolor = count;
}

// Gives every pixel the index of its nearest palette colour, the upper and lower halves of the rows
// on two threads with a cache each. Both only read rgbmap and write their own rows of map.
void indexedMapAssignNearest(IndexedMap* map, const RgbMap* rgbmap)
{
    NearestColorCache caches[2];
    for (NearestColorCache& cache : caches) {
        nearestColorCacheInit(cache, map->palette, map->ncolor);
    }
    const int32_t middle = rgbmap->height / 2;
    runInTwoHalves([&](int32_t half) {
        NearestColorCache& cache = caches[half];
        const int32_t end = half == 0 ? middle : rgbmap->height;
        for (int32_t y = half == 0 ? 0 : middle; y < end; ++y) {
            for (int32_t x = 0; x < rgbmap->width; ++x) {
                map->setIndex(map, x, y, nearestColorCacheLookup(cache, rgbmap->getPacked(rgbmap, x, y)));
            }
        }
    });
}

// Row y of the index map when pixels transparent in `image` were left out of the count: the table
// holds the answers for the counted colours, the cache finds those of the pixels left out.
void assignNearestRowLeavingOut(IndexedMap* map, const RgbMap* rgbmap, int32_t y, const unsigned char* nearest,
                                NearestColorCache& cache, const TraceImage& image)
{
    const unsigned char* pixel = image.pImage + static_cast<size_t>(y) * static_cast<size_t>(map->width) * 4;
    for (int32_t x = 0; x < rgbmap->width; ++x, pixel += 4) {
        const uint32_t rgb = rgbmap->getPacked(rgbmap, x, y) & 0xFFFFFFu;
        const bool leftOut = pixel[3] < kOpaqueAlphaMinimum;
        map->setIndex(map, x, y, leftOut ? nearestColorCacheLookup(cache, rgb) : nearest[rgb]);
    }
}

// The same through a table of every colour: the nearest entry is found once for each distinct colour
// of the map, then every pixel reads its colour's answer. Both steps run in two halves. False, with
// nothing done, when the table's memory cannot be had.
bool indexedMapAssignNearestByColour(IndexedMap* map, const RgbMap* rgbmap, const std::vector<ColourCount>& colours,
                                     const TraceImage* leaveOutTransparentOf)
{
    // Only the entries of the map's colours are written and read.
    std::unique_ptr<unsigned char, BlockCacheDeleter> table(
        static_cast<unsigned char*>(blockCacheTake(size_t{1} << 24)));
    unsigned char* const nearest = table.get();
    if (!nearest) {
        return false;
    }
    splitInTwoHalves(colours.size(), [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            const uint32_t rgb = colourOfKey(colours[i].key);
            nearest[rgb] = static_cast<unsigned char>(nearestPaletteIndex(map->palette, map->ncolor, rgb));
        }
        return true;
    });
    const bool ownRows = rgbMapHasOwnOperations(rgbmap);
    unsigned char* const indices = byteIndexedMapBytes(map);
    NearestColorCache caches[2];
    if (leaveOutTransparentOf) {
        for (NearestColorCache& cache : caches) {
            nearestColorCacheInit(cache, map->palette, map->ncolor);
        }
    }
    splitInTwoHalves(rgbmap->height, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            if (leaveOutTransparentOf) {
                assignNearestRowLeavingOut(map, rgbmap, y, nearest, caches[end == rgbmap->height ? 1 : 0],
                                           *leaveOutTransparentOf);
                continue;
            }
            if (!ownRows) {
                for (int32_t x = 0; x < rgbmap->width; ++x) {
                    map->setIndex(map, x, y, nearest[rgbmap->getPacked(rgbmap, x, y) & 0xFFFFFFu]);
                }
                continue;
            }
            // The RGB map's rows and the index bytes directly, as getPacked and setIndex read and write them.
            const unsigned char* pixel = rgbmap->rows[y];
            unsigned char* index = indices + static_cast<size_t>(y) * static_cast<size_t>(rgbmap->width);
            for (int32_t x = 0; x < rgbmap->width; ++x, pixel += 3) {
                if ((x & 15) == 0) {
                    readAhead(pixel);
                    writeAhead(index + x);
                }
                index[x]
                    = nearest[pixel[0] | static_cast<uint32_t>(pixel[1]) << 8 | static_cast<uint32_t>(pixel[2]) << 16];
            }
        }
        return true;
    });
    return true;
}

} // namespace

IndexedMap* indexedMapOfPalette(const RgbMap* rgbmap, const unsigned char (*entries)[3], int32_t count,
                                const std::vector<ColourCount>& colours, const TraceImage* leaveOutTransparentOf)
{
    IndexedMapOwner map(byteIndexedMapCreate(rgbmap->width, rgbmap->height));
    if (!map) {
        return nullptr;
    }
    indexedMapSetSortedPalette(map.get(), entries, count);
    if (!indexedMapAssignNearestByColour(map.get(), rgbmap, colours, leaveOutTransparentOf)) {
        indexedMapAssignNearest(map.get(), rgbmap);
    }
    return map.release();
}

IndexedMap* indexedMapWithoutPalette(const RgbMap* rgbmap)
{
    IndexedMap* map = byteIndexedMapCreate(rgbmap->width, rgbmap->height);
    if (!map) {
        return nullptr;
    }
    std::memset(byteIndexedMapBytes(map), 0, static_cast<size_t>(map->width) * static_cast<size_t>(map->height));
    return map;
}

IndexedMap* indexedMapWhenNothingCounted(const RgbMap* rgbmap, const std::vector<ColourCount>& counted,
                                         const std::atomic<bool>* cancel, const TraceImage* leaveOutTransparentOf)
{
    const bool everyPixelLeftOut = leaveOutTransparentOf && counted.empty() && !isCancelled(cancel);
    return everyPixelLeftOut ? indexedMapWithoutPalette(rgbmap) : nullptr;
}
