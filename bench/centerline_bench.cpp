// Centreline mode against Edge mode on a 600-dpi A4 text page, each a whole engine run (preview and
// trace) through the engine's own entry points. The goal: Centreline at most twice Edge's time.
#include "TraceImageEngine.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <condition_variable>
#include <mutex>

namespace {

// 4960 × 7016 pixels of black text lines on white, as an opaque RGBA picture.
const cv::Mat& a4TextPage()
{
    static const cv::Mat page = [] {
        // Every byte starts at 255, so the alpha stays opaque, and the text colour below carries
        // 255 as its fourth value for the same reason.
        cv::Mat rgba(7016, 4960, CV_8UC4, cv::Scalar(255, 255, 255, 255));
        const char* const words[] = {"Plotters draw the line itself, one stroke down the middle of the pen line.",
                                     "Cutters and engravers follow single strokes; CAD expects lines, not shapes."};
        int row = 0;
        // Here y is the text baseline. It runs from 300 in steps of 150 while below 6816, so the
        // last is 6750 and the page gets 44 lines, alternating between the two sentences.
        for (int y = 300; y < rgba.rows - 200; y += 150, ++row)
            cv::putText(rgba, words[row % 2], {250, y}, cv::FONT_HERSHEY_SIMPLEX, 2.6, cv::Scalar(0, 0, 0, 255), 6,
                        cv::LINE_8);
        return rgba;
    }();
    return page;
}

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_previewEnded = false;
bool g_traceEnded = false;
size_t g_paths = 0;

void onPreview(const unsigned char*, uint32_t, uint32_t, bool) {}
void onResult(const std::vector<TraceResult>& results)
{
    // The count starts again at each delivery, so the counter reports the last result and not a
    // sum over the iterations.
    std::lock_guard lock(g_mutex);
    g_paths = 0;
    for (const TraceResult& layer : results)
        g_paths += layer.paths.size();
}
void onState(int32_t state)
{
    std::lock_guard lock(g_mutex);
    // A flag that is set stays set, so a later state cannot hide the one that waitFor is waiting
    // for.
    g_previewEnded = g_previewEnded || state == kStatePreviewEnds;
    g_traceEnded = g_traceEnded || state == kStateTraceEnds;
    g_changed.notify_all();
}

void waitFor(bool& flag)
{
    std::unique_lock lock(g_mutex);
    // The condition is tested under the lock before sleeping, so a state that arrived before this
    // call is not missed.
    g_changed.wait(lock, [&] { return flag; });
}

void runMode(benchmark::State& state, int32_t mode)
{
    const cv::Mat& page = a4TextPage();
    for (auto _ : state) {
        // Without this reset the second iteration would pass both waits at once on old flags. It
        // comes before the engine exists, because a reset after setTraceImage could wipe out a
        // state already reported and leave waitFor hanging.
        g_previewEnded = g_traceEnded = false;
        TraceImageEngineHandle engine = createTraceImageEngine(mode, 60, 8, 8, true, onPreview, onResult, onState);
        setTraceImage(engine, {page.data, page.cols, page.rows});
        waitFor(g_previewEnded);
        startTraceImage(engine);
        waitFor(g_traceEnded);
        destroyTraceImageEngine(engine);
    }
    state.counters["paths"] = static_cast<double>(g_paths);
}

void BM_EdgeModeA4TextPage(benchmark::State& state)
{
    runMode(state, kModeEdge);
}

void BM_CenterlineModeA4TextPage(benchmark::State& state)
{
    runMode(state, kModeCenterline);
}

} // namespace

// Wall-clock time is needed because this thread sleeps in waitFor, and its own processor time
// would leave out that waiting.
BENCHMARK(BM_EdgeModeA4TextPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CenterlineModeA4TextPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
