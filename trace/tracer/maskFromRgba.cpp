#include "tracer/maskFromRgba.h"

#include "tracer/TracerMath.h"

#include "support/TwoThreads.h"
#include "support/simd/Kernels.h"

#include <memory>

namespace {

// Writes the bits of rows [first, end); false when cancelled (tested after every row).
bool maskRows(const unsigned char* pixels, TraceBitmap* bitmap, int32_t first, int32_t end, const int key[4],
              const std::atomic<bool>* cancel)
{
    const Kernels& kernel = kernels();
    const size_t rowBytes = static_cast<size_t>(bitmap->nWidth) * 4;
    for (int32_t y = first; y < end; ++y) {
        kernel.keyMaskRow(pixels + static_cast<size_t>(y) * rowBytes, bitmap->nWidth,
                          bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow, key);
        if (isCancelled(cancel)) {
            return false;
        }
    }
    return true;
}

} // namespace

TraceBitmap* maskFromRgba(const unsigned char* pixels, int32_t width, int32_t height, int red, int green, int blue,
                          int alpha, const std::atomic<bool>* cancel)
{
    BitmapOwner bitmap(newBitmap(width, height));
    if (!bitmap) {
        return nullptr;
    }
    const int key[4] = {red, green, blue, alpha};
    // The upper and lower halves of the rows on two threads; each writes only the words of its rows.
    const bool completed = splitInTwoHalves(
        height, [&](int32_t first, int32_t end) { return maskRows(pixels, bitmap.get(), first, end, key, cancel); });
    return completed ? bitmap.release() : nullptr;
}
