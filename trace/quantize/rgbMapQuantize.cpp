#include "quantize/rgbMapQuantize.h"

#include "quantize/OctreePalette.h"
#include "quantize/PaletteMap.h"
#include "Core.h"

#include <memory>
#include <new>
#include <vector>

namespace {

IndexedMap* quantizeColours(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                            const TraceImage* leaveOutTransparentOf)
{
    std::vector<ColourCount> colours;
    // The palette's memory is warmed while the colours are counted.
    if (!octreeCountColours(rgbmap, colours, cancel, kOctreePaletteBytesPerColour, leaveOutTransparentOf)) {
        return indexedMapWhenNothingCounted(rgbmap, colours, cancel, leaveOutTransparentOf);
    }
    std::unique_ptr<unsigned char[][3]> entries(new (std::nothrow) unsigned char[ncolor][3]);
    if (!entries) {
        return nullptr;
    }
    int32_t count = 0;
    // The palette's arrays are gone before the index map and its table are made, whose memory they
    // leave in the block cache.
    octreePaletteOfColours(colours.data(), colours.size(), ncolor, entries.get(), count);
    return indexedMapOfPalette(rgbmap, entries.get(), count, colours, leaveOutTransparentOf);
}

} // namespace

IndexedMap* rgbMapQuantize(const RgbMap* rgbmap, int32_t ncolor, const std::atomic<bool>* cancel,
                           const TraceImage* leaveOutTransparentOf)
{
    CORE_ASSERT(rgbmap, "rgbmap");
    CORE_ASSERT(ncolor > 0, "ncolor > 0");
    CORE_ASSERT(ncolor <= 256, "ncolor <= 256");
    if (rgbmap->width < 1 || rgbmap->height < 1) {
        return nullptr;
    }
    try {
        return quantizeColours(rgbmap, ncolor, cancel, leaveOutTransparentOf);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
