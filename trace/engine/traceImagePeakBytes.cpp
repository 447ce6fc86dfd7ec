// The engine's peak memory per pixel, measured on large photos (bench/memory_timeline.py): the
// preview buffer, the largest set of temporaries alive at once and the outlines of a detailed photo.
#include "TraceImageEngine.h"

#include "TraceResult.h"

namespace {

// Bytes per pixel beyond the source image, in tenths.
constexpr size_t kEdgeTenthsPerPixel = 110;
constexpr size_t kColorTenthsPerPixel = 150;

} // namespace

size_t traceImagePeakBytes(int32_t traceType, int32_t width, int32_t height)
{
    if (!traceImageSizeIsValid(width, height))
        return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t tenths = traceType == kModeEdge ? kEdgeTenthsPerPixel : kColorTenthsPerPixel;
    return pixels * tenths / 10;
}
