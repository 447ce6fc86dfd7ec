/*
 * Joins three-byte colours with the alpha of a four-byte source into one row and, if onWhite is
 * given, also writes that row laid over white.
 */
#include "support/simd/KernelVersions.h"

#include "support/ReadAhead.h"

#include <algorithm>

void restoreAlphaRowPlain(const unsigned char* rgb, const unsigned char* source, int32_t count, unsigned char* picture,
                          unsigned char* onWhite)
{
    for (int32_t x = 0; x < count; ++x) {
        if ((x & 15) == 0) {
            readAhead(source + 4 * x);
            writeAhead(picture + 4 * x);
        }
        const unsigned char alpha = source[4 * x + 3];
        const auto white = static_cast<unsigned char>(255 - alpha);
        for (int c = 0; c < 3; ++c) {
            // Capped at alpha, the sum below cannot wrap: with alpha 200 it is at most 200 + 55 =
            // 255.
            picture[4 * x + c] = std::min(rgb[3 * x + c], alpha);
            if (onWhite)
                onWhite[3 * x + c] = static_cast<unsigned char>(picture[4 * x + c] + white);
        }
        picture[4 * x + 3] = alpha;
    }
}
