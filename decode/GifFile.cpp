#include "GifFile.h"

#include <cstring>

namespace {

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

Completeness gifCompleteness(const unsigned char* data, size_t size)
{
    constexpr size_t kScreenDescriptorEnd = 13;
    if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return Completeness::NotChecked;
    if (size < kScreenDescriptorEnd)
        return Completeness::EndsEarly;
    size_t at = kScreenDescriptorEnd + gifColourTableBytes(data[10]);
    for (;;) {
        if (at >= size)
            return Completeness::EndsEarly;
        switch (data[at]) {
        case 0x21: // an extension: its label, then data blocks
            at += 2;
            if (!skipDataBlocks(data, size, at))
                return Completeness::EndsEarly;
            break;
        case 0x2C: { // the first picture: its descriptor, colour table, code size, then data blocks
            constexpr size_t kDescriptorBytes = 10;
            if (at + kDescriptorBytes > size)
                return Completeness::EndsEarly;
            at += kDescriptorBytes + gifColourTableBytes(data[at + 9]) + 1;
            return skipDataBlocks(data, size, at) ? Completeness::Complete : Completeness::EndsEarly;
        }
        default: // the trailer before any picture, or bytes the reader judges
            return Completeness::NotChecked;
        }
    }
}
