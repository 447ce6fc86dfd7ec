/*
 * Computes from a BMP's headers the byte where its last row ends and compares that with the size
 * given. The two helpers assemble numbers byte by byte, so alignment and the machine's byte order
 * do not matter. Layouts the arithmetic cannot cover return NotChecked first.
 */
#include "BmpFile.h"

#include <algorithm>
#include <cstdint>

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

} // namespace

Completeness bmpCompleteness(const unsigned char* data, size_t size)
{
    // These 26 bytes cover every field of the short header read below; the longer header is
    // checked against 54 before its fields are touched.
    if (size < kBmpFileHeaderBytes + kBmpCoreHeaderBytes || data[0] != 'B' || data[1] != 'M')
        return Completeness::NotChecked;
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
        return Completeness::NotChecked;
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4 || bitsPerPixel == 8
        || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!uncompressed || !knownDepth || width <= 0 || height == 0)
        return Completeness::NotChecked;
    // 64 bits hold the negation of the lowest 32-bit height and, even at the largest width and
    // depth, the sum below.
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    const uint64_t rowBits = uint64_t(width) * bitsPerPixel;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits and a stride of 12, though only
    // 9 bytes hold pixels.
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    // The reader goes on from the end of the header where the pixels' offset points back into it.
    const uint64_t start = std::max<uint64_t>(pixelsAt, kBmpFileHeaderBytes + uint64_t(headerBytes));
    // Two such rows starting at byte 54 need 54 + 12 + 9 = 75 bytes.
    const uint64_t needed = start + stride * (rows - 1) + (rowBits + 7) / 8;
    return size >= needed ? Completeness::Complete : Completeness::EndsEarly;
}
