// Speed of the outline tracer in megapixels per second: a real photo thresholded at mid-grey, a
// synthetic text page, one huge shape with many holes, and the photo split by stage.
//
// The photo is read once with OpenCV's codecs from the sample images; without it the photo benchmarks
// are skipped. Set QM_BENCH_PHOTO to use another picture.
#include "TraceResult.h"
#include "tracer/decomposeOutlines.h"
#include "tracer/maskFromRgba.h"
#include "tracer/optimalPolygon.h"
#include "tracer/outlineCurves.h"
#include "tracer/traceMaskToPaths.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// An RGBA picture with four bytes per pixel and no padding between rows. The view from image()
// borrows the buffer, so it holds only while the vector is alive and not resized.
struct Mask {
    std::vector<unsigned char> rgba;
    int width = 0;
    int height = 0;
    TraceImage image() { return TraceImage{rgba.data(), width, height}; }
};

Mask blankMask(int width, int height)
{
    Mask mask;
    mask.width = width;
    mask.height = height;
    // All bytes at 255 make an opaque white page. The casts come before the product so that it is
    // computed in size_t and not in int.
    mask.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    return mask;
}

void paint(Mask& mask, int x, int y, bool black)
{
    // Pixels outside the picture are dropped, so shapes may cross the border without writing
    // outside the buffer.
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) {
        return;
    }
    // For a width of 2480, pixel (3, 2) starts at byte (2 * 2480 + 3) * 4 = 19852.
    unsigned char* p = mask.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(mask.width) + x) * 4;
    p[0] = p[1] = p[2] = black ? 0 : 255;
}

void paintDisc(Mask& mask, int cx, int cy, int r, bool black)
{
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            // Points at exactly distance r belong to the disc, so it is 2r + 1 pixels across; with
            // r = 2 it has 13 pixels.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                paint(mask, x, y, black);
            }
        }
    }
}

void paintRect(Mask& mask, int x0, int y0, int w, int h, bool black)
{
    // The far edges are excluded: x0 = 10 and w = 4 paint columns 10 to 13.
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            paint(mask, x, y, black);
        }
    }
}

// The 12-megapixel sample photo in grey, thresholded at mid-grey; empty when it cannot be read.
// QM_BENCH_PHOTO names another picture.
Mask photoMask()
{
    const char* configured = std::getenv("QM_BENCH_PHOTO");
    // The variable wins even if its file cannot be read; the sample photo is then not tried, and
    // the empty mask makes the benchmarks skip.
    const std::string path = configured ? configured : QM_BENCH_IMAGES_DIR "/photo-ladybird-12mp-upscaled.jpg";
    Mask mask;
    const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (grey.empty()) {
        return mask;
    }
    mask = blankMask(grey.cols, grey.rows);
    for (int y = 0; y < grey.rows; ++y) {
        const unsigned char* row = grey.ptr<unsigned char>(y);
        for (int x = 0; x < grey.cols; ++x) {
            const size_t k = static_cast<size_t>(y) * grey.cols + x;
            // Grey 127 becomes black and 128 white. The alpha is already 255 from blankMask.
            const unsigned char v = row[x] < 128 ? 0 : 255;
            mask.rgba[4 * k] = mask.rgba[4 * k + 1] = mask.rgba[4 * k + 2] = v;
        }
    }
    return mask;
}

const Mask& cachedPhoto()
{
    // Decoded at the first call only; a failed read is kept as well and not tried again.
    static const Mask photo = photoMask();
    return photo;
}

// An A4 page at 300 dpi set with lines of glyph-like marks: bars, bowls with holes, dots.
Mask textPageMask()
{
    Mask mask = blankMask(2480, 3508);
    // The fixed seed and the plain remainder give the same marks in every run, so timings can be
    // compared.
    std::mt19937 random(11);
    for (int line = 0; line < 70; ++line) {
        // The last line has its baseline at 200 + 69 * 44 = 3236, inside the 3508 rows.
        const int baseline = 200 + line * 44;
        // The loop has no step of its own: every branch must advance x, or it would never end.
        for (int x = 200; x < 2280;) {
            int kind = static_cast<int>(random() % 6);
            // Kind 0 paints nothing and leaves a gap of 14 pixels.
            if (kind == 0) {
                x += 14;
                continue;
            }
            if (kind == 1) {
                paintRect(mask, x, baseline - 30, 4, 30, true);
                x += 10;
            } else if (kind == 2) {
                // The order matters: the white disc of radius 6 cuts the hole out of the black one
                // of radius 10, leaving a ring about 4 pixels thick.
                paintDisc(mask, x + 9, baseline - 10, 10, true);
                paintDisc(mask, x + 9, baseline - 10, 6, false);
                x += 22;
            } else if (kind == 3) {
                paintDisc(mask, x + 9, baseline - 10, 10, true);
                paintDisc(mask, x + 9, baseline - 10, 6, false);
                // The stem is painted after the hole and overlaps the right side of the ring, so
                // both form one shape.
                paintRect(mask, x + 15, baseline - 32, 4, 32, true);
                x += 24;
            } else if (kind == 4) {
                paintRect(mask, x, baseline - 20, 18, 4, true);
                paintRect(mask, x, baseline - 4, 18, 4, true);
                paintRect(mask, x + 7, baseline - 20, 4, 20, true);
                x += 22;
            } else {
                // The stem starts 20 rows above the baseline and the dot ends 25 above it, so
                // white rows lie between them and the tracer meets two shapes.
                paintRect(mask, x, baseline - 20, 4, 20, true);
                paintDisc(mask, x + 2, baseline - 27, 2, true);
                x += 9;
            }
        }
    }
    return mask;
}

// A 4000 × 3000 black rectangle pierced by round holes of varying size, some holding an island.
Mask holedShapeMask()
{
    Mask mask = blankMask(4000, 3000);
    paintRect(mask, 10, 10, 3980, 2980, true);
    std::mt19937 random(5);
    for (int y = 30; y < 2980; y += 24) {
        for (int x = 30; x < 3980; x += 24) {
            // The radius runs from 3 to 9. Holes are at most 19 pixels wide on a 24-pixel grid, so
            // at least 5 black pixels separate neighbours and the rectangle stays in one piece,
            // with 165 * 123 = 20295 holes.
            int r = 3 + static_cast<int>(random() % 7);
            paintDisc(mask, x, y, r, false);
            if (r >= 8) {
                // Only holes of radius 8 or 9 get an island, which leaves a white ring around it.
                paintDisc(mask, x, y, 2, true);
            }
        }
    }
    return mask;
}

void reportRate(benchmark::State& state, const Mask& mask)
{
    // The library multiplies the value by the iterations and divides by the measured time: 12
    // megapixels traced 10 times in 2 seconds give 60 MP/s.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(mask.width) * mask.height / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// True, with the benchmark marked skipped, when the picture could not be read.
bool skipWithoutPicture(benchmark::State& state, const Mask& mask)
{
    if (mask.rgba.empty()) {
        state.SkipWithError("the picture could not be decoded");
    }
    // Marking the state does not leave the benchmark, so the caller must return when this is true.
    return mask.rgba.empty();
}

// The mask is taken by value because image() is not const and the cached photo is. The copy is
// made before the timed loop.
void traceWhole(benchmark::State& state, Mask mask)
{
    if (skipWithoutPicture(state, mask)) {
        return;
    }
    size_t paths = 0;
    for (auto _ : state) {
        std::vector<TracePath> result;
        if (!traceMaskToPaths(mask.image(), result, nullptr)) {
            state.SkipWithError("trace failed");
            return;
        }
        paths = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
    reportRate(state, mask);
}

void BM_TracePhoto12MP(benchmark::State& state)
{
    traceWhole(state, cachedPhoto());
}

void BM_TraceTextPage(benchmark::State& state)
{
    traceWhole(state, textPageMask());
}

void BM_TraceHoledShape(benchmark::State& state)
{
    traceWhole(state, holedShapeMask());
}

struct BitmapFree {
    // The bitmap has its own release function, so the owning pointer calls freeBitmap instead of
    // delete.
    void operator()(TraceBitmap* bitmap) const { freeBitmap(bitmap); }
};
using Bitmap = std::unique_ptr<TraceBitmap, BitmapFree>;

Bitmap photoBitmap(const Mask& mask)
{
    return Bitmap(maskFromRgba(mask.rgba.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
}

OutlineList decomposed(const Mask& mask)
{
    // The bitmap is freed on return; only the outline list goes to the caller.
    Bitmap bitmap = photoBitmap(mask);
    OutlineList list;
    decomposeOutlines(bitmap.get(), nullptr, list);
    return list;
}

bool polygons(const OutlineList& list)
{
    for (OutlinePath* p = list.get(); p != nullptr; p = p->pNext) {
        // The steps run in this order on each outline and leave their results in it, which is why
        // a const list is enough. The first failure stops the walk, and later outlines stay
        // without a polygon.
        if (!computeSums(p) || !computeLongest(p) || !bestPolygon(p)) {
            return false;
        }
    }
    return true;
}

void BM_StageMask(benchmark::State& state)
{
    const Mask& mask = cachedPhoto();
    if (skipWithoutPicture(state, mask)) {
        return;
    }
    for (auto _ : state) {
        Bitmap bitmap = photoBitmap(mask);
        benchmark::DoNotOptimize(bitmap.get());
    }
    reportRate(state, mask);
}

void BM_StageDecomposition(benchmark::State& state)
{
    const Mask& mask = cachedPhoto();
    if (skipWithoutPicture(state, mask)) {
        return;
    }
    // Made before the loop, so only the decomposition and the release of its list are timed.
    Bitmap bitmap = photoBitmap(mask);
    for (auto _ : state) {
        OutlineList list;
        decomposeOutlines(bitmap.get(), nullptr, list);
        benchmark::DoNotOptimize(list.get());
    }
    reportRate(state, mask);
}

void BM_StagePolygon(benchmark::State& state)
{
    const Mask& mask = cachedPhoto();
    if (skipWithoutPicture(state, mask)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The polygon step writes into the outlines, so each iteration needs a new list, built
        // while the clock is stopped.
        OutlineList list = decomposed(mask);
        state.ResumeTiming();
        benchmark::DoNotOptimize(polygons(list));
        state.PauseTiming();
        // Freed here by hand, while the clock is stopped; left to the end of the scope, the
        // release would be timed.
        list.reset();
        state.ResumeTiming();
    }
    reportRate(state, mask);
}

void BM_StageCurves(benchmark::State& state)
{
    const Mask& mask = cachedPhoto();
    if (skipWithoutPicture(state, mask)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        OutlineList list = decomposed(mask);
        // The curve step works on the polygons stored in the outlines, so they are prepared
        // outside the timed part.
        polygons(list);
        state.ResumeTiming();
        for (OutlinePath* p = list.get(); p != nullptr; p = p->pNext) {
            // An outline whose vertices cannot be adjusted is passed over, as the smoothing and
            // then the curve optimization build on that step.
            if (adjustVertices(p)) {
                smoothOutline(p, 1.0);
                optimizeCurve(p, 0.2);
            }
        }
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    reportRate(state, mask);
}

} // namespace

// The whole traces repeat until at least 3 seconds are measured, while the stages below keep the
// library's default time.
BENCHMARK(BM_TracePhoto12MP)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TraceTextPage)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TraceHoledShape)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StageMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageDecomposition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagePolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageCurves)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
