#include "tracer/maskFromRgba.h"

#include "tracer/TracerMath.h"

#include "support/ReadAhead.h"

#include "support/TwoThreads.h"

#include <cstdlib>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Largest colour distance at which a pixel still counts as the key colour.
constexpr int kMaxKeyDistance = 128;

struct KeyColour {
    int red, green, blue, alpha;
};

// One pixel's bit: 1 when it is within the distance of the key and not fully transparent.
inline uint64_t pixelInside(const unsigned char* pixel, const KeyColour& key)
{
    const int distance = std::abs(pixel[0] - key.red) + std::abs(pixel[1] - key.green)
        + std::abs(pixel[2] - key.blue) + std::abs(pixel[3] - key.alpha);
    return (distance <= kMaxKeyDistance) & (pixel[3] != 0);
}

#if defined(__SSE2__)
// One bit for each of four pixels, first pixel in bit 0: the same test as pixelInside on all four.
inline unsigned insideOfFour(const unsigned char* pixels, __m128i key)
{
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    // |byte − key byte| for every channel, then the four channels of each pixel added up (0 to 1020).
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(four, key), _mm_subs_epu8(key, four));
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i pairs = _mm_add_epi32(_mm_and_si128(difference, lowBytes),
                                        _mm_and_si128(_mm_srli_epi32(difference, 8), lowBytes));
    const __m128i distance = _mm_add_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xffff)), _mm_srli_epi32(pairs, 16));
    const __m128i near = _mm_cmplt_epi32(distance, _mm_set1_epi32(kMaxKeyDistance + 1));
    const __m128i transparent = _mm_cmpeq_epi32(_mm_srli_epi32(four, 24), _mm_setzero_si128());
    const __m128i inside = _mm_andnot_si128(transparent, near);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(inside)));
}

// The bits of sixteen pixels in bitmap order, first pixel in bit 15.
inline unsigned insideOfSixteen(const unsigned char* pixels, __m128i key)
{
    const unsigned bits = insideOfFour(pixels, key) | insideOfFour(pixels + 16, key) << 4
        | insideOfFour(pixels + 32, key) << 8 | insideOfFour(pixels + 48, key) << 12;
    return reversedBitsOfByte(bits) << 8 | reversedBitsOfByte(bits >> 8);
}
#endif

// Writes the bits of rows [first, end); false when cancelled.
bool maskRows(const unsigned char* pixels, TraceBitmap* bitmap, int32_t first, int32_t end, const KeyColour& key,
    const std::atomic<bool>* cancel)
{
    const int32_t width = bitmap->nWidth;
#if defined(__SSE2__)
    const bool keyIsBytes = ((key.red | key.green | key.blue | key.alpha) & ~0xff) == 0;
    const __m128i keyBytes = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key.red & 0xff)
        | static_cast<uint32_t>(key.green & 0xff) << 8 | static_cast<uint32_t>(key.blue & 0xff) << 16
        | static_cast<uint32_t>(key.alpha & 0xff) << 24));
#endif
    const unsigned char* pixel = pixels + static_cast<size_t>(first) * static_cast<size_t>(width) * 4;
    for (int32_t y = first; y < end; ++y) {
        uint64_t* row = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
        // Bits are gathered per word; only the bits inside the width are written.
        for (int32_t x0 = 0; x0 < width; x0 += 64) {
            const int32_t count = width - x0 < 64 ? width - x0 : 64;
            uint64_t bits = 0;
            int32_t i = 0;
#if defined(__SSE2__)
            // Sixteen pixels are compared in one step, and the cancel flag is tested after each step.
            for (; keyIsBytes && i + 16 <= count; i += 16, pixel += 64) {
                readAhead(pixel);
                bits |= static_cast<uint64_t>(insideOfSixteen(pixel, keyBytes)) << (48 - i);
                if (isCancelled(cancel)) {
                    return false;
                }
            }
#endif
            for (; i < count; ++i, pixel += 4) {
                bits |= pixelInside(pixel, key) << (63 - i);
                if (isCancelled(cancel)) {
                    return false;
                }
            }
            uint64_t& word = row[x0 / 64];
            const uint64_t written = count == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> count);
            word = (word & ~written) | bits;
        }
    }
    return true;
}

} // namespace

TraceBitmap* maskFromRgba(const unsigned char* pixels, int32_t width, int32_t height, int red, int green,
    int blue, int alpha, const std::atomic<bool>* cancel)
{
    BitmapOwner bitmap(newBitmap(width, height));
    if (!bitmap) {
        return nullptr;
    }
    const KeyColour key = {red, green, blue, alpha};
    // The upper and lower halves of the rows on two threads; each writes only the words of its rows.
    const bool completed = splitInTwoHalves(height, [&](int32_t first, int32_t end) {
        return maskRows(pixels, bitmap.get(), first, end, key, cancel);
    });
    return completed ? bitmap.release() : nullptr;
}
