// Sixteen palette indices as sixteen bytes, for the SSE2 kernels.
#pragma once

#include <cstdint>

#include <emmintrin.h>

// Indices lie in 0 … 255, so they narrow unchanged.
inline __m128i sixteenIndices(const int32_t* indices)
{
    const __m128i* in = reinterpret_cast<const __m128i*>(indices);
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
    return _mm_packus_epi16(low, high);
}

inline __m128i sixteenIndices(const unsigned char* indices)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
}
