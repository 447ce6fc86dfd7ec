/*
 * Turns the source's alpha into a mask of one bit a pixel that trims layers a word at a time, and
 * applies the same alpha test directly to an RGBA picture.
 */
#include "engine/OpaquePixels.h"

#include "tracer/TraceBitmap.h"

#include <cstddef>
#include <cstring>

BitmapOwner opaquePixelsOf(const TraceImage& image, const std::atomic<bool>& cancel)
{
    BitmapOwner bitmap(newBitmap(image.nWidth, image.nHeight));
    if (!bitmap)
        return nullptr;
    // The loop only sets bits, so each word must start at zero.
    clearBitmap(bitmap.get());
    const unsigned char* pixel = image.pImage;
    for (int32_t y = 0; y < image.nHeight; ++y) {
        // Column 70 gives 70 & 63 = 6, the bit six places right of its word's leftmost.
        for (int32_t x = 0; x < image.nWidth; ++x, pixel += 4)
            if (!isTransparentAlpha(pixel[3]))
                *bitmapWord(bitmap.get(), x, y) |= kTraceBitmapLeftmostBit >> (x & 63);
        if (isCancelled(cancel))
            return nullptr;
    }
    return bitmap;
}

void keepOpaquePixels(TraceBitmap* layer, const TraceBitmap* opaque)
{
    const size_t words = static_cast<size_t>(layer->nHeight) * static_cast<size_t>(layer->nWordsPerRow);
    // Words pair up by index alone, so both bitmaps need the same nWordsPerRow.
    for (size_t i = 0; i < words; ++i)
        layer->pWords[i] &= opaque->pWords[i];
}

bool clearTransparentPixels(const TraceImage& source, unsigned char* picture, const std::atomic<bool>& cancel)
{
    const unsigned char* pixel = source.pImage;
    unsigned char* out = picture;
    for (int32_t y = 0; y < source.nHeight; ++y) {
        for (int32_t x = 0; x < source.nWidth; ++x, pixel += 4, out += 4)
            if (isTransparentAlpha(pixel[3]))
                std::memset(out, 0, 4);
        // A stop leaves the rows done so far already changed in picture.
        if (isCancelled(cancel))
            return false;
    }
    return true;
}
