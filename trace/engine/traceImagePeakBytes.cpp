// The engine's peak memory, measured on photos of 12 and 48 megapixels (bench/memory_timeline.py and
// /usr/bin/time): a part per pixel (the preview buffer and the largest set of temporaries alive at
// once: the edge map in Edge mode, the quantizer's maps in Colour mode, the black pixels' mask in
// Black and White mode, the distance maps that find the filled areas of a dark photo in Centreline
// mode) and a part of every run
// (the quantizer's colour tables; the program and its libraries).
#include "TraceImageEngine.h"

#include "TraceParameters.h"
#include "TraceResult.h"

#include <algorithm>

namespace {

struct PeakMemory {
    size_t tenthsPerPixel; // bytes per pixel beyond the source image, in tenths
    size_t fixedBytes;
    // A detailed trace's bytes per pixel of the enlarged picture, in tenths, beside the rest: the
    // index bytes and the layers' bitmaps in Colour mode, the enlarged bitmap and the tracer's copy of
    // it in the black-layer modes (measured at detail 2 and 4 on the 12-megapixel photo: 16 and 2.8,
    // rounded up). Centreline mode traces at detail 1.
    size_t enlargedTenthsPerPixel;
};

constexpr PeakMemory kEdgePeak{51, size_t{32} << 20, 4};
constexpr PeakMemory kColorPeak{60, size_t{120} << 20, 17};
constexpr PeakMemory kBlackWhitePeak{62, size_t{32} << 20, 4};
constexpr PeakMemory kCenterlinePeak{205, size_t{32} << 20, 0};

const PeakMemory& peakMemoryOf(int32_t traceType)
{
    switch (traceType) {
    case kModeEdge:
        return kEdgePeak;
    case kModeBlackWhite:
        return kBlackWhitePeak;
    case kModeCenterline:
        return kCenterlinePeak;
    default:
        return kColorPeak;
    }
}

} // namespace

size_t traceImagePeakBytes(int32_t traceType, int32_t width, int32_t height, int32_t detail)
{
    if (!traceImageSizeIsValid(width, height))
        return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const PeakMemory& peak = peakMemoryOf(traceType);
    const size_t bytes = pixels * peak.tenthsPerPixel / 10 + peak.fixedBytes;
    // The detail the trace runs at: the chosen one within the size limit.
    const auto traced = static_cast<size_t>(std::clamp(detail, 1, std::max(1, largestDetailFor(width, height))));
    if (traced == 1)
        return bytes;
    return bytes + pixels * traced * traced * peak.enlargedTenthsPerPixel / 10;
}
