// Writing a result of one million segments as SVG, DXF and PDF: time per export and the extra
// memory it needs at its peak, next to the size of the file it stores.
#include "ProcessMemory.h"
#include "OutputFormat.h"
#include "VectorOutput.h"
#include "VectorText.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kSegments = 1000000;

// Eight colour layers of outlines with 50 segments each, corners and curves alternating, spread over
// the picture like the outlines of a detailed colour trace.
const std::vector<TraceResult>& millionSegments()
{
    static const std::vector<TraceResult> results = [] {
        std::vector<TraceResult> layers(8);
        int outlines = kSegments / 50;
        for (int n = 0; n < outlines; ++n) {
            TraceResult& layer = layers[n % 8];
            layer.nRed = 30 * (n % 8);
            layer.nGreen = 255 - 30 * (n % 8);
            layer.nBlue = 100;
            float x0 = static_cast<float>((n * 37) % (kWidth - 60));
            float y0 = static_cast<float>((n * 91) % (kHeight - 60));
            TracePath path;
            path.nIndex = static_cast<int32_t>(layer.paths.size() + 1);
            path.curves.push_back({1, 1, {x0, y0}, {}, {}});
            for (int s = 0; s < 50; ++s) {
                float a = static_cast<float>(s % 25);
                float x = s < 25 ? x0 + 2 * a : x0 + 50 - 2 * a;
                float y = s < 25 ? y0 + a : y0 + 25 - a;
                TraceCurve curve;
                curve.nIndex = s + 2;
                if (s % 2 == 0) {
                    curve.nType = 2;
                    curve.pt1 = {x + 1, y};
                    curve.pt2 = {x + 2, y + 1};
                } else {
                    curve.nType = 3;
                    curve.pt1 = {x + 1, y + 2};
                    curve.pt2 = {x + 2, y + 3};
                    curve.pt3 = {x + 2, y + 1};
                }
                path.curves.push_back(curve);
            }
            path.curves.back().pt3 = {x0, y0};
            layer.paths.push_back(std::move(path));
        }
        return layers;
    }();
    return results;
}

// A folder on disk for the stored file and a runtime folder for the private temporary directory:
// the same folder, or one on a memory filesystem as a desktop session's runtime folder is.
class ScratchPlace {
public:
    explicit ScratchPlace(bool runtimeInMemory = false)
    {
        m_path = makeFolder("/tmp");
        m_runtime = runtimeInMemory ? makeFolder("/dev/shm") : m_path;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    ~ScratchPlace()
    {
        std::remove(file("out").c_str());
        for (const char* name : {"quillmark/tmp.svg", "quillmark/tmp.dxf", "quillmark/tmp.pdf", "quillmark"}) {
            std::remove((m_runtime + "/" + name).c_str());
        }
        rmdir(m_runtime.c_str());
        rmdir(m_path.c_str());
    }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    static std::string makeFolder(const std::string& parent)
    {
        std::string pattern = parent + "/qm-output-bench-XXXXXX";
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    std::string m_path;
    std::string m_runtime;
};

using Exporter = OutputWriter;

void exportMillionSegments(benchmark::State& state, Exporter exporter, bool runtimeInMemory = false)
{
    const std::vector<TraceResult>& results = millionSegments();
    ScratchPlace place(runtimeInMemory);
    std::string path = place.file("out");
    long extraKilobytes = 0;
    for (auto _ : state) {
        resetPeakResidentSet();
        long before = procStatusKiB("VmRSS:");
        StoreResult stored = exporter(results, kWidth, kHeight, path, {});
        if (stored.status != StoreStatus::Stored) {
            state.SkipWithError(stored.error.c_str());
            break;
        }
        long extra = procStatusKiB("VmHWM:") - before;
        extraKilobytes = extra > extraKilobytes ? extra : extraKilobytes;
    }
    struct stat st;
    double fileMegabytes = stat(path.c_str(), &st) == 0 ? st.st_size / 1048576.0 : 0.0;
    state.counters["file_MB"] = fileMegabytes;
    state.counters["extra_peak_MB"] = extraKilobytes / 1024.0;
    state.counters["extra_per_file_size"] = fileMegabytes > 0 ? extraKilobytes / 1024.0 / fileMegabytes : 0.0;
}

void BM_ExportSvg(benchmark::State& state)
{
    exportMillionSegments(state, exportSVG);
}
void BM_ExportDxf(benchmark::State& state)
{
    exportMillionSegments(state, exportDXF);
}
// The temporary file on another filesystem than the destination: both receive the bytes.
void BM_ExportDxfRuntimeInMemory(benchmark::State& state)
{
    exportMillionSegments(state, exportDXF, true);
}
void BM_ExportPdf(benchmark::State& state)
{
    exportMillionSegments(state, exportPDF);
}

// The text alone, without storing, to tell formatting from disk time; the argument is the precision.
void BM_BuildSvgText(benchmark::State& state)
{
    const OutputSettings settings{static_cast<int32_t>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildSvgText(millionSegments(), kWidth, kHeight, settings));
    }
}
void BM_BuildDxfText(benchmark::State& state)
{
    const OutputSettings settings{static_cast<int32_t>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildDxfText(millionSegments(), kWidth, kHeight, settings));
    }
}
void BM_RenderPdf(benchmark::State& state)
{
    const OutputSettings settings{static_cast<int32_t>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderResultPdf(millionSegments(), kWidth, kHeight, settings));
    }
}

BENCHMARK(BM_ExportSvg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportDxfRuntimeInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildSvgText)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(2);
BENCHMARK(BM_BuildDxfText)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(2);
BENCHMARK(BM_RenderPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(2);

} // namespace

BENCHMARK_MAIN();
