#include "engine/GreyOnWhite.h"

#include "Core.h"
#include "support/TwoThreads.h"

#include <cstddef>
#include <cstdint>

namespace {

// The grey of a premultiplied pixel seen on white: 0.299 R + 0.587 G + 0.114 B of (colour + 255 −
// alpha), each component modulo 256, rounded in the 14-bit fixed point of OpenCV's conversion from
// RGB to grey, so that both give the same byte.
unsigned char greyOnWhite(const unsigned char* pixel)
{
    const unsigned char white = static_cast<unsigned char>(255 - pixel[3]);
    const uint32_t red = static_cast<unsigned char>(pixel[0] + white);
    const uint32_t green = static_cast<unsigned char>(pixel[1] + white);
    const uint32_t blue = static_cast<unsigned char>(pixel[2] + white);
    return static_cast<unsigned char>((4899 * red + 9617 * green + 1868 * blue + (1u << 13)) >> 14);
}

} // namespace

bool greyPicture(const TraceImage& source, cv::Mat& grey, const std::atomic<bool>& cancel)
{
    grey.create(source.nHeight, source.nWidth, CV_8UC1);
    const size_t rowBytes = static_cast<size_t>(source.nWidth) * 4;
    return splitInTwoHalves(source.nHeight, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const unsigned char* pixel = source.pImage + static_cast<size_t>(y) * rowBytes;
            unsigned char* out = grey.ptr<unsigned char>(y);
            for (int32_t x = 0; x < source.nWidth; ++x, pixel += 4)
                out[x] = greyOnWhite(pixel);
            if (isCancelled(cancel))
                return false;
        }
        return true;
    });
}
