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
        uint64_t bits = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t value = indices[i];
            const bool inside = scanStack ? value <= index : value == index;
            bits |= static_cast<uint64_t>(inside) << (63 - i);
        }
        writeLeadingBits(words[x0 / 64], bits, count);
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
