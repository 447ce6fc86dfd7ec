// A walk over the segments of a JPEG file, without decoding it: does its data reach the end of the
// image, do its scans carry every component of the frame, and is it long enough for the size its
// header claims?
//
// Runs on the calling thread and keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>

enum class JpegCompleteness {
    Complete,     // every segment and the scans' data are there, up to the end-of-image marker
    EndsEarly,    // the data ends before the end-of-image marker, or a scan header is cut short
    ScansMissing, // the end-of-image marker comes before the scans of every component and coefficient
    TooShort,     // far fewer bytes than even the plainest picture of the claimed size takes
    NotAJpeg,     // no start-of-image marker
};

// Walks the JPEG in data[0, size). Every 8 × 8 block of the largest component takes at least one
// bit in Huffman-coded data, so a file of fewer than ⌈width / 8⌉ × ⌈height / 8⌉ / 8 bytes is
// TooShort; arithmetic-coded data, which can be shorter, is only checked for its end. A scan header
// whose length is not that of its list of components is cut short. Whether the entropy-coded data
// within a scan covers every block is left to the decoder (JpegScanData.h).
JpegCompleteness jpegCompleteness(const unsigned char* data, size_t size);
