// Nearest palette colour of a pixel, as the quantizer assigns it.
#pragma once

#include <cstdint>
#include <memory>

// Returns the index among the count palette entries with the smallest squared distance to rgb (red
// bits 0-7, green 8-15, blue 16-23); the lowest index wins a tie. count must be at least 1.
int32_t nearestPaletteIndex(const unsigned char (*palette)[3], int32_t count, uint32_t rgb);

// Remembers the answers of nearestPaletteIndex for colours already seen, in a table of bounded size
// whose slots are chosen by a hash of the colour; a slot holds one colour and its answer. The answer
// is always the one the plain search gives. Used by one thread.
struct NearestColorCache {
    static constexpr int32_t kSlotBits = 16;

    const unsigned char (*palette)[3];
    int32_t count;
    std::unique_ptr<uint32_t[]> colours; // colour of each slot; an empty slot holds kEmpty
    std::unique_ptr<unsigned char[]> indices;

    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
};

// Prepares a cache over count (1-256) palette entries that must stay unchanged while it is used.
// Without memory for the table the cache still answers, through the plain search.
void nearestColorCacheInit(NearestColorCache& cache, const unsigned char (*palette)[3], int32_t count);

// Same result as nearestPaletteIndex(cache.palette, cache.count, rgb).
int32_t nearestColorCacheLookup(NearestColorCache& cache, uint32_t rgb);
