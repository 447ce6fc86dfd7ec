// The Colour-mode smoothing: the library's filter, or the vector kernel that gives its bytes faster.
#include "engine/BilateralSmooth.h"

#include "Core.h"
#include "support/TwoThreads.h"
#include "support/simd/Kernels.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

// Four-channel input first loses its fourth channel, because cv::bilateralFilter accepts only one
// or three channels; the order of the other three stays as it was.
void bilateralSmoothByLibrary(const cv::Mat& src, cv::Mat& dst, int d, double sigmaColor, double sigmaSpace)
{
    CV_Assert(src.depth() == CV_8U && (src.channels() == 3 || src.channels() == 4));
    if (src.channels() == 3) {
        cv::bilateralFilter(src, dst, d, sigmaColor, sigmaSpace, cv::BORDER_DEFAULT);
        return;
    }
    cv::Mat rgb;
    cv::cvtColor(src, rgb, cv::COLOR_RGBA2RGB);
    cv::bilateralFilter(rgb, dst, d, sigmaColor, sigmaSpace, cv::BORDER_DEFAULT);
}

bool bilateralSmoothRows(const cv::Mat& src, int d, double sigmaColor, double sigmaSpace,
                         const std::atomic<bool>* cancel, const SmoothedRowSink& sink)
{
    CV_Assert(src.depth() == CV_8U && (src.channels() == 3 || src.channels() == 4));
    if (const auto smoothRows = kernels().bilateralSmoothRows) {
        switch (smoothRows(src, d, sigmaColor, sigmaSpace, cancel, sink)) {
        case SmoothingOutcome::kDone:
            return true;
        case SmoothingOutcome::kStopped:
            return false;
        // Leaves the switch, not the function: the library path below then hands out the rows from
        // the start, so each row arrives once only if the kernel gave none to the sink before
        // reporting this.
        case SmoothingOutcome::kNoMemory:
            break;
        }
    }
    // The whole picture is filtered before the first row goes out, so on this path a cancel takes
    // effect only once the filter has returned.
    cv::Mat smoothed;
    bilateralSmoothByLibrary(src, smoothed, d, sigmaColor, sigmaSpace);
    return splitInTwoHalves(smoothed.rows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            if (isCancelled(cancel) || !sink(y, smoothed.ptr<unsigned char>(y)))
                return false;
        }
        return true;
    });
}

bool bilateralSmooth(const cv::Mat& src, cv::Mat& dst, int d, double sigmaColor, double sigmaSpace,
                     const std::atomic<bool>* cancel)
{
    // Rows of dst are written while src is still being read, so a shared buffer would feed
    // smoothed pixels into later neighbourhoods.
    CV_Assert(src.data != dst.data);
    dst.create(src.rows, src.cols, CV_8UC3);
    return bilateralSmoothRows(src, d, sigmaColor, sigmaSpace, cancel, [&](int y, const unsigned char* row) {
        // Two threads run this at once without a lock, since each call writes only its own row y.
        std::memcpy(dst.ptr<unsigned char>(y), row, 3 * static_cast<size_t>(src.cols));
        return true;
    });
}
