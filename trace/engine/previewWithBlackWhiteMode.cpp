// Black-and-white preview: the picture seen on white reduced to grey; the pixels darker than the
// cutoff are black, the others white. The picture is the mask of the trace's one black layer.
#include "engine/EngineState.h"

#include "Core.h"
#include "engine/DetailedTrace.h"
#include "engine/GreyOnWhite.h"
#include "engine/OpaquePixels.h"
#include "support/TwoThreads.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The cut of an enlarged picture for an automatic cutoff: the grey half way between the mean levels
// of the two classes the cutoff separates, where an anti-aliased edge is half covered. (Otsu's
// cutoff of a picture of two levels is just above the darker, which would cut an enlargement at its
// darkest.) The cutoff itself when a class is empty. levels is a continuous matrix.
int32_t middleOfClasses(const cv::Mat& levels, int32_t cutoff)
{
    uint64_t counts[2] = {0, 0};
    uint64_t sums[2] = {0, 0};
    const unsigned char* level = levels.ptr<unsigned char>(0);
    for (size_t i = 0; i < levels.total(); ++i) {
        const int side = level[i] < cutoff ? 0 : 1;
        ++counts[side];
        sums[side] += level[i];
    }
    if (counts[0] == 0 || counts[1] == 0)
        return cutoff;
    const double middle = (static_cast<double>(sums[0]) / static_cast<double>(counts[0])
                           + static_cast<double>(sums[1]) / static_cast<double>(counts[1]))
        / 2;
    return static_cast<int32_t>(std::ceil(middle));
}

// Otsu's threshold t of the grey levels, over the pixels that are not transparent when
// keepTransparency is set. OpenCV's binary threshold keeps the levels above t white, so a pixel at
// t is black: the cutoff is t + 1. With `enlargedCutoff`, also the cut of an enlarged picture there.
int32_t automaticCutoff(const cv::Mat& grey, const TraceImage& source, bool keepTransparency, int32_t* enlargedCutoff)
{
    cv::Mat levels = grey;
    std::vector<unsigned char> opaque;
    if (keepTransparency) {
        const unsigned char* pixel = source.pImage;
        for (int32_t y = 0; y < grey.rows; ++y)
            for (int32_t x = 0; x < grey.cols; ++x, pixel += 4)
                if (!isTransparentAlpha(pixel[3]))
                    opaque.push_back(grey.at<unsigned char>(y, x));
        // Without a pixel to trace the cutoff does not matter.
        if (opaque.empty())
            return 1;
        levels = cv::Mat(1, static_cast<int>(opaque.size()), CV_8UC1, opaque.data());
    }
    cv::Mat thresholded;
    const double otsu = cv::threshold(levels, thresholded, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int32_t cutoff = static_cast<int32_t>(otsu) + 1;
    if (enlargedCutoff)
        *enlargedCutoff = middleOfClasses(levels, cutoff);
    return cutoff;
}

// Paints the picture: black (0, 0, 0, 255) where the grey is below the cutoff, white elsewhere; with
// kept transparency the transparent pixels are (0, 0, 0, 0). The halves of the rows on two threads.
// False when cancelled (after every row).
bool paintBlackWhite(const cv::Mat& grey, const TraceImage& source, int32_t cutoff, bool keepTransparency,
                     unsigned char* output, const std::atomic<bool>& cancel)
{
    static const unsigned char black[4] = {0, 0, 0, 255};
    static const unsigned char white[4] = {255, 255, 255, 255};
    static const unsigned char transparent[4] = {0, 0, 0, 0};
    const size_t rowBytes = static_cast<size_t>(grey.cols) * 4;
    return splitInTwoHalves(grey.rows, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const unsigned char* level = grey.ptr<unsigned char>(y);
            const unsigned char* pixel = source.pImage + static_cast<size_t>(y) * rowBytes;
            unsigned char* out = output + static_cast<size_t>(y) * rowBytes;
            for (int32_t x = 0; x < grey.cols; ++x, pixel += 4, out += 4) {
                const unsigned char* colour = level[x] < cutoff ? black : white;
                if (keepTransparency && isTransparentAlpha(pixel[3]))
                    colour = transparent;
                std::memcpy(out, colour, 4);
            }
            if (isCancelled(cancel))
                return false;
        }
        return true;
    });
}

} // namespace

void previewWithBlackWhiteMode(TraceImageEngine* engine)
{
    const TraceImage& source = engine->m_traceImage;
    CORE_ASSERT(source.pImage != nullptr, "m_traceImage.pImage != NULL");
    const std::atomic<bool>& cancel = engine->m_bCancelPreview;
    const bool keepTransparency = engine->m_bKeepTransparency;

    cv::Mat grey;
    if (!greyPicture(source, grey, cancel))
        return;
    // A detailed trace cuts the enlarged grey at the chosen cutoff, or where the automatic one
    // separates the picture's two classes.
    const bool automatic = engine->m_nBlackWhiteCutoff == kBlackWhiteCutoffAuto;
    int32_t enlargedCutoff = engine->m_nBlackWhiteCutoff;
    const int32_t cutoff = automatic
        ? automaticCutoff(grey, source, keepTransparency, traceDetailOf(engine) > 1 ? &enlargedCutoff : nullptr)
        : engine->m_nBlackWhiteCutoff;
    if (isCancelled(cancel))
        return;

    // A stop before the end leaves the preview as it was.
    PreviewOutput output(engine->m_preview, source.nWidth, source.nHeight);
    if (!output.pixels())
        return;
    if (!paintBlackWhite(grey, source, cutoff, keepTransparency, output.pixels(), cancel))
        return;
    engine->m_nCutoffUsed.store(cutoff);
    if (engine->m_previewCallback)
        engine->m_previewCallback(output.pixels(), static_cast<uint32_t>(source.nWidth),
                                  static_cast<uint32_t>(source.nHeight), true);
    if (isCancelled(cancel))
        return;
    output.keep();
    engine->m_nEnlargedCutoff = enlargedCutoff;
}
