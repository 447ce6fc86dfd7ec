// The trace stage: the last preview becomes the list of colour layers, delivered once and complete.
#include "engine/EngineState.h"

#include "Core.h"
#include "engine/DetailedTrace.h"
#include "engine/OpaquePixels.h"
#include "quantize/ByteIndexedMap.h"
#include "quantize/ImageMaps.h"
#include "support/simd/Kernels.h"
#include "tracer/TraceBitmap.h"
#include "tracer/traceMaskToPaths.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A layer of one flat opaque colour without outlines yet.
TraceResult makeLayer(int32_t index, int32_t red, int32_t green, int32_t blue)
{
    TraceResult layer;
    layer.nIndex = index;
    layer.fLineWidth = 1.0f;
    layer.nRed = red;
    layer.nGreen = green;
    layer.nBlue = blue;
    layer.nAlpha = 255;
    return layer;
}

uint32_t toPixel(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    const unsigned char bytes[4] = {red, green, blue, alpha};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

// Paints the whole mask of palette entry `index` from the map's index bytes: its pixels opaque black,
// the others opaque white; with Stack Scan the pixels of every darker entry are black too, as if the
// masks of all earlier entries had been painted over one another.
void paintLayerMask(const IndexedMap* map, const unsigned char* indexBytes, unsigned char* mask, int32_t index,
                    bool scanStack)
{
    // One opaque pixel as four bytes in memory order R, G, B, A.
    const uint32_t black = toPixel(0, 0, 0, 255);
    const uint32_t white = toPixel(255, 255, 255, 255);
    const unsigned char* byte = indexBytes;
    unsigned char* pixel = mask;
    for (int32_t y = 0; y < map->height; ++y) {
        for (int32_t x = 0; x < map->width; ++x, pixel += 4) {
            const int32_t i = *byte++;
            const bool inside = scanStack ? i <= index : i == index;
            const uint32_t value = inside ? black : white;
            std::memcpy(pixel, &value, sizeof value);
        }
    }
}

// Kept transparency: the pixels of a mask that are not set in `opaque` become opaque white.
void whitenTransparentPixels(unsigned char* mask, const TraceBitmap* opaque)
{
    const uint32_t white = toPixel(255, 255, 255, 255);
    unsigned char* pixel = mask;
    for (int32_t y = 0; y < opaque->nHeight; ++y)
        for (int32_t x = 0; x < opaque->nWidth; ++x, pixel += 4)
            if (!bitmapPixelIsSet(opaque, x, y))
                std::memcpy(pixel, &white, sizeof white);
}

// The index bytes the layers' bitmaps are made from: the map's own, or those of its enlargement for
// a detailed trace, with the pixels that may belong to a layer when transparency is kept.
struct LayerPicture {
    const unsigned char* indexBytes; // width × height indices, rows without gaps
    int32_t width;
    int32_t height;
    const TraceBitmap* opaque; // null unless transparency is kept
};

// The tracer's bitmap of palette entry `index`, made from the picture's index bytes: exactly the
// pixels that tracing its painted mask (opaque black inside, opaque white elsewhere) would find, less
// those not set in the picture's opaque pixels when it has them. Null when the cancel flag is set or
// memory runs out.
TraceBitmap* layerBitmap(const LayerPicture& picture, int32_t index, bool scanStack, const std::atomic<bool>& cancel)
{
    TraceBitmap* bitmap = newBitmap(picture.width, picture.height);
    if (bitmap == nullptr)
        return nullptr;
    const Kernels& kernel = kernels();
    for (int32_t y = 0; y < picture.height; ++y) {
        uint64_t* words = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
        kernel.layerRowBitsOfBytes(picture.indexBytes + static_cast<size_t>(y) * static_cast<size_t>(picture.width),
                                   picture.width, words, index, scanStack);
        if (isCancelled(cancel)) {
            freeBitmap(bitmap);
            return nullptr;
        }
    }
    if (picture.opaque)
        keepOpaquePixels(bitmap, picture.opaque);
    return bitmap;
}

// Pixel art's Stack Scan: the pixels of entry `index` and, one pixel deep, those of darker entries (drawn
// over it) around them, diagonal ones too, so that the layer lies under every edge and corner it shares
// with a darker neighbour and no renderer shows a seam there; far fewer outline steps than covering
// every darker pixel. Null when
// the cancel flag is set or memory runs out.
TraceBitmap* underlapBitmap(const LayerPicture& picture, int32_t index, const std::atomic<bool>& cancel)
{
    TraceBitmap* bitmap = newBitmap(picture.width, picture.height);
    if (bitmap == nullptr)
        return nullptr;
    const int32_t width = picture.width;
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<int32_t>(picture.indexBytes[static_cast<size_t>(y) * static_cast<size_t>(width) + x]);
    };
    for (int32_t y = 0; y < picture.height; ++y) {
        // A new bitmap's words are not cleared.
        std::memset(bitmapWord(bitmap, 0, y), 0, static_cast<size_t>(bitmap->nWordsPerRow) * sizeof(uint64_t));
        for (int32_t x = 0; x < width; ++x) {
            const int32_t here = at(x, y);
            bool inside = here == index;
            for (int32_t ny = std::max(0, y - 1); !inside && here < index && ny <= std::min(picture.height - 1, y + 1);
                 ++ny)
                for (int32_t nx = std::max(0, x - 1); !inside && nx <= std::min(width - 1, x + 1); ++nx)
                    inside = at(nx, ny) == index;
            if (inside)
                *bitmapWord(bitmap, x, y) |= kTraceBitmapLeftmostBit >> (x & 63);
        }
        if (isCancelled(cancel)) {
            freeBitmap(bitmap);
            return nullptr;
        }
    }
    if (picture.opaque)
        keepOpaquePixels(bitmap, picture.opaque);
    return bitmap;
}

// Layers handed out one at a time to the tracing threads; each layer's result lands in its own slot,
// so the list is the same whichever thread traced which layer.
struct LayerQueue {
    const IndexedMap* map;
    int32_t count;       // the layers traced: palette entries 0 … count − 1
    LayerPicture ofMap;  // the map's own index bytes, painted into the preview
    LayerPicture traced; // the index bytes traced: ofMap's, or their enlargement
    bool scanStack;
    bool underlap; // pixel art's Stack Scan (underlapBitmap)
    const TraceParams& params;
    unsigned char* preview;
    const std::atomic<bool>& cancel;
    std::vector<TraceResult>& results;
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};

    // Traces layers until none is left, a trace fails or a cancel arrives. Each layer's bitmap comes
    // straight from the traced index bytes; the mask of the last layer is also painted into the preview,
    // which ends as the picture of the last mask traced.
    void work()
    {
        for (;;) {
            const int32_t i = next.fetch_add(1);
            if (i >= count || failed.load() || isCancelled(cancel))
                return;
            if (i == count - 1) {
                paintLayerMask(map, ofMap.indexBytes, preview, i, scanStack);
                if (ofMap.opaque)
                    whitenTransparentPixels(preview, ofMap.opaque);
            }
            TraceResult& layer = results[static_cast<size_t>(i)];
            layer = makeLayer(i, map->palette[i][0], map->palette[i][1], map->palette[i][2]);
            try {
                TraceBitmap* bitmap
                    = underlap ? underlapBitmap(traced, i, cancel) : layerBitmap(traced, i, scanStack, cancel);
                if (!traceBitmapToPaths(bitmap, layer.paths, &cancel, params))
                    failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    }
};

// Traces the layers of the first results.size() palette entries of map, from the index bytes of
// `traced`, on the calling thread and, when a second thread can be had, on that one too. Leaves in
// `preview` the mask of the last layer traced, painted from `ofMap`. False when a trace failed or a
// cancel arrived.
bool traceAllLayers(const IndexedMap* map, const LayerPicture& ofMap, const LayerPicture& traced, bool scanStack,
                    const TraceParams& params, TraceImage& preview, const std::atomic<bool>& cancel,
                    std::vector<TraceResult>& results)
{
    LayerQueue queue{map,
                     static_cast<int32_t>(results.size()),
                     ofMap,
                     traced,
                     scanStack && !params.bPixelEdges,
                     scanStack && params.bPixelEdges,
                     params,
                     preview.pImage,
                     cancel,
                     results};
    std::thread second;
    if (queue.count > 1) {
        try {
            second = std::thread([&] { queue.work(); });
        } catch (const std::system_error&) {
            // No second thread: the calling thread traces every layer.
        }
    }
    queue.work();
    if (second.joinable())
        second.join();
    return !queue.failed.load() && !isCancelled(cancel);
}

void deliver(TraceImageEngine* engine, const std::vector<TraceResult>& results)
{
    if (engine->m_resultCallback)
        engine->m_resultCallback(results);
}

} // namespace

namespace {

// One black layer traced by traceInto(paths), which returns false when cancelled or out of memory.
template <typename Trace> void traceBlackLayer(TraceImageEngine* engine, const Trace& traceInto)
{
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    try {
        std::vector<TraceResult> results;
        if (isCancelled(cancel))
            return;
        TraceResult layer = makeLayer(0, 0, 0, 0);
        if (!traceInto(layer.paths))
            return;
        results.push_back(std::move(layer));
        if (!isCancelled(cancel))
            deliver(engine, results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    }
}

// The black pixels of the preview traced as one black layer.
void tracePreviewAsBlackLayer(TraceImageEngine* engine)
{
    CORE_ASSERT(!engine->m_preview.empty(), "m_preview.pImage");
    traceBlackLayer(engine, [engine](std::vector<TracePath>& paths) {
        const TraceImage& preview = engine->m_preview.image();
        return traceMaskToPaths({engine->m_preview.pixels(), preview.nWidth, preview.nHeight}, paths,
                                &engine->m_bCancelTraceImage, traceParamsAt(engine, 1));
    });
}

// One black layer traced from the bitmap of a picture enlarged detail times that makeBitmap(cancel)
// returns (null when cancelled or out of memory).
template <typename Make> void traceEnlargedBlackLayer(TraceImageEngine* engine, int32_t detail, const Make& makeBitmap)
{
    traceBlackLayer(engine, [&](std::vector<TracePath>& paths) {
        const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
        BitmapOwner bitmap = makeBitmap(cancel);
        return bitmap && traceBitmapToPaths(bitmap.release(), paths, &cancel, traceParamsAt(engine, detail));
    });
}

// The index bytes of a Colour trace at detail: the map's own at detail 1, else the enlargement of the
// smoothed picture the preview kept, made into `enlarged`. False when cancelled or when the preview
// kept no picture.
bool tracedLayerPicture(const TraceImageEngine* engine, int32_t detail, const LayerPicture& ofMap,
                        DetailedIndexPicture& enlarged, BitmapOwner& opaque, LayerPicture& traced)
{
    traced = ofMap;
    if (detail == 1)
        return true;
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    if (!engine->m_pDetailSource || engine->m_pDetailSourceMap != engine->m_iMap)
        return false;
    if (!detailedIndexPicture(engine->m_pDetailSource.get(), engine->m_iMap, detail, cancel, enlarged))
        return false;
    traced = {enlarged.bytes.get(), enlarged.width, enlarged.height, nullptr};
    if (ofMap.opaque) {
        opaque = detailedOpaquePixels(engine->m_traceImage, detail, cancel);
        if (!opaque)
            return false;
        traced.opaque = opaque.get();
    }
    return true;
}

} // namespace

// The Edge preview is the mask of its one black layer; a detailed trace reads it enlarged.
void traceImageWithEdgeMode(TraceImageEngine* engine)
{
    const int32_t detail = traceDetailOf(engine);
    if (detail == 1) {
        tracePreviewAsBlackLayer(engine);
        return;
    }
    CORE_ASSERT(!engine->m_preview.empty(), "m_preview.pImage");
    traceEnlargedBlackLayer(engine, detail, [engine, detail](const std::atomic<bool>& cancel) {
        const TraceImage& preview = engine->m_preview.image();
        return detailedPreviewBitmap({engine->m_preview.pixels(), preview.nWidth, preview.nHeight}, detail, cancel);
    });
}

// The black-and-white preview is the mask of its one black layer, as the Edge preview is; a detailed
// trace cuts the enlarged grey picture at the preview's cutoff instead.
void traceImageWithBlackWhiteMode(TraceImageEngine* engine)
{
    const int32_t detail = traceDetailOf(engine);
    if (detail == 1) {
        tracePreviewAsBlackLayer(engine);
        return;
    }
    traceEnlargedBlackLayer(engine, detail, [engine, detail](const std::atomic<bool>& cancel) {
        return detailedBlackWhiteBitmap(engine, detail, cancel);
    });
}

void traceImageWithColorMode(TraceImageEngine* engine)
{
    CORE_ASSERT(engine->m_iMap != nullptr, "m_iMap");
    CORE_ASSERT(!engine->m_preview.empty(), "m_preview.pImage");
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    try {
        // Without its background the list leaves out the last layer, the one painted first.
        const int32_t ncolor = engine->m_iMap->ncolor;
        const bool removed = engine->m_bRemoveBackground && ncolor > 0;
        std::vector<TraceResult> results(static_cast<size_t>(removed ? ncolor - 1 : ncolor));
        if (isCancelled(cancel))
            return;
        // The quantizer gives its map as index bytes.
        const unsigned char* indexBytes = byteIndexedMapBytes(engine->m_iMap);
        CORE_ASSERT(indexBytes != nullptr, "byteIndexedMapBytes(m_iMap)");
        const TraceBitmap* opaque
            = engine->m_pOpaquePixelsMap == engine->m_iMap ? engine->m_pOpaquePixels.get() : nullptr;
        const LayerPicture ofMap{indexBytes, engine->m_iMap->width, engine->m_iMap->height, opaque};
        // Without a layer to trace there is nothing to enlarge.
        const int32_t detail = results.empty() ? 1 : traceDetailOf(engine);
        DetailedIndexPicture enlarged;
        BitmapOwner enlargedOpaque;
        LayerPicture traced{};
        if (!tracedLayerPicture(engine, detail, ofMap, enlarged, enlargedOpaque, traced))
            return;
        // The last layer's mask is painted over the whole preview.
        TraceImage preview = engine->m_preview.image();
        preview.pImage = engine->m_preview.pixelsToOverwrite();
        if (traceAllLayers(engine->m_iMap, ofMap, traced, engine->m_bScanStack, traceParamsAt(engine, detail), preview,
                           cancel, results))
            deliver(engine, results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    }
}
