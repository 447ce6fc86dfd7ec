// Edge-mode preview: grey, 3 × 3 box blur, Canny edges, inverted to black edges on white.
#include "engine/EngineState.h"

#include "CoreAssert.h"
#include "quantize/TwoThreads.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

// The 3 × 3 box blur, the upper and lower halves of the rows on two threads. A filter given part of an
// image reads the rows beyond the part as they are, so the halves meet exactly as one run would.
void blurInTwoHalves(const cv::Mat& grey, cv::Mat& blurred)
{
    blurred.create(grey.size(), grey.type());
    splitInTwoHalves(grey.rows, [&](int first, int end) {
        cv::Mat part = blurred.rowRange(first, end);
        cv::blur(grey.rowRange(first, end), part, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_DEFAULT);
        return true;
    });
}

// Turns edges (255) into black and the background into white, in two halves of the rows on two
// threads; false when cancelled midway.
bool invertEdgeMap(cv::Mat& edges, const std::atomic<bool>& cancel)
{
    return splitInTwoHalves(edges.rows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* row = edges.ptr<unsigned char>(y);
            for (int x = 0; x < edges.cols; ++x) {
                row[x] = static_cast<unsigned char>(255 - row[x]);
                if (isCancelled(cancel))
                    return false;
            }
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

    // Fully transparent pixels are (0, 0, 0, 0) and so read as black.
    const cv::Mat sourceMat(source.nHeight, source.nWidth, CV_8UC4, source.pImage,
                            static_cast<size_t>(source.nWidth) * 4);
    if (isCancelled(cancel))
        return;
    cv::Mat grey;
    cv::cvtColor(sourceMat, grey, cv::COLOR_RGBA2GRAY);
    if (isCancelled(cancel))
        return;
    cv::Mat blurred;
    blurInTwoHalves(grey, blurred);
    grey.release();
    if (isCancelled(cancel))
        return;
    cv::Mat edges;
    cv::Canny(blurred, edges, static_cast<double>(threshold), static_cast<double>(3 * threshold), 3, false);
    blurred.release();
    if (isCancelled(cancel))
        return;
    if (!invertEdgeMap(edges, cancel))
        return;
    if (isCancelled(cancel))
        return;
    cv::Mat output;
    cv::cvtColor(edges, output, cv::COLOR_GRAY2RGBA);
    edges.release();
    if (isCancelled(cancel))
        return;
    if (engine->m_previewCallback)
        engine->m_previewCallback(output.data, static_cast<uint32_t>(output.cols),
                                  static_cast<uint32_t>(output.rows), true);
    if (isCancelled(cancel))
        return;
    const size_t bytes = static_cast<size_t>(output.cols) * static_cast<size_t>(output.rows) * 4;
    std::memset(engine->m_preview.pImage, 255, bytes);
    if (isCancelled(cancel))
        return;
    std::memcpy(engine->m_preview.pImage, output.data, bytes);
    engine->m_preview.nWidth = output.cols;
    engine->m_preview.nHeight = output.rows;
}
