// Colour-mode preview: bilateral smoothing (after reduction to grey in mode 5), an intermediate
// preview, octree quantization into the engine's index map, and the quantized final preview.
#include "engine/EngineState.h"

#include "engine/BilateralSmooth.h"
#include "engine/DetailedTrace.h"
#include "engine/OpaquePixels.h"

#include "Core.h"
#include "quantize/ByteIndexedMap.h"
#include "quantize/ImageMaps.h"
#include "quantize/PaletteChoice.h"
#include "quantize/rgbMapQuantize.h"
#include "support/BlockCache.h"
#include "support/ReadAhead.h"
#include "support/TwoThreads.h"
#include "support/simd/Kernels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

namespace {

void releaseIndexMap(TraceImageEngine* engine)
{
    engine->m_pOpaquePixels.reset();
    engine->m_pOpaquePixelsMap = nullptr;
    engine->m_pDetailSource.reset();
    engine->m_pDetailSourceMap = nullptr;
    if (engine->m_iMap) {
        engine->m_iMap->destroy(engine->m_iMap);
        engine->m_iMap = nullptr;
    }
}

// Puts smoothed row y into the intermediate picture and, when there is one, the quantizer's map. The
// picture is the smoothed RGB with the source alpha put back; the filter mixes colours across the edge
// of transparent areas, so each colour byte is then limited to its alpha: the picture stays
// premultiplied and a fully transparent pixel stays (0, 0, 0, 0). The map holds that picture seen on
// white: each colour byte plus 255 − alpha, modulo 256, so a transparent pixel reaches the quantizer
// as white. False when the cancel flag is set.
bool restoreAlphaAndMapRow(int y, const unsigned char* rgb, const TraceImage& source, cv::Mat& picture, RgbMap* map,
                           const std::atomic<bool>& cancel)
{
    const int width = picture.cols;
    const unsigned char* src = source.pImage + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    kernels().restoreAlphaRow(rgb, src, width, picture.ptr<unsigned char>(y), map ? map->rows[y] : nullptr);
    return !isCancelled(cancel);
}

// Paints the quantized picture from the map's index bytes: palette colour minus (255 − alpha), modulo
// 256, undoing the compositing over white. False when cancelled midway.
bool paintQuantized(const IndexedMap* map, const unsigned char* indexBytes, const TraceImage& source,
                    TraceImage& preview, const std::atomic<bool>& cancel)
{
    return splitInTwoHalves(map->height, [&](int32_t first, int32_t end) {
        const size_t start = static_cast<size_t>(first) * static_cast<size_t>(map->width) * 4;
        const unsigned char* src = source.pImage + start;
        unsigned char* out = preview.pImage + start;
        const unsigned char* byte = indexBytes + start / 4;
        for (int32_t y = first; y < end; ++y) {
            for (int32_t x = 0; x < map->width; ++x, src += 4, out += 4, ++byte) {
                if ((x & 15) == 0) {
                    readAhead(byte);
                    readAhead(src);
                    writeAhead(out);
                }
                const unsigned char* colour = map->palette[*byte];
                const unsigned char alpha = src[3];
                const unsigned char white = static_cast<unsigned char>(255 - alpha);
                out[0] = static_cast<unsigned char>(colour[0] - white);
                out[1] = static_cast<unsigned char>(colour[1] - white);
                out[2] = static_cast<unsigned char>(colour[2] - white);
                out[3] = alpha;
                if (isCancelled(cancel))
                    return false;
            }
        }
        return true;
    });
}

// Kept transparency: the transparent pixels of the quantized picture become fully transparent, and
// the pixels that may belong to a layer are kept for the trace. False when cancelled or out of memory.
bool keepTransparency(TraceImageEngine* engine, unsigned char* painted, const std::atomic<bool>& cancel)
{
    if (!clearTransparentPixels(engine->m_traceImage, painted, cancel))
        return false;
    engine->m_pOpaquePixels = opaquePixelsOf(engine->m_traceImage, cancel);
    if (!engine->m_pOpaquePixels)
        return false;
    engine->m_pOpaquePixelsMap = engine->m_iMap;
    return true;
}

// Steps up to the intermediate preview: the smoothed picture in `picture` and its map seen on white
// in `map`, which stays null when its memory cannot be had. False when cancelled.
bool smoothSource(TraceImageEngine* engine, cv::Mat& picture, RgbMapOwner& map, const std::atomic<bool>& cancel)
{
    const TraceImage& source = engine->m_traceImage;
    const cv::Mat sourceMat(source.nHeight, source.nWidth, CV_8UC4, source.pImage,
                            static_cast<size_t>(source.nWidth) * 4);
    if (isCancelled(cancel))
        return false;
    // The colour mode smooths the source's colour bytes as they stand (the alpha byte is not read),
    // the grey mode a grey picture expanded to three channels.
    cv::Mat rgb;
    if (engine->m_traceType == kModeColorGray) {
        cv::Mat grey;
        cv::cvtColor(sourceMat, grey, cv::COLOR_RGBA2GRAY);
        if (isCancelled(cancel))
            return false;
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
        if (isCancelled(cancel))
            return false;
    }
    // Each smoothed row goes straight into the picture and the map.
    map.reset(rgbMapCreate(source.nWidth, source.nHeight));
    picture.create(source.nHeight, source.nWidth, CV_8UC4);
    RgbMap* const onWhite = map.get();
    // Pixel art keeps every pixel's own colour.
    if (engine->m_traceType == kModePixel) {
        cv::cvtColor(sourceMat, rgb, cv::COLOR_RGBA2RGB);
        for (int y = 0; y < source.nHeight; ++y)
            if (!restoreAlphaAndMapRow(y, rgb.ptr<unsigned char>(y), source, picture, onWhite, cancel))
                return false;
        return true;
    }
    const int smooth = engine->m_nColorModeSmoothPara;
    return bilateralSmoothRows(rgb.empty() ? sourceMat : rgb, smooth, static_cast<double>(2 * smooth),
                               static_cast<double>(smooth / 2), &cancel, [&](int y, const unsigned char* row) {
                                   return restoreAlphaAndMapRow(y, row, source, picture, onWhite, cancel);
                               });
}

// The index map of the smoothed picture with the chosen palette.
IndexedMap* quantizeWithPalette(const TraceImageEngine* engine, const RgbMap* map, const TraceImage* leaveOut,
                                const std::atomic<bool>& cancel)
{
    const PaletteSettings& palette = engine->m_palette;
    const int32_t ncolor = engine->m_nColorModeColorNumber;
    if (engine->m_traceType == kModePixel && palette.kind == PaletteKind::Octree)
        return rgbMapQuantizePixelArt(map, ncolor, &cancel, leaveOut);
    switch (palette.kind) {
    case PaletteKind::Clean:
        return rgbMapQuantizeClean(map, ncolor, &cancel, leaveOut);
    case PaletteKind::Fixed: {
        unsigned char colours[kFixedPaletteMaximum][3];
        const int32_t count = static_cast<int32_t>(palette.colours.size());
        for (int32_t i = 0; i < count; ++i) {
            colours[i][0] = palette.colours[i].red;
            colours[i][1] = palette.colours[i].green;
            colours[i][2] = palette.colours[i].blue;
        }
        return rgbMapWithFixedPalette(map, colours, count, &cancel, leaveOut);
    }
    case PaletteKind::Octree:
        break;
    }
    return rgbMapQuantize(map, ncolor, &cancel, leaveOut);
}

} // namespace

void previewWithColorMode(TraceImageEngine* engine)
{
    CORE_ASSERT(engine->m_traceImage.pImage != nullptr, "m_traceImage.pImage != NULL");
    const std::atomic<bool>& cancel = engine->m_bCancelPreview;

    cv::Mat smoothed;
    RgbMapOwner rgbMap;
    if (!smoothSource(engine, smoothed, rgbMap, cancel))
        return;
    if (engine->m_previewCallback)
        engine->m_previewCallback(smoothed.data, static_cast<uint32_t>(smoothed.cols),
                                  static_cast<uint32_t>(smoothed.rows), false);
    smoothed.release();
    if (isCancelled(cancel))
        return;

    releaseIndexMap(engine);
    // Without memory for the map the run ends as at a failed quantization: no index map.
    if (!rgbMap)
        return;
    const TraceImage* leaveOut = keepsTransparency(engine) ? &engine->m_traceImage : nullptr;
    engine->m_iMap = quantizeWithPalette(engine, rgbMap.get(), leaveOut, cancel);
    // A detailed trace enlarges the picture the map was quantized from; other traces need it no more.
    if (engine->m_iMap && traceDetailOf(engine) > 1) {
        engine->m_pDetailSource = std::move(rgbMap);
        engine->m_pDetailSourceMap = engine->m_iMap;
    }
    rgbMap.reset();
    const IndexedMap* map = engine->m_iMap;
    if (!map || isCancelled(cancel))
        return;
    // The quantizer's kept memory is not needed from here on and goes back to the system before the
    // painting.
    blockCacheRelease();
    if (isCancelled(cancel))
        return;
    // White first, then painted over.
    TraceImage painted{engine->m_preview.whiteFilled(), map->width, map->height};
    if (isCancelled(cancel))
        return;
    if (!paintQuantized(map, byteIndexedMapBytes(map), engine->m_traceImage, painted, cancel))
        return;
    if (keepsTransparency(engine) && !keepTransparency(engine, painted.pImage, cancel))
        return;
    if (!isCancelled(cancel) && engine->m_previewCallback)
        engine->m_previewCallback(painted.pImage, static_cast<uint32_t>(painted.nWidth),
                                  static_cast<uint32_t>(painted.nHeight), true);
}
