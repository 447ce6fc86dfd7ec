#include "quantize/OctreePalette.h"
#include "Core.h"
#include "TraceParameters.h"
#include "support/TwoThreads.h"

#include "support/BlockCache.h"
#include "support/MemoryWarmer.h"
#include "support/ReadAhead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Bit s of a component moved to bit 3s: interleaving red, green and blue this way gives each colour
// a key whose order is the order of the octree's child slots from the top level down.
struct ColourKeys {
    uint32_t spread[256];
    ColourKeys()
    {
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t s = 0;
            for (int bit = 0; bit < 8; ++bit)
                s |= ((v >> bit) & 1u) << (3 * bit);
            spread[v] = s;
        }
    }
    uint32_t key(uint32_t red, uint32_t green, uint32_t blue) const
    {
        return spread[red] << 2 | spread[green] << 1 | spread[blue];
    }
};

// How many pixels ahead the counter of a pixel is asked for.
constexpr int32_t kCountAhead = 8;

// Counts row y of the map, leaving out the pixels that are transparent in `image`; returns the number
// of colours met for the first time.
size_t countRowLeavingOutTransparent(const RgbMap* map, int32_t y, const TraceImage& image, const ColourKeys& keys,
                                     uint32_t* count)
{
    const unsigned char* pixel = image.pImage + static_cast<size_t>(y) * static_cast<size_t>(map->width) * 4;
    size_t distinct = 0;
    for (int32_t x = 0; x < map->width; ++x, pixel += 4) {
        if (pixel[3] < kOpaqueAlphaMinimum)
            continue;
        const uint32_t rgb = map->getPacked(map, x, y);
        distinct += count[keys.key(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)]++ == 0;
    }
    return distinct;
}

// Pictures of this many pixels or fewer count their colours by sorting the colours' keys: clearing
// and reading back the table of every possible colour (64 MB, most of it fresh pages) costs more than
// such a picture itself, and in a batch of small pictures it was most of the work.
constexpr size_t kSortedCountMostPixels = size_t{1} << 21;

// Sorts keys of 24 bits in place: three passes of 8 bits, least significant first.
void sortColourKeys(std::vector<uint32_t>& keys)
{
    std::vector<uint32_t> other(keys.size());
    for (int shift = 0; shift < 24; shift += 8) {
        size_t start[257] = {};
        for (const uint32_t key : keys)
            ++start[((key >> shift) & 0xFF) + 1];
        for (int digit = 0; digit < 256; ++digit)
            start[digit + 1] += start[digit];
        for (const uint32_t key : keys)
            other[start[(key >> shift) & 0xFF]++] = key;
        keys.swap(other);
    }
}

// Counts the pixels of every colour of a small picture from its sorted keys, in key order as the
// table gives them; false when cancelled. Throws std::bad_alloc.
bool countColoursBySorting(const RgbMap* map, const ColourKeys& keys, std::vector<ColourCount>& colours,
                           const std::atomic<bool>* cancel, const TraceImage* leaveOutTransparentOf)
{
    std::vector<uint32_t> found;
    found.reserve(static_cast<size_t>(map->width) * static_cast<size_t>(map->height));
    for (int32_t y = 0; y < map->height; ++y) {
        if (isCancelled(cancel))
            return false;
        const unsigned char* pixel = leaveOutTransparentOf
            ? leaveOutTransparentOf->pImage + static_cast<size_t>(y) * static_cast<size_t>(map->width) * 4
            : nullptr;
        for (int32_t x = 0; x < map->width; ++x) {
            if (pixel && pixel[4 * static_cast<size_t>(x) + 3] < kOpaqueAlphaMinimum)
                continue;
            const uint32_t rgb = map->getPacked(map, x, y);
            found.push_back(keys.key(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
        }
    }
    sortColourKeys(found);
    if (isCancelled(cancel))
        return false;
    for (size_t first = 0; first < found.size();) {
        size_t end = first + 1;
        while (end < found.size() && found[end] == found[first])
            ++end;
        colours.push_back({found[first], static_cast<uint32_t>(end - first)});
        first = end;
    }
    return true;
}

// Counts the pixels of every colour; false when cancelled. Throws std::bad_alloc.
bool countColours(const RgbMap* map, const ColourKeys& keys, std::vector<ColourCount>& colours,
                  const std::atomic<bool>* cancel, MemoryWarmer& memory, size_t bytesPerColour,
                  const TraceImage* leaveOutTransparentOf)
{
    constexpr size_t kTableBytes = (size_t{1} << 24) * sizeof(uint32_t);
    std::unique_ptr<uint32_t, BlockCacheDeleter> counts(static_cast<uint32_t*>(blockCacheTake(kTableBytes)));
    if (!counts)
        throw std::bad_alloc();
    uint32_t* count = counts.get();
    splitInTwoHalves(kTableBytes / sizeof(uint32_t), [count](size_t first, size_t end) {
        std::memset(count + first, 0, (end - first) * sizeof(uint32_t));
        return true;
    });
    size_t distinct = 0;
    const bool ownRows = rgbMapHasOwnOperations(map);
    // Memory kept already, and the table once it is given back, serve first.
    const size_t kept = blockCacheKeptBytes() + kTableBytes;
    for (int32_t y = 0; y < map->height; ++y) {
        if (isCancelled(cancel))
            return false;
        const size_t wanted = distinct * bytesPerColour;
        memory.want(wanted > kept ? wanted - kept : 0);
        if (leaveOutTransparentOf) {
            distinct += countRowLeavingOutTransparent(map, y, *leaveOutTransparentOf, keys, count);
            continue;
        }
        if (ownRows) {
            // The row's bytes as getPacked reads them: red, green, blue.
            // The counter of the pixel a few places ahead is asked for while this one is counted.
            const unsigned char* pixel = map->rows[y];
            const int32_t ahead = map->width > kCountAhead ? map->width - kCountAhead : 0;
            int32_t x = 0;
            for (; x < ahead; ++x, pixel += 3) {
                if ((x & 15) == 0)
                    readAhead(pixel);
                const unsigned char* later = pixel + 3 * kCountAhead;
                __builtin_prefetch(count + keys.key(later[0], later[1], later[2]), 1);
                distinct += count[keys.key(pixel[0], pixel[1], pixel[2])]++ == 0;
            }
            for (; x < map->width; ++x, pixel += 3) {
                distinct += count[keys.key(pixel[0], pixel[1], pixel[2])]++ == 0;
            }
            continue;
        }
        for (int32_t x = 0; x < map->width; ++x) {
            const uint32_t rgb = map->getPacked(map, x, y);
            distinct += count[keys.key(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)]++ == 0;
        }
    }
    if (isCancelled(cancel))
        return false;
    // The lower and upper halves of the keys are read on two threads, each into room for all.
    colours.reserve(distinct);
    std::vector<ColourCount> upper;
    upper.reserve(distinct);
    splitInTwoHalves(uint32_t{1} << 24, [&](uint32_t first, uint32_t end) {
        std::vector<ColourCount>& found = first == 0 ? colours : upper;
        for (uint32_t key = first; key < end; ++key) {
            if ((key & 15) == 0)
                readAhead(count + key);
            if (count[key] != 0)
                found.push_back({key, count[key]});
        }
        return true;
    });
    colours.insert(colours.end(), upper.begin(), upper.end());
    return true;
}

} // namespace

bool octreeCountColours(const RgbMap* map, std::vector<ColourCount>& colours, const std::atomic<bool>* cancel,
                        size_t bytesPerColour, const TraceImage* leaveOutTransparentOf)
{
    static const ColourKeys keys;
    colours.clear();
    // While this thread counts, the spare core warms memory for what comes next in step with the
    // colours found so far; what is left unused goes back to the system when it is done.
    const size_t pixels = static_cast<size_t>(map->width) * static_cast<size_t>(map->height);
    if (pixels <= kSortedCountMostPixels)
        return countColoursBySorting(map, keys, colours, cancel, leaveOutTransparentOf) && !colours.empty();
    MemoryWarmer memory = MemoryWarmer::forBlockCache(std::min(pixels, size_t{1} << 24) * bytesPerColour);
    memory.warmAhead(0);
    return countColours(map, keys, colours, cancel, memory, bytesPerColour, leaveOutTransparentOf) && !colours.empty();
}
