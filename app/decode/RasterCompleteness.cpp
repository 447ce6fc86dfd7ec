#include "RasterCompleteness.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

uint32_t littleEndian16(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t littleEndian32(const unsigned char* bytes)
{
    return littleEndian16(bytes) | littleEndian16(bytes + 2) << 16;
}

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpCoreHeaderBytes = 12; // the oldest header: 16-bit width and height
constexpr size_t kBmpInfoHeaderBytes = 40;

// Skips the data blocks starting at `at` (a length byte, that many bytes, ... up to a length of zero);
// false when the data ends first.
bool skipDataBlocks(const unsigned char* data, size_t size, size_t& at)
{
    for (;;) {
        if (at >= size)
            return false;
        const size_t length = data[at];
        at += 1 + length;
        if (length == 0)
            return true;
    }
}

size_t gifColourTableBytes(unsigned char flags)
{
    return (flags & 0x80) != 0 ? 3 * (size_t(2) << (flags & 0x07)) : 0;
}

} // namespace

RasterCompleteness bmpCompleteness(const unsigned char* data, size_t size)
{
    if (size < kBmpFileHeaderBytes + kBmpCoreHeaderBytes || data[0] != 'B' || data[1] != 'M')
        return RasterCompleteness::NotChecked;
    const uint32_t pixelsAt = littleEndian32(data + 10);
    const uint32_t headerBytes = littleEndian32(data + kBmpFileHeaderBytes);
    const unsigned char* header = data + kBmpFileHeaderBytes;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    if (headerBytes == kBmpCoreHeaderBytes) {
        width = littleEndian16(header + 4);
        height = littleEndian16(header + 6);
        bitsPerPixel = littleEndian16(header + 10);
    } else if (headerBytes >= kBmpInfoHeaderBytes && size >= kBmpFileHeaderBytes + kBmpInfoHeaderBytes) {
        width = int32_t(littleEndian32(header + 4));
        height = int32_t(littleEndian32(header + 8)); // below zero for rows stored from the top
        bitsPerPixel = littleEndian16(header + 14);
        compression = littleEndian32(header + 16);
    } else {
        return RasterCompleteness::NotChecked;
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4 || bitsPerPixel == 8
        || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!uncompressed || !knownDepth || width <= 0 || height == 0)
        return RasterCompleteness::NotChecked;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    const uint64_t rowBits = uint64_t(width) * bitsPerPixel;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    // The reader goes on from the end of the header where the pixels' offset points back into it.
    const uint64_t start = std::max<uint64_t>(pixelsAt, kBmpFileHeaderBytes + uint64_t(headerBytes));
    const uint64_t needed = start + stride * (rows - 1) + (rowBits + 7) / 8;
    return size >= needed ? RasterCompleteness::Complete : RasterCompleteness::EndsEarly;
}

RasterCompleteness gifCompleteness(const unsigned char* data, size_t size)
{
    constexpr size_t kScreenDescriptorEnd = 13;
    if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return RasterCompleteness::NotChecked;
    if (size < kScreenDescriptorEnd)
        return RasterCompleteness::EndsEarly;
    size_t at = kScreenDescriptorEnd + gifColourTableBytes(data[10]);
    for (;;) {
        if (at >= size)
            return RasterCompleteness::EndsEarly;
        switch (data[at]) {
        case 0x21: // an extension: its label, then data blocks
            at += 2;
            if (!skipDataBlocks(data, size, at))
                return RasterCompleteness::EndsEarly;
            break;
        case 0x2C: { // the first picture: its descriptor, colour table, code size, then data blocks
            constexpr size_t kDescriptorBytes = 10;
            if (at + kDescriptorBytes > size)
                return RasterCompleteness::EndsEarly;
            at += kDescriptorBytes + gifColourTableBytes(data[at + 9]) + 1;
            return skipDataBlocks(data, size, at) ? RasterCompleteness::Complete : RasterCompleteness::EndsEarly;
        }
        default: // the trailer before any picture, or bytes the reader judges
            return RasterCompleteness::NotChecked;
        }
    }
}

RasterCompleteness xbmCompleteness(const unsigned char* data, size_t size)
{
    // The reader takes a file for XBM by a "#define" line naming a width near its start.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view head = text.substr(0, 1024);
    if (head.find("#define") == std::string_view::npos || head.find("_width") == std::string_view::npos)
        return RasterCompleteness::NotChecked;
    const size_t open = text.find('{');
    return open != std::string_view::npos && text.find('}', open) != std::string_view::npos
        ? RasterCompleteness::Complete
        : RasterCompleteness::EndsEarly;
}
