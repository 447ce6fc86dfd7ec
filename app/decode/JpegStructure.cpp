#include "JpegStructure.h"

namespace {

struct Walk {
    const unsigned char* data;
    size_t size;
    size_t at = 2; // after the start-of-image marker
    uint32_t width = 0;
    uint32_t height = 0;
    bool arithmetic = false;
};

bool isStartOfFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Skips the scan's entropy-coded data up to the next marker that is not a restart; false when the
// data ends first.
bool skipScanData(Walk& walk)
{
    while (walk.at + 1 < walk.size) {
        if (walk.data[walk.at] != 0xFF) {
            ++walk.at;
            continue;
        }
        const unsigned char next = walk.data[walk.at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
            walk.at += next == 0xFF ? 1 : 2;
            continue;
        }
        return true;
    }
    return false;
}

// Reads the segment at walk.at (its marker already found there); false when it runs past the data.
bool readSegment(Walk& walk, unsigned char marker)
{
    if (walk.at + 4 > walk.size)
        return false;
    const size_t length = size_t(walk.data[walk.at + 2]) << 8 | walk.data[walk.at + 3];
    if (length < 2 || walk.at + 2 + length > walk.size)
        return false;
    if (isStartOfFrame(marker) && length >= 7) {
        const unsigned char* frame = walk.data + walk.at + 4;
        walk.height = uint32_t(frame[1]) << 8 | frame[2];
        walk.width = uint32_t(frame[3]) << 8 | frame[4];
        walk.arithmetic = marker >= 0xC9;
    }
    walk.at += 2 + length;
    return marker != 0xDA || skipScanData(walk);
}

bool tooShortForSize(const Walk& walk)
{
    if (walk.arithmetic)
        return false;
    const uint64_t blocks = uint64_t((walk.width + 7) / 8) * uint64_t((walk.height + 7) / 8);
    return uint64_t(walk.size) < blocks / 8;
}

} // namespace

JpegCompleteness jpegCompleteness(const unsigned char* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return JpegCompleteness::NotAJpeg;
    Walk walk{data, size};
    while (walk.at + 1 < walk.size) {
        if (walk.data[walk.at] != 0xFF) {
            ++walk.at; // stray bytes between segments, which readers pass over
            continue;
        }
        const unsigned char marker = walk.data[walk.at + 1];
        if (marker == 0xD9)
            return tooShortForSize(walk) ? JpegCompleteness::TooShort : JpegCompleteness::Complete;
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++walk.at;
            continue;
        }
        if (!readSegment(walk, marker))
            break;
        if (tooShortForSize(walk))
            return JpegCompleteness::TooShort;
    }
    return tooShortForSize(walk) ? JpegCompleteness::TooShort : JpegCompleteness::EndsEarly;
}
