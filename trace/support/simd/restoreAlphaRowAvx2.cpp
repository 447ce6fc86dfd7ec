/*
 * Limits colours to the source's alpha eight pixels at a time and, where a map is wanted, writes
 * the same colours plus 255 − alpha to it. The row function picks the template instance once, so
 * the runs need no test for the map at each step. The plain version then takes the pixels that the
 * runs leave, at most ten.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

#include <immintrin.h>

#include <cstring>

namespace {

// Eight pixels into the picture and, with kWithMap, the map.
template <bool kWithMap>
__attribute__((target("avx2"))) void restoreAlphaEight(const unsigned char* rgb, const unsigned char* source,
                                                       unsigned char* picture, unsigned char* onWhite)
{
    // Reads 32 bytes at rgb, of which the eight pixels' 24.
    const __m256i colourBytes = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgb)),
                                                            _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
    // The byte shuffle cannot cross 128-bit lanes, so the permutation above has put bytes 12 to 23
    // at the start of the upper lane and both lanes use the same pattern. Each −1 gives a zero
    // byte.
    const __m256i toFour = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i colour = _mm256_shuffle_epi8(colourBytes, toFour);
    const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    const __m256i alphaEverywhere
        = _mm256_shuffle_epi8(four,
                              _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                               7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const __m256i alpha = _mm256_and_si256(four, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    // The fourth byte of colour is 0, so the minimum leaves room for the alpha.
    const __m256i pixels = _mm256_or_si256(_mm256_min_epu8(colour, alphaEverywhere), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(picture), pixels);
    if (kWithMap) {
        const __m256i white = _mm256_xor_si256(alphaEverywhere, _mm256_set1_epi32(-1));
        // No sum wraps, because a colour is at most its alpha by now: colour 50 with alpha 128
        // gives 50 + 127 = 177.
        const __m256i seen = _mm256_add_epi8(pixels, white);
        // Drops every fourth byte, leaving twelve map bytes at the front of each lane; they are
        // stored as eight and four.
        const __m256i toThree = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                                 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i three = _mm256_shuffle_epi8(seen, toThree);
        const __m128i low = _mm256_castsi256_si128(three);
        const __m128i high = _mm256_extracti128_si256(three, 1);
        // Exactly 24 bytes: the map's next row may be another thread's.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(onWhite), low);
        const int lowEnd = _mm_extract_epi32(low, 2);
        std::memcpy(onWhite + 8, &lowEnd, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(onWhite + 12), high);
        const int highEnd = _mm_extract_epi32(high, 2);
        std::memcpy(onWhite + 20, &highEnd, 4);
    }
}

// The runs of eight pixels; returns the number of pixels done. The last run reads eight bytes past its
// pixels' colours, which must be the row's.
template <bool kWithMap>
__attribute__((target("avx2"))) int32_t restoreAlphaEightPixelRuns(const unsigned char* rgb,
                                                                   const unsigned char* source, int32_t count,
                                                                   unsigned char* picture, unsigned char* onWhite)
{
    int32_t x = 0;
    // A run loads 32 bytes but uses 24, so eleven pixels (33 bytes) must remain; ten would give
    // only 30. With count 16, one run is done and eight pixels are left over.
    for (; x + 11 <= count; x += 8) {
        if ((x & 15) == 0) {
            readAhead(source + 4 * x);
            writeAhead(picture + 4 * x);
            if (kWithMap)
                writeAhead(onWhite + 3 * x);
        }
        restoreAlphaEight<kWithMap>(rgb + 3 * x, source + 4 * x, picture + 4 * x, kWithMap ? onWhite + 3 * x : nullptr);
    }
    return x;
}

} // namespace

void restoreAlphaRowAvx2(const unsigned char* rgb, const unsigned char* source, int32_t count, unsigned char* picture,
                         unsigned char* onWhite)
{
    const int32_t x = onWhite ? restoreAlphaEightPixelRuns<true>(rgb, source, count, picture, onWhite)
                              : restoreAlphaEightPixelRuns<false>(rgb, source, count, picture, nullptr);
    // A missing map must stay null here, as an offset added to it would make it look like a real
    // one.
    restoreAlphaRowPlain(rgb + 3 * x, source + 4 * x, count - x, picture + 4 * x, onWhite ? onWhite + 3 * x : nullptr);
}
