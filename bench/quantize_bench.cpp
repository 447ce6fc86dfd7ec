// Octree quantization of a 12-megapixel photo, smoothed the way the Colour preview smooths it
// (bilateral filter, smooth parameter 8), at 8 and 256 colours; and the nearest-colour step alone,
// plain search against remembered answers, over the palette of that quantization.
//
// Counters: peak_MiB is the largest growth of the resident set during one quantization (the peak
// is reset before each run through /proc/self/clear_refs); palette is the number of colours found.
#include "ProcessMemory.h"
#include "quantize/ImageMaps.h"
#include "quantize/NearestColor.h"
#include "quantize/rgbMapQuantize.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const kPhoto = QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg";
constexpr int kSmoothPara = 8;

// The smoothed photo as the quantizer receives it; loaded once.
const RgbMap* smoothedPhoto()
{
    static RgbMapOwner map = [] {
        RgbMapOwner result;
        cv::Mat bgr = cv::imread(kPhoto, cv::IMREAD_COLOR);
        if (bgr.empty()) {
            return result;
        }
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        cv::Mat smoothed;
        cv::bilateralFilter(rgb, smoothed, kSmoothPara, kSmoothPara * 2, kSmoothPara / 2);
        cv::Mat rgba;
        cv::cvtColor(smoothed, rgba, cv::COLOR_RGB2RGBA);
        TraceImage image{rgba.data, rgba.cols, rgba.rows};
        result.reset(rgbMapFromImage(&image));
        return result;
    }();
    return map.get();
}

void BM_QuantizePhoto(benchmark::State& state)
{
    const RgbMap* rgbmap = smoothedPhoto();
    if (!rgbmap) {
        state.SkipWithError("cannot read the photo");
        return;
    }
    const int32_t ncolor = static_cast<int32_t>(state.range(0));
    long peakKiB = 0;
    int32_t palette = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResidentSet();
        const long before = procStatusKiB("VmRSS:");
        state.ResumeTiming();
        IndexedMap* map = rgbMapQuantize(rgbmap, ncolor, nullptr);
        state.PauseTiming();
        if (!map) {
            state.SkipWithError("quantization failed");
            break;
        }
        const long grown = procStatusKiB("VmHWM:") - before;
        peakKiB = grown > peakKiB ? grown : peakKiB;
        palette = map->ncolor;
        map->destroy(map);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["palette"] = palette;
    state.counters["megapixels"] = static_cast<double>(rgbmap->width) * rgbmap->height / 1e6;
}

BENCHMARK(BM_QuantizePhoto)->Arg(8)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

// Range 0: palette size; range 1: 1 to remember answers per colour, 0 for the plain search.
void BM_NearestColourStep(benchmark::State& state)
{
    const RgbMap* rgbmap = smoothedPhoto();
    IndexedMap* map = rgbmap ? rgbMapQuantize(rgbmap, static_cast<int32_t>(state.range(0)), nullptr) : nullptr;
    if (!map) {
        state.SkipWithError("cannot quantize the photo");
        return;
    }
    const bool remember = state.range(1) != 0;
    int64_t checksum = 0;
    for (auto _ : state) {
        NearestColorCache cache;
        nearestColorCacheInit(cache, map->palette, map->ncolor);
        for (int32_t y = 0; y < rgbmap->height; ++y) {
            for (int32_t x = 0; x < rgbmap->width; ++x) {
                const uint32_t c = rgbmap->getPacked(rgbmap, x, y);
                checksum
                    += remember ? nearestColorCacheLookup(cache, c) : nearestPaletteIndex(map->palette, map->ncolor, c);
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    map->destroy(map);
}

BENCHMARK(BM_NearestColourStep)
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
