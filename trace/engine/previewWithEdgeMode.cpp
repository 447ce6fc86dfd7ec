// Edge-mode preview: grey (seen on white with Keep transparency), 3 × 3 box blur, edges (EdgeDetector.h),
// inverted to black edges on white.
#include "engine/EngineState.h"

#include "engine/EdgeDetector.h"

#include "Core.h"
#include "support/BlockCache.h"
#include "support/TwoThreads.h"
#include "support/simd/Kernels.h"

#include <opencv2/imgproc.hpp>

#include <exception>
#include <algorithm>
#include <new>

namespace {

// Rows of grey per band: the band, with its neighbour rows, stays in the cache between the grey
// conversion and the blur.
constexpr int kBandRows = 32;

// The premultiplied RGBA rows of band composited on white, into white (opaque, the band's size).
void seeOnWhite(const cv::Mat& band, cv::Mat& white)
{
    white.create(band.rows, band.cols, CV_8UC4);
    for (int y = 0; y < band.rows; ++y) {
        const unsigned char* in = band.ptr<unsigned char>(y);
        unsigned char* out = white.ptr<unsigned char>(y);
        for (int x = 0; x < band.cols * 4; x += 4) {
            const auto uncovered = static_cast<unsigned char>(255 - in[x + 3]);
            for (int c = 0; c < 3; ++c)
                out[x + c] = static_cast<unsigned char>(in[x + c] + uncovered);
            out[x + 3] = 255;
        }
    }
}

// Grey (step 1) and 3 × 3 box blur (step 2), band by band of rows, the upper and lower halves of the
// image on two threads. Each band's grey rows, with the row above and below it where the image has
// them, go into a small buffer; a filter given part of an image reads the rows beyond the part as
// they are, so every band is blurred exactly as in one run over the whole grey image, and the image's
// own top and bottom rows get the border rule. With onWhite each band is first seen on white (a
// premultiplied pixel plus 255 − alpha in every colour), so that an opaque picture gives the same grey
// either way. False when a band's buffer cannot be had.
bool greyAndBlurInBands(const cv::Mat& source, cv::Mat& blurred, bool onWhite)
{
    return splitInTwoHalves(source.rows, [&](int first, int end) {
        // An error may not leave the second thread; it ends the half as a failure instead.
        try {
            cv::Mat greyBand;
            cv::Mat whiteBand;
            for (int top = first; top < end; top += kBandRows) {
                const int bottom = std::min(top + kBandRows, end);
                const int above = top > 0 ? 1 : 0;
                const int below = bottom < source.rows ? 1 : 0;
                const cv::Mat band = source.rowRange(top - above, bottom + below);
                if (onWhite)
                    seeOnWhite(band, whiteBand);
                cv::cvtColor(onWhite ? whiteBand : band, greyBand, cv::COLOR_RGBA2GRAY);
                cv::Mat part = blurred.rowRange(top, bottom);
                cv::blur(greyBand.rowRange(above, above + bottom - top), part, cv::Size(3, 3), cv::Point(-1, -1),
                         cv::BORDER_DEFAULT);
            }
            return true;
        } catch (const std::exception&) {
            // The matrix library's errors, memory that ran out, a thread its pool could not start.
            return false;
        }
    });
}

// Inversion (step 4) and colour (step 5) in one pass, the upper and lower halves of the rows on two
// threads: each edge-map byte v becomes the opaque pixel (255 − v, 255 − v, 255 − v, 255), edges black
// and the background white, as converting the inverted map to RGBA gives it. The cancel flag is tested
// after every row; false when cancelled midway.
bool invertEdgesIntoRgba(const cv::Mat& edges, unsigned char* output, const std::atomic<bool>& cancel)
{
    const Kernels& kernel = kernels();
    return splitInTwoHalves(edges.rows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* out = output + static_cast<size_t>(y) * static_cast<size_t>(edges.cols) * 4;
            kernel.invertGreyIntoRgba(edges.ptr<unsigned char>(y), edges.cols, out);
            if (isCancelled(cancel))
                return false;
        }
        return true;
    });
}

} // namespace

void previewWithEdgeMode(TraceImageEngine* engine)
{
    const TraceImage& source = engine->m_traceImage;
    CORE_ASSERT(source.pImage != nullptr, "m_traceImage.pImage != NULL");
    const std::atomic<bool>& cancel = engine->m_bCancelPreview;
    const int threshold = engine->m_nEdgeModeLowThreshold;

    // Without Keep transparency, fully transparent pixels are (0, 0, 0, 0) and so read as black.
    const cv::Mat sourceMat(source.nHeight, source.nWidth, CV_8UC4, source.pImage,
                            static_cast<size_t>(source.nWidth) * 4);
    if (isCancelled(cancel))
        return;
    cv::Mat blurred(source.nHeight, source.nWidth, CV_8UC1);
    if (!greyAndBlurInBands(sourceMat, blurred, engine->m_bKeepTransparency) || isCancelled(cancel))
        return;
    cv::Mat edges;
    if (!detectEdges(blurred, edges, threshold, 3 * threshold, &cancel))
        return;
    // The blurred picture's pages go back to the system before the preview's are written.
    blurred.release();
    blockCacheRelease();
    if (isCancelled(cancel))
        return;

    // A stop before the end leaves the preview as it was.
    PreviewOutput output(engine->m_preview, source.nWidth, source.nHeight);
    if (!output.pixels())
        return;
    if (!invertEdgesIntoRgba(edges, output.pixels(), cancel))
        return;
    edges.release();
    if (isCancelled(cancel))
        return;
    if (engine->m_previewCallback)
        engine->m_previewCallback(output.pixels(), static_cast<uint32_t>(source.nWidth),
                                  static_cast<uint32_t>(source.nHeight), true);
    if (isCancelled(cancel))
        return;
    output.keep();
}
