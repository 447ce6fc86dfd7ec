/*
 * Narrows sixteen indices a step, then the rest singly; both ways agree only for indices in 0 to
 * 255.
 */
#include "support/simd/KernelVersions.h"

#include "support/simd/SixteenIndicesSse2.h"

void narrowIndicesSse2(const int32_t* indices, int32_t count, unsigned char* bytes)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + x), sixteenIndices(indices + x));
    narrowIndicesPlain(indices + x, count - x, bytes + x);
}
