// A change of a setting only the trace reads (the speckle limit) on the 12-megapixel photo, from a
// completed run to the new result, in each mode: through its setter, which previews again, and
// through storeTraceSettings, which traces the preview the engine holds. The difference is the
// preview that the window no longer recomputes.
#include "TraceImageEngine.h"
#include "TraceParameters.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <condition_variable>
#include <mutex>

namespace {

const char* const kPhoto = QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg";

const cv::Mat& photoRgba()
{
    static cv::Mat rgba = [] {
        cv::Mat bgr = cv::imread(kPhoto, cv::IMREAD_COLOR), out;
        if (!bgr.empty())
            cv::cvtColor(bgr, out, cv::COLOR_BGR2RGBA);
        return out;
    }();
    return rgba;
}

// The engine's ends, counted; the callbacks are plain functions, so the counts are process-wide.
std::mutex g_mutex;
std::condition_variable g_changed;
int g_previewEnds = 0;
int g_traceEnds = 0;

void onState(int32_t state)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_previewEnds += state == kStatePreviewEnds ? 1 : 0;
    g_traceEnds += state == kStateTraceEnds ? 1 : 0;
    g_changed.notify_all();
}

void waitFor(const int& counter, int count)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_changed.wait(lock, [&] { return counter >= count; });
}

int counted(const int& counter)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return counter;
}

// Range 0: the mode; range 1: 1 restarts through storeTraceSettings, 0 through the setter.
void BM_SpeckleChange(benchmark::State& state)
{
    if (photoRgba().empty()) {
        state.SkipWithError("sample photo not found");
        return;
    }
    TraceSettings settings;
    settings.traceType = static_cast<int32_t>(state.range(0));
    const bool held = state.range(1) == 1;
    TraceImageEngineHandle engine = createTraceImageEngineWith(settings, nullptr, nullptr, onState);
    const cv::Mat& rgba = photoRgba();
    const int first = counted(g_previewEnds) + 1;
    setTraceImage(engine, TraceImage{rgba.data, rgba.cols, rgba.rows});
    waitFor(g_previewEnds, first);
    for (auto _ : state) {
        state.PauseTiming();
        const int previews = counted(g_previewEnds);
        startTraceImage(engine);
        waitFor(g_traceEnds, counted(g_traceEnds) + 1);
        settings.speckleLimit = settings.speckleLimit == 2 ? 3 : 2;
        const int traces = counted(g_traceEnds);
        state.ResumeTiming();
        if (held) {
            storeTraceSettings(engine, settings);
        } else {
            setSpeckleLimit(engine, settings.speckleLimit);
            waitFor(g_previewEnds, previews + 1);
        }
        startTraceImage(engine);
        waitFor(g_traceEnds, traces + 1);
    }
    destroyTraceImageEngine(engine);
}

} // namespace

BENCHMARK(BM_SpeckleChange)
    ->ArgsProduct({{kModeEdge, kModeColor, kModeBlackWhite}, {0, 1}})
    ->ArgNames({"mode", "held"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_MAIN();
