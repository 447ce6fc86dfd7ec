// The size of a traced result as people are shown it: layers, outlines, strokes and segments.
#pragma once

#include "TraceResult.h"

#include <cstddef>
#include <vector>

struct TraceResultCounts {
    size_t layers = 0;
    size_t outlines = 0;
    size_t strokes = 0;  // paths of stroked layers, which are not counted as outlines
    size_t segments = 0; // corners and curves, without the paths' start points
};

// Counts the layers, outlines, strokes and segments of results. Any thread.
inline TraceResultCounts countTraceResults(const std::vector<TraceResult>& results)
{
    TraceResultCounts counts;
    counts.layers = results.size();
    for (const TraceResult& layer : results) {
        (layer.bStroked ? counts.strokes : counts.outlines) += layer.paths.size();
        for (const TracePath& path : layer.paths)
            for (const TraceCurve& curve : path.curves)
                counts.segments += curve.nType == 2 || curve.nType == 3 ? 1 : 0;
    }
    return counts;
}
