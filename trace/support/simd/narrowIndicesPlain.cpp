/*
 * Narrows indices one by one, keeping each one's low eight bits.
 */
#include "support/simd/KernelVersions.h"

void narrowIndicesPlain(const int32_t* indices, int32_t count, unsigned char* bytes)
{
    for (int32_t x = 0; x < count; ++x)
        bytes[x] = static_cast<unsigned char>(indices[x]);
}
