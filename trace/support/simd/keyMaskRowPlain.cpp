/*
 * Gathers up to 64 pixels' results in a local word before storing them; the SSE2 version calls
 * this for row ends and for keys outside the byte range.
 */
#include "support/simd/KernelVersions.h"

#include <cstdlib>

void keyMaskRowPlain(const unsigned char* pixels, int32_t width, uint64_t* words, const int key[4])
{
    for (int32_t x0 = 0; x0 < width; x0 += 64) {
        const int32_t count = width - x0 < 64 ? width - x0 : 64;
        uint64_t bits = 0;
        for (int32_t i = 0; i < count; ++i, pixels += 4) {
            const int distance = std::abs(pixels[0] - key[0]) + std::abs(pixels[1] - key[1])
                + std::abs(pixels[2] - key[2]) + std::abs(pixels[3] - key[3]);
            // The limit is inclusive: distance 128 sets the bit, 129 does not.
            const uint64_t inside = (distance <= kMaxKeyDistance) & (pixels[3] != 0);
            bits |= inside << (63 - i);
        }
        writeLeadingBits(words[x0 / 64], bits, count);
    }
}
