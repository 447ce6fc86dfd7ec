/*
 * Inverts one grey byte at a time into three equal colour bytes and full alpha; the SSE2 version
 * ends its rows with this loop.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

void invertGreyIntoRgbaPlain(const unsigned char* grey, int32_t count, unsigned char* rgba)
{
    for (int32_t x = 0; x < count; ++x, rgba += 4) {
        if ((x & 15) == 0) {
            readAhead(grey + x);
            writeAhead(rgba);
        }
        const auto value = static_cast<unsigned char>(255 - grey[x]);
        rgba[0] = value;
        rgba[1] = value;
        rgba[2] = value;
        rgba[3] = 255;
    }
}
