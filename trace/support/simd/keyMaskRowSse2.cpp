#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"
#include "tracer/TraceBitmap.h"

#include <emmintrin.h>

namespace {

// One bit for each of four pixels, first pixel in bit 0.
inline unsigned insideOfFour(const unsigned char* pixels, __m128i key)
{
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    // |byte − key byte| for every channel, then the four channels of each pixel added up (0 to 1020).
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(four, key), _mm_subs_epu8(key, four));
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i pairs
        = _mm_add_epi32(_mm_and_si128(difference, lowBytes), _mm_and_si128(_mm_srli_epi32(difference, 8), lowBytes));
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

} // namespace

void keyMaskRowSse2(const unsigned char* pixels, int32_t width, uint64_t* words, const int key[4])
{
    // The bytes compare only a key whose channels are bytes themselves.
    if (((key[0] | key[1] | key[2] | key[3]) & ~0xff) != 0) {
        keyMaskRowPlain(pixels, width, words, key);
        return;
    }
    const __m128i keyBytes
        = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key[0]) | static_cast<uint32_t>(key[1]) << 8
                                          | static_cast<uint32_t>(key[2]) << 16 | static_cast<uint32_t>(key[3]) << 24));
    for (int32_t x0 = 0; x0 < width; x0 += 64) {
        const int32_t count = width - x0 < 64 ? width - x0 : 64;
        uint64_t bits = 0;
        int32_t i = 0;
        for (; i + 16 <= count; i += 16, pixels += 64) {
            readAhead(pixels);
            bits |= static_cast<uint64_t>(insideOfSixteen(pixels, keyBytes)) << (48 - i);
        }
        if (i < count) {
            uint64_t tail = 0;
            keyMaskRowPlain(pixels, count - i, &tail, key);
            pixels += 4 * (count - i);
            bits |= tail >> i;
        }
        writeLeadingBits(words[x0 / 64], bits, count);
    }
}
