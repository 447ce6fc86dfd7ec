/*
 * Packs index bytes into bitmap words, up to 64 pixels each; a width of 70 gives one full word and
 * six bits of the next.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

void layerRowBitsOfBytesPlain(const unsigned char* row, int32_t width, uint64_t* words, int32_t index, bool scanStack)
{
    for (int32_t x0 = 0; x0 < width; x0 += 64) {
        const int32_t count = width - x0 < 64 ? width - x0 : 64;
        const unsigned char* indices = row + x0;
        readAhead(indices);
        writeLeadingBits(words[x0 / 64], layerBitsFrom(indices, 0, count, index, scanStack), count);
    }
}
