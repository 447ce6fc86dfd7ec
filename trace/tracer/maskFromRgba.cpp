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
        uint64_t bits = 0;
        uint64_t written = 0;
        for (int32_t x = 0; x < width; ++x, pixel += 4) {
            int distance = std::abs(pixel[0] - red) + std::abs(pixel[1] - green) + std::abs(pixel[2] - blue)
                + std::abs(pixel[3] - alpha);
            uint64_t bit = kTraceBitmapLeftmostBit >> (x & 63);
            if (distance <= kMaxKeyDistance && pixel[3] != 0) {
                bits |= bit;
            }
            written |= bit;
            if ((x & 63) == 63 || x == width - 1) {
                row[x / 64] = written == ~uint64_t{0} ? bits : (row[x / 64] & ~written) | bits;
                bits = 0;
                written = 0;
            }
            if (tracerCancelRequested(cancel)) {
                return nullptr;
            }
        }
    }
    return bitmap.release();
}
