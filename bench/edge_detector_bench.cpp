// The Edge preview's edge detector on the 12-megapixel photo, grey and blurred as the preview makes it,
// at the default threshold: the library's cv::Canny against the detector of our own (detectEdges),
// which gives the same bytes.
//
// Counters: peak_MiB is the largest growth of the resident set during one run (the peak is reset
// before each run through /proc/self/clear_refs), beside the grey picture and the edge map made
// before the run; identical is 1 when our map equals the library's.
#include "ProcessMemory.h"
#include "engine/EdgeDetector.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kPhoto = QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg";
constexpr int kThreshold = 60;

// The photo in grey, blurred 3 × 3; loaded once.
const cv::Mat& blurredPhoto()
{
    static const cv::Mat grey = [] {
        cv::Mat blurred;
        const cv::Mat bgr = cv::imread(kPhoto, cv::IMREAD_COLOR);
        if (bgr.empty())
            return blurred;
        cv::Mat plain;
        cv::cvtColor(bgr, plain, cv::COLOR_BGR2GRAY);
        cv::blur(plain, blurred, cv::Size(3, 3));
        return blurred;
    }();
    return grey;
}

// Range 0: 1 for our detector, 0 for the library's.
void BM_EdgeDetector(benchmark::State& state)
{
    const cv::Mat& grey = blurredPhoto();
    if (grey.empty()) {
        state.SkipWithError("cannot read the photo");
        return;
    }
    const bool ours = state.range(0) != 0;
    cv::Mat edges(grey.size(), CV_8UC1, cv::Scalar(0));
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResidentSet();
        const long before = procStatusKiB("VmRSS:");
        state.ResumeTiming();
        if (ours)
            detectEdges(grey, edges, kThreshold, 3 * kThreshold, nullptr);
        else
            cv::Canny(grey, edges, kThreshold, 3 * kThreshold, 3, false);
        state.PauseTiming();
        const long grown = procStatusKiB("VmHWM:") - before;
        peakKiB = grown > peakKiB ? grown : peakKiB;
        state.ResumeTiming();
    }
    cv::Mat library;
    cv::Canny(grey, library, kThreshold, 3 * kThreshold, 3, false);
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["identical"] = cv::countNonZero(edges != library) == 0 ? 1 : 0;
    state.counters["megapixels"] = static_cast<double>(grey.total()) / 1e6;
}

BENCHMARK(BM_EdgeDetector)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
