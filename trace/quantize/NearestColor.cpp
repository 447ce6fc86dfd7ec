/*
 * Finds the palette entry closest to a colour by full search, with a hashed table in front so that
 * repeated colours can skip it. Initialisation must precede the first lookup, since it sets the
 * palette and empties the slots. Colliding colours overwrite each other, which costs a new search
 * but does not change an answer.
 */
#include "quantize/NearestColor.h"

#include <new>

int32_t nearestPaletteIndex(const unsigned char (*palette)[3], int32_t count, uint32_t rgb)
{
    const int32_t red = static_cast<int32_t>(rgb & 0xFF);
    const int32_t green = static_cast<int32_t>((rgb >> 8) & 0xFF);
    const int32_t blue = static_cast<int32_t>((rgb >> 16) & 0xFF);
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t dr = palette[i][0] - red;
        const int32_t dg = palette[i][1] - green;
        const int32_t db = palette[i][2] - blue;
        // At most 3 * 255 * 255 = 195075, so the first entry always beats the starting INT32_MAX.
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void nearestColorCacheInit(NearestColorCache& cache, const unsigned char (*palette)[3], int32_t count)
{
    constexpr size_t slots = size_t{1} << NearestColorCache::kSlotBits;
    cache.palette = palette;
    cache.count = count;
    cache.colours.reset(new (std::nothrow) uint32_t[slots]);
    cache.indices.reset(new (std::nothrow) unsigned char[slots]);
    // Lookup tests only colours, so both arrays are dropped together to select the plain search.
    if (!cache.colours || !cache.indices) {
        cache.colours.reset();
        cache.indices.reset();
        return;
    }
    for (size_t i = 0; i < slots; ++i) {
        cache.colours[i] = NearestColorCache::kEmpty;
    }
}

int32_t nearestColorCacheLookup(NearestColorCache& cache, uint32_t rgb)
{
    if (!cache.colours) {
        return nearestPaletteIndex(cache.palette, cache.count, rgb);
    }
    // With the top byte cleared no colour can equal kEmpty, so an unfilled slot always misses.
    const uint32_t colour = rgb & 0x00FFFFFFu;
    const uint32_t slot = (colour * 0x9E3779B1u) >> (32 - NearestColorCache::kSlotBits);
    if (cache.colours[slot] != colour) {
        cache.colours[slot] = colour;
        cache.indices[slot] = static_cast<unsigned char>(nearestPaletteIndex(cache.palette, cache.count, colour));
    }
    return cache.indices[slot];
}
