// Reading a result: its size, counts, layers, paths and segments.
#include "Handles.h"

#include "PathSegments.h"
#include "TraceResultCounts.h"

#include <algorithm>

namespace {

// Both indices are tested against the container's size before use, so a null result, a layer past
// the end or a path past the end gives null, which the callers below turn into 0. The pointer
// leads into the result itself and is valid until that result is freed.
const TracePath* pathAt(const qm_result* result, size_t layer, size_t path)
{
    if (result == nullptr || layer >= result->traced.results.size())
        return nullptr;
    const std::vector<TracePath>& paths = result->traced.results[layer].paths;
    return path < paths.size() ? &paths[path] : nullptr;
}

// Copies up to capacity of the path's segments to out, in the walk's order; returns how many the
// path has.
size_t copySegments(const TracePath& path, qm_segment* out, size_t capacity)
{
    size_t count = 0;
    for (PathWalk walk(path); !walk.isDone(); walk.next(), ++count) {
        // The walk goes on after the buffer is full because the return value is the path's total.
        // With capacity 0 nothing is stored, so out may then be null.
        if (count >= capacity)
            continue;
        const PathSegment& segment = walk.segment();
        qm_segment& copy = out[count];
        // The number is carried over unchanged, so both enums must give the same value to the same
        // kind.
        copy.kind = static_cast<qm_segment_kind>(segment.kind);
        for (size_t k = 0; k < segment.points.size(); ++k) {
            copy.x[k] = segment.points[k].x;
            copy.y[k] = segment.points[k].y;
        }
    }
    return count;
}

uint8_t channel(int32_t value)
{
    // Clamped first because a bare cast would wrap: 300 becomes 255 here, not 44, and -3 becomes
    // 0.
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

extern "C" {

int32_t qm_result_width(const qm_result* result)
{
    return result != nullptr ? result->traced.width : 0;
}

int32_t qm_result_height(const qm_result* result)
{
    return result != nullptr ? result->traced.height : 0;
}

qm_counts qm_result_counts(const qm_result* result)
{
    if (result == nullptr)
        return qm_counts{0, 0, 0, 0};
    const TraceResultCounts counts = countTraceResults(result->traced.results);
    // Filled by position, so the order must follow the fields of qm_counts.
    return qm_counts{counts.layers, counts.outlines, counts.strokes, counts.segments};
}

size_t qm_result_layer_count(const qm_result* result)
{
    return result != nullptr ? result->traced.results.size() : 0;
}

qm_status qm_result_layer(const qm_result* result, size_t layer, qm_layer* out)
{
    if (result == nullptr || out == nullptr || layer >= result->traced.results.size())
        return failWith(QM_ERROR_ARGUMENT, "no layer " + std::to_string(layer));
    const TraceResult& traced = result->traced.results[layer];
    *out = qm_layer{channel(traced.nRed),    channel(traced.nGreen), channel(traced.nBlue), channel(traced.nAlpha),
                    traced.bStroked ? 1 : 0, traced.fLineWidth,      traced.paths.size()};
    return succeed();
}

size_t qm_result_segment_count(const qm_result* result, size_t layer, size_t path)
{
    const TracePath* traced = pathAt(result, layer, path);
    // A null buffer with capacity 0 turns the copy into a pure count.
    return traced != nullptr ? copySegments(*traced, nullptr, 0) : 0;
}

size_t qm_result_segments(const qm_result* result, size_t layer, size_t path, qm_segment* out, size_t capacity)
{
    const TracePath* traced = pathAt(result, layer, path);
    if (traced == nullptr || out == nullptr)
        return 0;
    // copySegments returns the path's total, which can exceed what was stored: with 10 segments
    // and a capacity of 4, four are copied and 4 is returned.
    return std::min(copySegments(*traced, out, capacity), capacity);
}

int qm_result_path_closed(const qm_result* result, size_t layer, size_t path)
{
    const TracePath* traced = pathAt(result, layer, path);
    // 0 stands for an open path and also for one that does not exist.
    return traced != nullptr && traced->bClosed ? 1 : 0;
}

} // extern "C"
