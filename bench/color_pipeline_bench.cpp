// Colour mode on a 12-megapixel photo, step by step as the engine runs it (8 colours, smooth
// parameter 8, Stack Scan): the bilateral filter, the RGB map, quantization, the trace of each layer,
// and the whole engine from a new image to the delivered list. Counter peak_MiB is the process's
// peak resident set after the run.
#include "TraceImageEngine.h"
#include "quantize/ImageMaps.h"
#include "quantize/OctreePalette.h"
#include "quantize/rgbMapQuantize.h"
#include "tracer/traceMaskToPaths.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The folder macro must expand to a string literal, since the path is joined by the compiler.
const char* const kPhoto = QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg";
constexpr int kSmooth = 8;
constexpr int kColours = 8;

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the highest value since the process started, so earlier
    // benchmarks and the setup of the current one count too.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The photo as the engine receives it: opaque RGBA, loaded once.
const cv::Mat& photoRgba()
{
    static cv::Mat rgba = [] {
        cv::Mat bgr = cv::imread(kPhoto, cv::IMREAD_COLOR), out;
        // The conversion throws on an empty picture, so a photo that cannot be read stays an empty
        // Mat, which REQUIRE_PHOTO then detects.
        if (!bgr.empty())
            cv::cvtColor(bgr, out, cv::COLOR_BGR2RGBA);
        return out;
    }();
    return rgba;
}

cv::Mat smoothedRgba()
{
    // The bilateral filter takes one or three channels and cannot work in place. The alpha is
    // therefore dropped first, the filter writes to a second picture, and the last conversion puts
    // back an opaque alpha.
    cv::Mat rgb, smoothed, rgba;
    cv::cvtColor(photoRgba(), rgb, cv::COLOR_RGBA2RGB);
    // With kSmooth at 8 the neighbourhood is 8 pixels across, the colour sigma 16 and the space
    // sigma 4.
    cv::bilateralFilter(rgb, smoothed, kSmooth, 2.0 * kSmooth, kSmooth / 2, cv::BORDER_DEFAULT);
    cv::cvtColor(smoothed, rgba, cv::COLOR_RGB2RGBA);
    return rgba;
}

const IndexedMap* quantizedPhoto()
{
    // Runs once, at the first call, and needs a photo that was read, so callers go through
    // REQUIRE_PHOTO first. The smoothed picture and the RGB map are released when the lambda ends;
    // only the indexed map is kept.
    static IndexedMapOwner map = [] {
        cv::Mat rgba = smoothedRgba();
        const TraceImage image{rgba.data, rgba.cols, rgba.rows};
        RgbMapOwner rgbMap(rgbMapFromImage(&image));
        return IndexedMapOwner(rgbMapQuantize(rgbMap.get(), kColours, nullptr));
    }();
    return map.get();
}

// A macro and not a function, because its return has to leave the benchmark that uses it. The test
// also loads the photo, which keeps decoding out of the timed loop.
#define REQUIRE_PHOTO(state)                                                                                           \
    if (photoRgba().empty()) {                                                                                         \
        (state).SkipWithError("sample photo not found");                                                               \
        return;                                                                                                        \
    }

void BM_BilateralFilter(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    // Each iteration times the filter together with the two or three colour conversions around it
    // in smoothedRgba.
    for (auto _ : state)
        benchmark::DoNotOptimize(smoothedRgba().data);
    state.counters["MP"] = photoRgba().total() / 1e6;
}

void BM_RgbMapFromImage(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    cv::Mat rgba = smoothedRgba();
    const TraceImage image{rgba.data, rgba.cols, rgba.rows};
    for (auto _ : state) {
        // The owner releases the map at the end of each iteration, so freeing is part of the time
        // and two maps never exist together.
        RgbMapOwner map(rgbMapFromImage(&image));
        benchmark::DoNotOptimize(map.get());
    }
}

void BM_Quantize(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    cv::Mat rgba = smoothedRgba();
    const TraceImage image{rgba.data, rgba.cols, rgba.rows};
    RgbMapOwner rgbMap(rgbMapFromImage(&image));
    for (auto _ : state) {
        IndexedMapOwner map(rgbMapQuantize(rgbMap.get(), kColours, nullptr));
        benchmark::DoNotOptimize(map.get());
    }
    state.counters["peak_MiB"] = peakMiB();
}

// The quantizer's palette of the smoothed photo: the colour count, then the palette of those colours.
void BM_QuantizePalette(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    cv::Mat rgba = smoothedRgba();
    const TraceImage image{rgba.data, rgba.cols, rgba.rows};
    RgbMapOwner rgbMap(rgbMapFromImage(&image));
    size_t distinct = 0;
    int32_t entries = 0;
    for (auto _ : state) {
        // The list is new in each iteration, so its growth is timed along with the counting.
        std::vector<ColourCount> colours;
        octreeCountColours(rgbMap.get(), colours, nullptr, kOctreePaletteBytesPerColour);
        unsigned char palette[kColours][3];
        octreePaletteOfColours(colours.data(), colours.size(), kColours, palette, entries);
        distinct = colours.size();
    }
    state.counters["colours"] = static_cast<double>(distinct);
    state.counters["palette"] = entries;
}

// One layer of the Stack Scan trace: its mask painted, then traced.
void BM_TraceLayer(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    const IndexedMap* map = quantizedPhoto();
    const int32_t layer = static_cast<int32_t>(state.range(0));
    // The benchmark is registered for kColours layers, but the palette may hold fewer: with 6
    // colours, layers 6 and 7 are skipped.
    if (layer >= map->ncolor) {
        state.SkipWithError("palette has fewer colours");
        return;
    }
    std::vector<unsigned char> mask(static_cast<size_t>(map->width) * map->height * 4, 255);
    // A layer also covers the colours below it: for layer 2, pixels of index 0, 1 and 2 turn black
    // and the rest stay white. Only three bytes are cleared, so the alpha stays 255.
    for (size_t i = 0, n = static_cast<size_t>(map->width) * map->height; i < n; ++i)
        if (map->pixels[i] <= layer)
            std::memset(&mask[i * 4], 0, 3);
    const TraceImage image{mask.data(), map->width, map->height};
    size_t outlines = 0;
    for (auto _ : state) {
        std::vector<TracePath> paths;
        traceMaskToPaths(image, paths, nullptr);
        outlines = paths.size();
    }
    state.counters["outlines"] = static_cast<double>(outlines);
}

std::mutex g_mutex;
std::condition_variable g_changed;
// Holds only the newest code, unlike a flag for each state.
int g_lastState = -1;

void onState(int32_t code)
{
    std::lock_guard lock(g_mutex);
    g_lastState = code;
    g_changed.notify_all();
}

void waitState(int code)
{
    std::unique_lock lock(g_mutex);
    // Waits for the newest code to equal the wanted one, so the two waits must alternate. After a
    // finished trace the stored code is kStateTraceEnds; waiting for the preview first makes sure
    // that the next trace wait cannot be met by that old code.
    g_changed.wait(lock, [&] { return g_lastState == code; });
}

// The engine from a new image to the delivered list: preview, then trace, on its own workers.
void BM_EngineColorMode(benchmark::State& state)
{
    REQUIRE_PHOTO(state);
    // The engine gets its own copy, so the cached photo shared by the other benchmarks stays out
    // of its reach. The copy lives until after the engine is destroyed.
    cv::Mat rgba = photoRgba().clone();
    // One engine serves all iterations, so its creation and destruction are not timed. The preview
    // and result callbacks discard what they receive; progress is followed through onState alone.
    TraceImageEngineHandle engine = createTraceImageEngine(
        kModeColor, 60, kSmooth, kColours, true, [](const unsigned char*, uint32_t, uint32_t, bool) {},
        [](const std::vector<TraceResult>&) {}, onState);
    for (auto _ : state) {
        setTraceImage(engine, TraceImage{rgba.data, rgba.cols, rgba.rows});
        waitState(kStatePreviewEnds);
        startTraceImage(engine);
        waitState(kStateTraceEnds);
    }
    destroyTraceImageEngine(engine);
    state.counters["peak_MiB"] = peakMiB();
}

} // namespace

// OpenCV spreads this filter over several threads, so wall-clock time is the one to compare.
BENCHMARK(BM_BilateralFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RgbMapFromImage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuantizePalette)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Quantize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// Registers one benchmark per layer, 0 to 7, each reading its number through state.range(0).
BENCHMARK(BM_TraceLayer)->DenseRange(0, kColours - 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EngineColorMode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
