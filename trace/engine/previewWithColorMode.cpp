// Colour-mode preview: bilateral smoothing (after reduction to grey in mode 5), an intermediate
// preview, octree quantization into the engine's index map, and the quantized final preview.
#include "engine/EngineState.h"

#include "engine/BilateralSmooth.h"

#include "support/BlockCache.h"
#include "Core.h"
#include "support/ReadAhead.h"
#include "quantize/ImageMaps.h"
#include "support/TwoThreads.h"
#include "quantize/rgbMapQuantize.h"

#include <opencv2/imgproc.hpp>

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void releaseIndexMap(TraceImageEngine* engine)
{
    blockCacheGive(engine->m_pIndexBytes);
    engine->m_pIndexBytes = nullptr;
    engine->m_pIndexBytesMap = nullptr;
    if (engine->m_iMap) {
        engine->m_iMap->destroy(engine->m_iMap);
        engine->m_iMap = nullptr;
    }
}

// Eight pixels of a row into the picture and, with kWithMap, the map: the smoothed colours limited
// to the source alpha, the alpha put back, and that plus 255 − alpha, modulo 256.
template <bool kWithMap>
__attribute__((target("avx2"))) void restoreAlphaAndMapEight(const unsigned char* rgb, const unsigned char* src,
                                                              unsigned char* pixel, unsigned char* onWhite)
{
    // Reads 32 bytes at rgb, of which the eight pixels' 24.
    const __m256i colourBytes = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgb)), _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
    const __m256i toFour = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i colour = _mm256_shuffle_epi8(colourBytes, toFour);
    const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i alphaEverywhere = _mm256_shuffle_epi8(
        source, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const __m256i alpha = _mm256_and_si256(source, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    // The fourth byte of colour is 0, so the minimum leaves room for the alpha.
    const __m256i picture = _mm256_or_si256(_mm256_min_epu8(colour, alphaEverywhere), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixel), picture);
    if (kWithMap) {
        const __m256i white = _mm256_xor_si256(alphaEverywhere, _mm256_set1_epi32(-1));
        const __m256i seen = _mm256_add_epi8(picture, white);
        const __m256i toThree = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i three = _mm256_shuffle_epi8(seen, toThree);
        const __m128i low = _mm256_castsi256_si128(three);
        const __m128i high = _mm256_extracti128_si256(three, 1);
        // Exactly 24 bytes: the map's next row may be another thread's.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(onWhite), low);
        const int lowEnd = _mm_extract_epi32(low, 2);
        std::memcpy(onWhite + 8, &lowEnd, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(onWhite + 12), high);
        const int highEnd = _mm_extract_epi32(high, 2);
        std::memcpy(onWhite + 20, &highEnd, 4);
    }
}

// Puts smoothed row y into the intermediate picture and, when there is one, the quantizer's map. The
// picture is the smoothed RGB with the source alpha put back; the filter mixes colours across the edge
// of transparent areas, so each colour byte is then limited to its alpha: the picture stays
// premultiplied and a fully transparent pixel stays (0, 0, 0, 0). The map holds that picture seen on
// white: each colour byte plus 255 − alpha, modulo 256, so a transparent pixel reaches the quantizer
// as white. The cancel flag is tested after every pixel, or after every eight that one instruction
// handles together; false when cancelled midway.
template <bool kWithMap>
bool restoreAlphaAndMapRow(int y, const unsigned char* rgb, const TraceImage& source, cv::Mat& picture, RgbMap* map,
                           const std::atomic<bool>& cancel)
{
    static const bool eightAtOnce = __builtin_cpu_supports("avx2");
    const int width = picture.cols;
    const unsigned char* src = source.pImage + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    unsigned char* pixel = picture.ptr<unsigned char>(y);
    unsigned char* onWhite = kWithMap ? map->rows[y] : nullptr;
    int x = 0;
    // The last eight-pixel step reads eight bytes past its pixels' colours, which must be the row's.
    for (; eightAtOnce && x + 11 <= width; x += 8) {
        if ((x & 15) == 0) {
            readAhead(src + 4 * x);
            writeAhead(pixel + 4 * x);
            if (kWithMap)
                writeAhead(onWhite + 3 * x);
        }
        restoreAlphaAndMapEight<kWithMap>(rgb + 3 * x, src + 4 * x, pixel + 4 * x, kWithMap ? onWhite + 3 * x : nullptr);
        if (isCancelled(cancel))
            return false;
    }
    for (; x < width; ++x) {
        const unsigned char alpha = src[4 * x + 3];
        const auto white = static_cast<unsigned char>(255 - alpha);
        for (int c = 0; c < 3; ++c) {
            pixel[4 * x + c] = std::min(rgb[3 * x + c], alpha);
            if (kWithMap)
                onWhite[3 * x + c] = static_cast<unsigned char>(pixel[4 * x + c] + white);
        }
        pixel[4 * x + 3] = alpha;
        if (isCancelled(cancel))
            return false;
    }
    return true;
}

// Paints the quantized picture: palette colour minus (255 − alpha), modulo 256, undoing the
// compositing over white; and writes each pixel's index as a byte into indexBytes. False when
// cancelled midway.
bool paintQuantized(const IndexedMap* map, const TraceImage& source, TraceImage& preview, unsigned char* indexBytes,
                    const std::atomic<bool>& cancel)
{
    return splitInTwoHalves(map->height, [&](int32_t first, int32_t end) {
        const size_t start = static_cast<size_t>(first) * static_cast<size_t>(map->width) * 4;
        const unsigned char* src = source.pImage + start;
        unsigned char* out = preview.pImage + start;
        unsigned char* byte = indexBytes + start / 4;
        const bool ownRows = indexedMapHasOwnOperations(map);
        for (int32_t y = first; y < end; ++y) {
            const int32_t* indices = map->rows[y];
            for (int32_t x = 0; x < map->width; ++x, src += 4, out += 4, ++byte) {
                if ((x & 15) == 0) {
                    readAhead(indices + x);
                    readAhead(src);
                    writeAhead(out);
                    writeAhead(byte);
                }
                const int32_t index = ownRows ? indices[x] : map->getIndex(map, x, y);
                *byte = static_cast<unsigned char>(index);
                const unsigned char* colour = map->palette[index];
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

// Steps up to the intermediate preview: the smoothed picture in `picture` and its map seen on white
// in `map`, which stays null when its memory cannot be had. False when cancelled.
bool smoothSource(TraceImageEngine* engine, cv::Mat& picture, RgbMapOwner& map,
                  const std::atomic<bool>& cancel)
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
    const int smooth = engine->m_nColorModeSmoothPara;
    return bilateralSmoothRows(rgb.empty() ? sourceMat : rgb, smooth, static_cast<double>(2 * smooth),
                               static_cast<double>(smooth / 2), &cancel, [&](int y, const unsigned char* row) {
                                   return onWhite ? restoreAlphaAndMapRow<true>(y, row, source, picture, onWhite, cancel)
                                                  : restoreAlphaAndMapRow<false>(y, row, source, picture, nullptr, cancel);
                               });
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
    engine->m_iMap = rgbMapQuantize(rgbMap.get(), engine->m_nColorModeColorNumber, &cancel);
    rgbMap.reset();
    const IndexedMap* map = engine->m_iMap;
    if (!map || isCancelled(cancel))
        return;
    // A new image's preview buffer has had no pages yet: it changes places with memory the quantizer
    // gave back, whose pages are there. The quantizer's other kept memory is not needed from here on
    // and goes back to the system before the painting.
    TraceImage& preview = engine->m_preview;
    if (engine->m_bPreviewIsWhite) {
        const size_t bytes = static_cast<size_t>(preview.nWidth) * static_cast<size_t>(preview.nHeight) * 4;
        if (auto* used = static_cast<unsigned char*>(blockCacheTake(bytes))) {
            blockCacheGive(preview.pImage);
            preview.pImage = used;
        }
    }
    blockCacheRelease();

    // White first, then painted over.
    engine->m_bPreviewIsWhite = false;
    fillWhite(preview.pImage, static_cast<size_t>(map->width) * static_cast<size_t>(map->height) * 4);
    if (isCancelled(cancel))
        return;
    auto* indexBytes = static_cast<unsigned char*>(
        blockCacheTake(static_cast<size_t>(map->width) * static_cast<size_t>(map->height)));
    if (!indexBytes)
        return;
    engine->m_pIndexBytes = indexBytes;
    if (!paintQuantized(map, engine->m_traceImage, preview, indexBytes, cancel))
        return;
    engine->m_pIndexBytesMap = map;
    preview.nWidth = map->width;
    preview.nHeight = map->height;
    if (!isCancelled(cancel) && engine->m_previewCallback)
        engine->m_previewCallback(preview.pImage, static_cast<uint32_t>(preview.nWidth),
                                  static_cast<uint32_t>(preview.nHeight), true);
}
