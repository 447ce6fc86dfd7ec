/*
 * Builds index maps whose palette comes from given colours or from the picture's own, instead of
 * from a colour reduction. Both functions first count the distinct colours of the pixels not left
 * out, then choose entries from that count, and hand both to indexedMapOfPalette, which sorts the
 * entries and assigns the pixels. The pixel art path turns to the clean palette when the count
 * exceeds its limit.
 */
#include "quantize/PaletteChoice.h"

#include "quantize/NearestColor.h"
#include "quantize/OctreePalette.h"
#include "quantize/PaletteMap.h"

#include "Core.h"

#include <new>
#include <vector>

IndexedMap* rgbMapWithFixedPalette(const RgbMap* rgbmap, const unsigned char (*colours)[3], int32_t count,
                                   const std::atomic<bool>* cancel, const TraceImage* leaveOutTransparentOf)
{
    CORE_ASSERT(rgbmap, "rgbmap");
    CORE_ASSERT(count > 0 && count <= 256, "count > 0 && count <= 256");
    if (rgbmap->width < 1 || rgbmap->height < 1) {
        return nullptr;
    }
    try {
        std::vector<ColourCount> counted;
        if (!octreeCountColours(rgbmap, counted, cancel, 0, leaveOutTransparentOf)) {
            // A false count means cancelled or nothing counted; only a picture whose every pixel
            // was left out still gets a map, with no entries.
            return indexedMapWhenNothingCounted(rgbmap, counted, cancel, leaveOutTransparentOf);
        }
        // Only the colours that some counted pixel takes.
        bool used[256] = {};
        // Searching once per distinct colour is enough, since equal pixels share their nearest
        // entry.
        for (const ColourCount& colour : counted) {
            used[nearestPaletteIndex(colours, count, colourOfKey(colour.key))] = true;
        }
        unsigned char entries[256][3];
        int32_t kept = 0;
        // Packs the used colours together in their given order: with only 0 and 3 of four used,
        // they become entries 0 and 1.
        for (int32_t i = 0; i < count; ++i) {
            if (used[i]) {
                for (int c = 0; c < 3; ++c) {
                    entries[kept][c] = colours[i][c];
                }
                ++kept;
            }
        }
        // Last chance to cancel, as indexedMapOfPalette takes no cancel flag.
        if (isCancelled(cancel)) {
            return nullptr;
        }
        return indexedMapOfPalette(rgbmap, entries, kept, counted, leaveOutTransparentOf);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IndexedMap* rgbMapQuantizePixelArt(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                                   const TraceImage* leaveOutTransparentOf)
{
    CORE_ASSERT(rgbmap, "rgbmap");
    CORE_ASSERT(ncolor > 0 && ncolor <= 256, "ncolor > 0 && ncolor <= 256");
    if (rgbmap->width < 1 || rgbmap->height < 1) {
        return nullptr;
    }
    try {
        std::vector<ColourCount> counted;
        if (!octreeCountColours(rgbmap, counted, cancel, 0, leaveOutTransparentOf)) {
            return indexedMapWhenNothingCounted(rgbmap, counted, cancel, leaveOutTransparentOf);
        }
        // With ncolor 16, 16 colours are kept exactly and a 17th leads here; past this test the
        // count fits the 256 entries.
        if (counted.size() > static_cast<size_t>(ncolor)) {
            return rgbMapQuantizeClean(rgbmap, ncolor, cancel, leaveOutTransparentOf);
        }
        unsigned char entries[256][3];
        for (size_t i = 0; i < counted.size(); ++i) {
            // The key interleaves the components' bits, so it is turned back into a packed colour
            // with red in the lowest byte.
            const uint32_t rgb = colourOfKey(counted[i].key);
            entries[i][0] = static_cast<unsigned char>(rgb & 0xFF);
            entries[i][1] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
            entries[i][2] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
        }
        return indexedMapOfPalette(rgbmap, entries, static_cast<int32_t>(counted.size()), counted,
                                   leaveOutTransparentOf);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
