/*
 * Walks the chunks of a WebP file to compare an animation's claimed canvas with its first frame,
 * and refuses the file when too much of the canvas would stay empty.
 */
#include "WebpFile.h"

#include "DecodeLimits.h"
#include "SourceFile.h"

#include <cstring>

namespace {

constexpr unsigned char kAnimationFlag = 0x02;

uint32_t littleEndian(const unsigned char* at, int bytes)
{
    // Starts at the last byte, the highest: 00 04 00 gives 0x000400, or 1024.
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

bool isChunk(const unsigned char* at, const char* fourCc)
{
    return std::memcmp(at, fourCc, 4) == 0;
}

} // namespace

WebpCanvas webpAnimationCanvas(const unsigned char* data, size_t size)
{
    WebpCanvas canvas;
    // 30 bytes cover the 12-byte file header, the 8-byte chunk header and the 10 bytes of VP8X
    // read below.
    if (size < 30 || !isChunk(data, "RIFF") || !isChunk(data + 8, "WEBP") || !isChunk(data + 12, "VP8X")
        || (data[20] & kAnimationFlag) == 0)
        return canvas;
    // Sizes are stored less one, so a stored 1023 means 1024 pixels.
    const int64_t width = int64_t(littleEndian(data + 24, 3)) + 1;
    const int64_t height = int64_t(littleEndian(data + 27, 3)) + 1;
    // The chunks after VP8X, each padded to an even length, up to the first frame.
    size_t at = 12 + 8 + size_t(littleEndian(data + 16, 4));
    while (at + 8 <= size) {
        const size_t length = littleEndian(data + at + 4, 4);
        if (isChunk(data + at, "ANMF")) {
            if (length < 16 || at + 8 + 16 > size)
                return canvas;
            const unsigned char* frame = data + at + 8;
            canvas.framePixels = (int64_t(littleEndian(frame + 6, 3)) + 1) * (int64_t(littleEndian(frame + 9, 3)) + 1);
            // Set only once a frame is found; every other way out returns zeros.
            canvas.width = width;
            canvas.height = height;
            return canvas;
        }
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return canvas;
}

bool webpCanvasIsUnbacked(const WebpCanvas& canvas)
{
    // Sides of at most 2^24 keep the product within int64_t.
    return canvas.width * canvas.height - canvas.framePixels > decodeLimits().maxEmptyWebpCanvasPixels;
}

bool webpCanvasIsBacked(const WebpCanvas& canvas, const QString& path, DecodeError& error)
{
    if (!webpCanvasIsUnbacked(canvas))
        return true;
    setError(error, path,
             QStringLiteral("too large (a canvas of %1 × %2 that its first frame leaves mostly empty)")
                 .arg(canvas.width)
                 .arg(canvas.height),
             QStringLiteral("first frame of %1 pixels").arg(canvas.framePixels));
    return false;
}
