// Centreline-mode preview: the picture over white, reduced to grey and made black and white.
#include "engine/EngineState.h"

#include "Core.h"

#include <opencv2/imgproc.hpp>

namespace {

// Grey of the picture over white: 0.299 R + 0.587 G + 0.114 B of the premultiplied pixel plus the
// white that shows through where it is not opaque.
cv::Mat greyOverWhite(const TraceImage& source)
{
    const cv::Mat rgba(source.nHeight, source.nWidth, CV_8UC4, source.pImage, static_cast<size_t>(source.nWidth) * 4);
    cv::Mat grey(source.nHeight, source.nWidth, CV_8UC1);
    for (int y = 0; y < rgba.rows; ++y) {
        const unsigned char* in = rgba.ptr<unsigned char>(y);
        unsigned char* out = grey.ptr<unsigned char>(y);
        for (int x = 0; x < rgba.cols; ++x, in += 4) {
            const int white = 255 - in[3];
            const double value = 0.299 * (in[0] + white) + 0.587 * (in[1] + white) + 0.114 * (in[2] + white);
            out[x] = cv::saturate_cast<unsigned char>(value);
        }
    }
    return grey;
}

} // namespace

cv::Mat centerlineInkMask(const TraceImage& source)
{
    cv::Mat ink;
    // Otsu's cutoff of the grey histogram; pixels at or below it are ink (255).
    cv::threshold(greyOverWhite(source), ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    return ink;
}

void previewWithCenterlineMode(TraceImageEngine* engine)
{
    const TraceImage& source = engine->m_traceImage;
    CORE_ASSERT(source.pImage != nullptr, "m_traceImage.pImage != NULL");
    const std::atomic<bool>& cancel = engine->m_bCancelPreview;
    try {
        const cv::Mat ink = centerlineInkMask(source);
        if (isCancelled(cancel))
            return;
        // A stop before the end leaves the preview as it was.
        PreviewOutput output(engine->m_preview, source.nWidth, source.nHeight);
        if (!output.pixels())
            return;
        for (int y = 0; y < ink.rows; ++y) {
            const unsigned char* row = ink.ptr<unsigned char>(y);
            unsigned char* out = output.pixels() + static_cast<size_t>(y) * static_cast<size_t>(source.nWidth) * 4;
            for (int x = 0; x < ink.cols; ++x, out += 4) {
                const unsigned char value = row[x] ? 0 : 255;
                out[0] = out[1] = out[2] = value;
                out[3] = 255;
            }
            if (isCancelled(cancel))
                return;
        }
        if (engine->m_previewCallback)
            engine->m_previewCallback(output.pixels(), static_cast<uint32_t>(source.nWidth),
                                      static_cast<uint32_t>(source.nHeight), true);
        if (isCancelled(cancel))
            return;
        output.keep();
    } catch (const cv::Exception&) {
        // Out of memory in OpenCV: the preview stays as it was.
    }
}
