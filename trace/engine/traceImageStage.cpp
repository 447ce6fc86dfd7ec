// The trace stage: the last preview becomes the list of colour layers, delivered once and complete.
#include "engine/EngineState.h"

#include "CoreAssert.h"
#include "quantize/ImageMaps.h"
#include "tracer/traceMaskToPaths.h"

#include <cstring>
#include <new>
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

// Paints the mask of palette entry `index` into the preview: its pixels black; the others white,
// or left as they are with Stack Scan so that every darker entry stays black. Alpha is never written.
void paintLayerMask(const IndexedMap* map, TraceImage& preview, int32_t index, bool scanStack)
{
    unsigned char* pixel = preview.pImage;
    for (int32_t y = 0; y < map->height; ++y) {
        const int32_t* row = map->rows[y];
        for (int32_t x = 0; x < map->width; ++x, pixel += 4) {
            if (row[x] == index)
                std::memset(pixel, 0, 3);
            else if (!scanStack)
                std::memset(pixel, 255, 3);
        }
    }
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
    const IndexedMap* map = engine->m_iMap;
    TraceImage& preview = engine->m_preview;
    std::memset(preview.pImage, 255, static_cast<size_t>(preview.nWidth) * static_cast<size_t>(preview.nHeight) * 4);
    try {
        std::vector<TraceResult> results;
        bool cancelled = isCancelled(cancel);
        for (int32_t i = 0; i < map->ncolor; ++i) {
            if (cancelled)
                return;
            paintLayerMask(map, preview, i, engine->m_bScanStack);
            TraceResult layer = makeLayer(i, map->palette[i][0], map->palette[i][1], map->palette[i][2]);
            if (!traceMaskToPaths(preview, layer.paths, &cancel))
                return;
            results.push_back(std::move(layer));
            cancelled = isCancelled(cancel);
        }
        if (!cancelled)
            deliver(engine, results);
    } catch (const std::bad_alloc&) {
        // Out of memory while assembling the list: the trace delivers nothing.
    }
}
