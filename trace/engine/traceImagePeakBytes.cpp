// The engine's peak memory, measured on photos of 12 and 48 megapixels (bench/memory_timeline.py and
// /usr/bin/time): a part per pixel (the preview buffer and the largest set of temporaries alive at
// once: the edge map in Edge mode, the quantizer's maps in Colour mode, the black pixels' mask in
// Black and White mode, the distance maps that find the filled areas of a dark photo in Centreline
// mode) and a part of every run
// (the quantizer's colour tables; the program and its libraries).
#include "TraceImageEngine.h"

#include "TraceResult.h"

namespace {

struct PeakMemory {
    size_t tenthsPerPixel; // bytes per pixel beyond the source image, in tenths
    size_t fixedBytes;
};

constexpr PeakMemory kEdgePeak{51, size_t{32} << 20};
constexpr PeakMemory kColorPeak{60, size_t{120} << 20};
constexpr PeakMemory kBlackWhitePeak{62, size_t{32} << 20};
constexpr PeakMemory kCenterlinePeak{205, size_t{32} << 20};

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

size_t traceImagePeakBytes(int32_t traceType, int32_t width, int32_t height)
{
    if (!traceImageSizeIsValid(width, height))
        return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const PeakMemory& peak = peakMemoryOf(traceType);
    return pixels * peak.tenthsPerPixel / 10 + peak.fixedBytes;
}
