#include "tracer/maskFromRgba.h"

#include "tracer/TracerMath.h"

#include <cstdlib>
#include <memory>

namespace {

struct BitmapDeleter {
    void operator()(TraceBitmap* bitmap) const { freeBitmap(bitmap); }
};

// Largest colour distance at which a pixel still counts as the key colour.
constexpr int kMaxKeyDistance = 128;

} // namespace

TraceBitmap* maskFromRgba(const unsigned char* pixels, int32_t width, int32_t height, int red, int green,
    int blue, int alpha, const std::atomic<bool>* cancel)
{
    std::unique_ptr<TraceBitmap, BitmapDeleter> bitmap(newBitmap(width, height));
    if (!bitmap) {
        return nullptr;
    }
    const unsigned char* pixel = pixels;
    for (int32_t y = 0; y < height; ++y) {
        uint64_t* row = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
        // Bits are gathered per word; only the bits inside the width are written.
        for (int32_t x0 = 0; x0 < width; x0 += 64) {
            const int32_t count = width - x0 < 64 ? width - x0 : 64;
            uint64_t bits = 0;
            for (int32_t i = 0; i < count; ++i, pixel += 4) {
                const int distance = std::abs(pixel[0] - red) + std::abs(pixel[1] - green)
                    + std::abs(pixel[2] - blue) + std::abs(pixel[3] - alpha);
                const uint64_t inside = (distance <= kMaxKeyDistance) & (pixel[3] != 0);
                bits |= inside << (63 - i);
                if (tracerCancelRequested(cancel)) {
                    return nullptr;
                }
            }
            uint64_t& word = row[x0 / 64];
            const uint64_t written = count == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> count);
            word = (word & ~written) | bits;
        }
    }
    return bitmap.release();
}
