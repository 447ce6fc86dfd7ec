// The trace stage: the last preview becomes the list of colour layers, delivered once and complete.
#include "engine/EngineState.h"

#include "CoreAssert.h"
#include "quantize/ImageMaps.h"
#include "tracer/traceMaskToPaths.h"

#include <cstring>
#include <memory>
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

// Paints the whole mask of palette entry `index`: its pixels opaque black, the others opaque white;
// with Stack Scan the pixels of every darker entry are black too, as if the masks of all earlier
// entries had been painted over one another.
void paintLayerMask(const IndexedMap* map, unsigned char* mask, int32_t index, bool scanStack)
{
    // One opaque pixel as four bytes in memory order R, G, B, A.
    const uint32_t black = toPixel(0, 0, 0, 255);
    const uint32_t white = toPixel(255, 255, 255, 255);
    unsigned char* pixel = mask;
    for (int32_t y = 0; y < map->height; ++y) {
        const int32_t* row = map->rows[y];
        for (int32_t x = 0; x < map->width; ++x, pixel += 4) {
            const bool inside = scanStack ? row[x] <= index : row[x] == index;
            const uint32_t value = inside ? black : white;
            std::memcpy(pixel, &value, sizeof value);
        }
    }
}

// Layers handed out one at a time to the tracing threads; each layer's result lands in its own slot,
// so the list is the same whichever thread traced which layer.
struct LayerQueue {
    const IndexedMap* map;
    bool scanStack;
    const std::atomic<bool>& cancel;
    std::vector<TraceResult>& results;
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};

    // Traces layers into `mask` until none is left, a trace fails or a cancel arrives; returns the
    // last layer whose mask was painted into `mask`, or -1.
    int32_t work(unsigned char* mask)
    {
        int32_t painted = -1;
        const TraceImage image{mask, map->width, map->height};
        for (;;) {
            const int32_t i = next.fetch_add(1);
            if (i >= map->ncolor || failed.load() || isCancelled(cancel))
                return painted;
            paintLayerMask(map, mask, i, scanStack);
            painted = i;
            TraceResult& layer = results[static_cast<size_t>(i)];
            layer = makeLayer(i, map->palette[i][0], map->palette[i][1], map->palette[i][2]);
            try {
                if (!traceMaskToPaths(image, layer.paths, &cancel))
                    failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    }
};

// Traces every layer on the calling thread and, when a second thread and its mask buffer can be had,
// on that one too. Leaves in `preview` the mask of the last layer. False when a trace failed or a
// cancel arrived.
bool traceAllLayers(const IndexedMap* map, bool scanStack, TraceImage& preview, const std::atomic<bool>& cancel,
                    std::vector<TraceResult>& results)
{
    LayerQueue queue{map, scanStack, cancel, results};
    const size_t bytes = static_cast<size_t>(preview.nWidth) * static_cast<size_t>(preview.nHeight) * 4;
    std::unique_ptr<unsigned char[]> secondMask;
    std::thread second;
    int32_t secondPainted = -1;
    if (map->ncolor > 1) {
        secondMask.reset(new (std::nothrow) unsigned char[bytes]);
        if (secondMask) {
            try {
                second = std::thread([&] { secondPainted = queue.work(secondMask.get()); });
            } catch (const std::system_error&) {
                // No second thread: the calling thread traces every layer.
            }
        }
    }
    const int32_t painted = queue.work(preview.pImage);
    if (second.joinable())
        second.join();
    if (secondPainted > painted)
        std::memcpy(preview.pImage, secondMask.get(), bytes);
    return !queue.failed.load() && !isCancelled(cancel);
}

void deliver(TraceImageEngine* engine, const std::vector<TraceResult>& results)
{
    if (engine->m_resultCallback)
        engine->m_resultCallback(results);
}

} // namespace

void traceImageWithEdgeMode(TraceImageEngine* engine)
{
    CORE_ASSERT(engine->m_preview.pImage != nullptr, "m_preview.pImage");
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    try {
        std::vector<TraceResult> results;
        if (isCancelled(cancel))
            return;
        TraceResult layer = makeLayer(0, 0, 0, 0);
        if (!traceMaskToPaths(engine->m_preview, layer.paths, &cancel))
            return;
        results.push_back(std::move(layer));
        if (!isCancelled(cancel))
            deliver(engine, results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    }
}

void traceImageWithColorMode(TraceImageEngine* engine)
{
    CORE_ASSERT(engine->m_iMap != nullptr, "m_iMap");
    CORE_ASSERT(engine->m_preview.pImage != nullptr, "m_preview.pImage");
    const std::atomic<bool>& cancel = engine->m_bCancelTraceImage;
    try {
        std::vector<TraceResult> results(static_cast<size_t>(engine->m_iMap->ncolor));
        if (isCancelled(cancel))
            return;
        if (traceAllLayers(engine->m_iMap, engine->m_bScanStack, engine->m_preview, cancel, results))
            deliver(engine, results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    }
}
