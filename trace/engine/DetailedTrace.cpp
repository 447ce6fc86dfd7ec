#include "engine/DetailedTrace.h"

#include "Core.h"
#include "TraceParameters.h"
#include "engine/EnlargeCubic.h"
#include "engine/GreyOnWhite.h"
#include "engine/OpaquePixels.h"
#include "quantize/NearestColor.h"
#include "tracer/TraceBitmap.h"

#include <algorithm>
#include <cstddef>

namespace {

// Half way between the black and the white of a two-colour preview: where its enlargement is cut.
constexpr unsigned char kPreviewMiddleGrey = 128;

// Writes row y of bitmap: a pixel is set where inside(x) holds; the bits right of the last column
// stay clear.
template <typename Inside> void writeBitmapRow(TraceBitmap* bitmap, int32_t y, const Inside& inside)
{
    uint64_t* words = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
    for (int32_t w = 0; w < bitmap->nWordsPerRow; ++w) {
        const int32_t first = w * 64;
        const int32_t end = std::min(bitmap->nWidth, first + 64);
        uint64_t word = 0;
        for (int32_t x = first; x < end; ++x)
            if (inside(x))
                word |= kTraceBitmapLeftmostBit >> (x & 63);
        words[w] = word;
    }
}

// The bitmap of the pixels of picture (one channel) enlarged detail times whose level passes
// `inside`. Null when cancelled or out of memory.
template <typename Inside>
BitmapOwner enlargedBitmap(const cv::Mat& picture, int32_t detail, const std::atomic<bool>& cancel,
                           const Inside& inside)
{
    BitmapOwner bitmap(newBitmap(picture.cols * detail, picture.rows * detail));
    if (!bitmap)
        return nullptr;
    TraceBitmap* const out = bitmap.get();
    const bool done = enlargeRowsCubic(picture, detail, cancel, [&](int32_t, int32_t y, const unsigned char* row) {
        writeBitmapRow(out, y, [&](int32_t x) { return inside(row[x]); });
    });
    return done ? std::move(bitmap) : nullptr;
}

} // namespace

int32_t traceDetailOf(const TraceImageEngine* engine)
{
    // Edge mode does enlarge its preview: the tracer makes a lens of a one-pixel line, which it traces
    // at its width when enlarged (measured against the preview on line art, clip art and a logo, the
    // error falls 2.1 to 2.8 times from detail 1 to 2, with fractions at both).
    if (!detailActsIn(engine->m_traceType) || engine->m_nDetail <= 1)
        return 1;
    const TraceImage& source = engine->m_traceImage;
    return std::max(1, std::min(engine->m_nDetail, largestDetailFor(source.nWidth, source.nHeight)));
}

TraceParams traceParamsAt(const TraceImageEngine* engine, int32_t detail)
{
    TraceParams params{engine->m_nSpeckleLimit * detail * detail, engine->m_dCornerThreshold,
                       engine->m_dCurveTolerance * detail};
    params.bKeepFractions = engine->m_nPrecision >= 1;
    params.dCoordinateScale = 1.0 / detail;
    // Pixel art: every pixel edge as it is, and no speck dropped.
    if (engine->m_traceType == kModePixel) {
        params.bPixelEdges = true;
        params.nMinArea = 0;
    }
    // With kept transparency, or fractions kept, the outlines follow the picture's frame.
    if (keepsTransparency(engine) || engine->m_nPrecision >= 1) {
        params.nFrameWidth = engine->m_traceImage.nWidth * detail;
        params.nFrameHeight = engine->m_traceImage.nHeight * detail;
    }
    return params;
}

BitmapOwner detailedOpaquePixels(const TraceImage& source, int32_t detail, const std::atomic<bool>& cancel)
{
    const cv::Mat rgba(source.nHeight, source.nWidth, CV_8UC4, source.pImage, static_cast<size_t>(source.nWidth) * 4);
    cv::Mat alpha;
    cv::extractChannel(rgba, alpha, 3);
    if (isCancelled(cancel))
        return nullptr;
    return enlargedBitmap(alpha, detail, cancel, [](unsigned char level) { return !isTransparentAlpha(level); });
}

BitmapOwner detailedBlackWhiteBitmap(const TraceImageEngine* engine, int32_t detail, const std::atomic<bool>& cancel)
{
    cv::Mat grey;
    if (!greyPicture(engine->m_traceImage, grey, cancel))
        return nullptr;
    const int32_t cutoff = engine->m_nEnlargedCutoff;
    BitmapOwner black = enlargedBitmap(grey, detail, cancel, [cutoff](unsigned char level) { return level < cutoff; });
    grey.release();
    if (!black || !engine->m_bKeepTransparency)
        return black;
    const BitmapOwner opaque = detailedOpaquePixels(engine->m_traceImage, detail, cancel);
    if (!opaque)
        return nullptr;
    keepOpaquePixels(black.get(), opaque.get());
    return black;
}

BitmapOwner detailedPreviewBitmap(const TraceImage& preview, int32_t detail, const std::atomic<bool>& cancel)
{
    cv::Mat grey;
    if (!greyPicture(preview, grey, cancel))
        return nullptr;
    return enlargedBitmap(grey, detail, cancel, [](unsigned char level) { return level < kPreviewMiddleGrey; });
}

bool detailedIndexPicture(const RgbMap* smoothed, const IndexedMap* map, int32_t detail,
                          const std::atomic<bool>& cancel, DetailedIndexPicture& picture)
{
    CORE_ASSERT(rgbMapHasOwnOperations(smoothed), "rgbMapHasOwnOperations(smoothed)");
    const cv::Mat onWhite(smoothed->height, smoothed->width, CV_8UC3, smoothed->pixels,
                          static_cast<size_t>(smoothed->width) * 3);
    picture.width = smoothed->width * detail;
    picture.height = smoothed->height * detail;
    picture.bytes.reset(new unsigned char[static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)]);
    NearestColorCache caches[2];
    for (NearestColorCache& cache : caches)
        nearestColorCacheInit(cache, map->palette, map->ncolor);
    unsigned char* const bytes = picture.bytes.get();
    const size_t width = static_cast<size_t>(picture.width);
    return enlargeRowsCubic(onWhite, detail, cancel, [&](int32_t part, int32_t y, const unsigned char* row) {
        unsigned char* out = bytes + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x, row += 3) {
            const uint32_t rgb = row[0] | static_cast<uint32_t>(row[1]) << 8 | static_cast<uint32_t>(row[2]) << 16;
            out[x] = static_cast<unsigned char>(nearestColorCacheLookup(caches[part], rgb));
        }
    });
}
