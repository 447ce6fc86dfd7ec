#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

namespace {

template <typename Index>
void layerRowBits(const Index* row, int32_t width, uint64_t* words, int32_t index, bool scanStack)
{
    for (int32_t x0 = 0; x0 < width; x0 += 64) {
        const int32_t count = width - x0 < 64 ? width - x0 : 64;
        const Index* indices = row + x0;
        readAhead(indices);
        writeLeadingBits(words[x0 / 64], layerBitsFrom(indices, 0, count, index, scanStack), count);
    }
}

} // namespace

void layerRowBitsOfBytesPlain(const unsigned char* indices, int32_t width, uint64_t* words, int32_t index,
                              bool scanStack)
{
    layerRowBits(indices, width, words, index, scanStack);
}

void layerRowBitsOfIndicesPlain(const int32_t* indices, int32_t width, uint64_t* words, int32_t index, bool scanStack)
{
    layerRowBits(indices, width, words, index, scanStack);
}
