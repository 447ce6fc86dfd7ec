/*
 * Compares sixteen index bytes at a time and collects four such groups in a bitmap word;
 * layerBitsFrom adds the pixels after a word's last whole group.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"
#include "tracer/TraceBitmap.h"

#include <emmintrin.h>

namespace {

// The bits of sixteen indices, the first in bit 15: set where the index is `index` (with Stack Scan:
// at most `index`).
inline uint64_t insideOfSixteen(__m128i bytes, __m128i index, bool scanStack)
{
    // SSE2 orders bytes only as signed, so b <= index is tested as min(b, index) == b: 200 against
    // 100 gives 100, hence no bit.
    const __m128i inside = scanStack ? _mm_cmpeq_epi8(_mm_min_epu8(bytes, index), bytes) : _mm_cmpeq_epi8(bytes, index);
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(inside));
    // The mask has the first pixel in bit 0; reversing both bytes and swapping them moves it to
    // bit 15.
    return static_cast<uint64_t>(reversedBitsOfByte(bits)) << 8 | reversedBitsOfByte(bits >> 8);
}

} // namespace

void layerRowBitsOfBytesSse2(const unsigned char* row, int32_t width, uint64_t* words, int32_t index, bool scanStack)
{
    const __m128i indexBytes = _mm_set1_epi8(static_cast<char>(index));
    for (int32_t x0 = 0; x0 < width; x0 += 64) {
        const int32_t count = width - x0 < 64 ? width - x0 : 64;
        const unsigned char* indices = row + x0;
        readAhead(indices);
        uint64_t bits = 0;
        int32_t i = 0;
        for (; i + 16 <= count; i += 16)
            bits |= insideOfSixteen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), indexBytes,
                                    scanStack)
                << (48 - i);
        bits |= layerBitsFrom(indices, i, count, index, scanStack);
        writeLeadingBits(words[x0 / 64], bits, count);
    }
}
