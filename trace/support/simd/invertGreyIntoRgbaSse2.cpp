/*
 * Inverts sixteen grey bytes a step and widens them to 64 output bytes by interleaving twice,
 * first bytes, then 16-bit pairs. The plain version takes the last 0 to 15 pixels.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

#include <emmintrin.h>

void invertGreyIntoRgbaSse2(const unsigned char* grey, int32_t count, unsigned char* rgba)
{
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    int32_t x = 0;
    for (; x + 16 <= count; x += 16, rgba += 64) {
        readAhead(grey + x);
        writeAhead(rgba);
        // Flipping all eight bits of a byte v gives 255 − v: 200 becomes 55.
        const __m128i inverted = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x)), ones);
        const __m128i pairsLow = _mm_unpacklo_epi8(inverted, inverted);
        const __m128i pairsHigh = _mm_unpackhi_epi8(inverted, inverted);
        const __m128i opaqueLow = _mm_unpacklo_epi8(inverted, ones);
        const __m128i opaqueHigh = _mm_unpackhi_epi8(inverted, ones);
        auto* to = reinterpret_cast<__m128i*>(rgba);
        // A pair (v, v) followed by a pair (v, 255) makes one pixel.
        _mm_storeu_si128(to, _mm_unpacklo_epi16(pairsLow, opaqueLow));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(pairsLow, opaqueLow));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(pairsHigh, opaqueHigh));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(pairsHigh, opaqueHigh));
    }
    invertGreyIntoRgbaPlain(grey + x, count - x, rgba);
}
