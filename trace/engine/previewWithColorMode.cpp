// Colour-mode preview: bilateral smoothing (after reduction to grey in mode 5), an intermediate
// preview, octree quantization into the engine's index map, and the quantized final preview.
#include "engine/EngineState.h"

#include "CoreAssert.h"
#include "quantize/ImageMaps.h"
#include "quantize/TwoThreads.h"
#include "quantize/rgbMapQuantize.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct RgbMapDeleter {
    void operator()(RgbMap* map) const { map->destroy(map); }
};

// Puts the source alpha back onto the smoothed pixels. The filter mixes colours across the edge of
// transparent areas, so each colour byte is then limited to its alpha: the picture stays premultiplied
// and a fully transparent pixel stays (0, 0, 0, 0), which the quantizer sees as white.
bool restoreAlpha(cv::Mat& smoothed, const TraceImage& source, const std::atomic<bool>& cancel)
{
    return splitInTwoHalves(smoothed.rows, [&](int32_t first, int32_t end) {
        const unsigned char* src = source.pImage + static_cast<size_t>(first) * static_cast<size_t>(smoothed.cols) * 4;
        for (int y = first; y < end; ++y) {
            unsigned char* pixel = smoothed.ptr<unsigned char>(y);
            for (int x = 0; x < smoothed.cols; ++x, pixel += 4, src += 4) {
                const unsigned char alpha = src[3];
                pixel[3] = alpha;
                pixel[0] = std::min(pixel[0], alpha);
                pixel[1] = std::min(pixel[1], alpha);
                pixel[2] = std::min(pixel[2], alpha);
                if (isCancelled(cancel))
                    return false;
            }
        }
        return true;
    });
}

// Paints the quantized picture: palette colour minus (255 − alpha), modulo 256, undoing the
// compositing over white. False when cancelled midway.
bool paintQuantized(const IndexedMap* map, const TraceImage& source, TraceImage& preview,
                    const std::atomic<bool>& cancel)
{
    return splitInTwoHalves(map->height, [&](int32_t first, int32_t end) {
        const size_t start = static_cast<size_t>(first) * static_cast<size_t>(map->width) * 4;
        const unsigned char* src = source.pImage + start;
        unsigned char* out = preview.pImage + start;
        const bool ownRows = indexedMapHasOwnOperations(map);
        for (int32_t y = first; y < end; ++y) {
            const int32_t* indices = map->rows[y];
            for (int32_t x = 0; x < map->width; ++x, src += 4, out += 4) {
                const unsigned char* colour = map->palette[ownRows ? indices[x] : map->getIndex(map, x, y)];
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

// Steps up to the intermediate preview: the smoothed RGBA picture, or an empty matrix when cancelled.
cv::Mat smoothSource(TraceImageEngine* engine, const std::atomic<bool>& cancel)
{
    const TraceImage& source = engine->m_traceImage;
    const cv::Mat sourceMat(source.nHeight, source.nWidth, CV_8UC4, source.pImage,
                            static_cast<size_t>(source.nWidth) * 4);
    if (isCancelled(cancel))
        return {};
    cv::Mat rgb;
    if (engine->m_traceType == kModeColorGray) {
        cv::Mat grey;
        cv::cvtColor(sourceMat, grey, cv::COLOR_RGBA2GRAY);
        if (isCancelled(cancel))
            return {};
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    } else {
        cv::cvtColor(sourceMat, rgb, cv::COLOR_RGBA2RGB);
    }
    if (isCancelled(cancel))
        return {};
    const int smooth = engine->m_nColorModeSmoothPara;
    cv::Mat smoothed;
    cv::bilateralFilter(rgb, smoothed, smooth, static_cast<double>(2 * smooth), static_cast<double>(smooth / 2),
                        cv::BORDER_DEFAULT);
    rgb.release();
    if (isCancelled(cancel))
        return {};
    cv::Mat smoothedRgba;
    cv::cvtColor(smoothed, smoothedRgba, cv::COLOR_RGB2RGBA);
    if (isCancelled(cancel))
        return {};
    if (!restoreAlpha(smoothedRgba, source, cancel))
        return {};
    return smoothedRgba;
}

} // namespace

void previewWithColorMode(TraceImageEngine* engine)
{
    CORE_ASSERT(engine->m_traceImage.pImage != nullptr, "m_traceImage.pImage != NULL");
    const std::atomic<bool>& cancel = engine->m_bCancelPreview;

    cv::Mat smoothed = smoothSource(engine, cancel);
    if (smoothed.empty())
        return;
    if (engine->m_previewCallback)
        engine->m_previewCallback(smoothed.data, static_cast<uint32_t>(smoothed.cols),
                                  static_cast<uint32_t>(smoothed.rows), false);
    if (isCancelled(cancel))
        return;

    if (engine->m_iMap) {
        engine->m_iMap->destroy(engine->m_iMap);
        engine->m_iMap = nullptr;
    }
    {
        const TraceImage smoothedImage{smoothed.data, smoothed.cols, smoothed.rows};
        std::unique_ptr<RgbMap, RgbMapDeleter> rgbMap(rgbMapFromImage(&smoothedImage));
        if (!rgbMap)
            return;
        smoothed.release();
        engine->m_iMap = rgbMapQuantize(rgbMap.get(), engine->m_nColorModeColorNumber, &cancel);
    }
    const IndexedMap* map = engine->m_iMap;
    if (!map || isCancelled(cancel))
        return;

    TraceImage& preview = engine->m_preview;
    std::memset(preview.pImage, 255, static_cast<size_t>(map->width) * static_cast<size_t>(map->height) * 4);
    if (isCancelled(cancel))
        return;
    if (!paintQuantized(map, engine->m_traceImage, preview, cancel))
        return;
    preview.nWidth = map->width;
    preview.nHeight = map->height;
    if (!isCancelled(cancel) && engine->m_previewCallback)
        engine->m_previewCallback(preview.pImage, static_cast<uint32_t>(preview.nWidth),
                                  static_cast<uint32_t>(preview.nHeight), true);
}
