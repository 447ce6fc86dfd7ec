// The colour quantizer's palette: the map's colours counted in tree order, and the palette that the
// octree of those colours gives once pruned, computed without building the tree's nodes. This is
// the path the product runs (rgbMapQuantize: count colours, palette of colours, nearest colour,
// index map); a fix to the quantizer goes here, in octreeCountColours.cpp (the count) and
// octreePaletteOfColours.cpp. The plain tree of nodes in quantize/reference/Octree.h gives the same
// palette step by step; the tests compare the two.
#pragma once

#include "quantize/ImageMaps.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// A colour of the map and its number of pixels. key interleaves the components' bits from the top
// (red, green, blue at each bit), so ascending keys follow the tree's child slots depth first.
struct ColourCount {
    uint32_t key;
    uint32_t count;
};

// Counts the pixels of every colour of the map into `colours`, in key order. While it counts, a
// second thread warms memory for bytesPerColour bytes per colour found, which the next steps take
// from the block cache. False when cancelled or the map is empty. Throws std::bad_alloc. Runs on
// the calling thread, which clears and reads the table in two halves with a second thread; a small
// map (up to 2 MP) is counted by sorting its colours instead, with neither table nor warming.
// leaveOutTransparentOf (may be null): an RGBA image of the map's size whose transparent pixels
// (alpha below kOpaqueAlphaMinimum) are not counted; false too when no pixel is left.
bool octreeCountColours(const RgbMap* map, std::vector<ColourCount>& colours, const std::atomic<bool>* cancel,
                        size_t bytesPerColour, const TraceImage* leaveOutTransparentOf = nullptr);

// The palette that building the tree of `size` colours (in strictly ascending key order), pruning
// it to at most ncolor leaves and collecting the leaves' mean colours gives, in the same order;
// computed without the tree's nodes. count receives the number of entries. Throws std::bad_alloc.
// Its arrays take about kOctreePaletteBytesPerColour bytes per colour. Calling thread only.
void octreePaletteOfColours(const ColourCount* colours, size_t size, int32_t ncolor, unsigned char (*entries)[3],
                            int32_t& count);

// Per colour: twice (parent, children's exclusive or, width, child count, gone and marked flags), the
// inner nodes' runs, the weights, and the sorted, spare and fresh queue entries with the lists of
// changed parents.
constexpr size_t kOctreePaletteBytesPerColour = 96;

// The colour (red bits 0-7, green 8-15, blue 16-23) of a key of ColourCount, a byte of the key at
// a time.
inline uint32_t colourOfKey(uint32_t key)
{
    static const struct KeyBytes {
        uint32_t colour[3][256];
        KeyBytes()
        {
            for (uint32_t b = 0; b < 3; ++b) {
                for (uint32_t v = 0; v < 256; ++v) {
                    const uint32_t bits = v << (8 * b);
                    uint32_t rgb = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        rgb |= ((bits >> (3 * bit + 2)) & 1u) << bit | ((bits >> (3 * bit + 1)) & 1u) << (bit + 8)
                            | ((bits >> (3 * bit)) & 1u) << (bit + 16);
                    }
                    colour[b][v] = rgb;
                }
            }
        }
    } keyBytes;
    return keyBytes.colour[0][key & 0xFF] | keyBytes.colour[1][(key >> 8) & 0xFF]
        | keyBytes.colour[2][(key >> 16) & 0xFF];
}
