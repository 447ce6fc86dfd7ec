// Does the entropy-coded data of a JPEG's scans cover every block of the picture? The end-of-image
// marker may follow data cut anywhere; the library then paints the blocks it lacks a flat grey and
// only warns. This runs the library's decoder over every scan and listens for that warning.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "DecodeCancel.h"

#include <cstddef>

enum class JpegScanOutcome {
    Complete,   // every block's data is there
    EndsEarly,  // the data of a scan runs into a marker or the file's end before its last block
    Unreadable, // the library refuses the file for another reason: the reader that follows says why
    NoMemory,   // the library's memory could not be had
    Stopped,    // cancel asked to stop
};

// Decodes the JPEG in data[0, size) at an eighth of its size: the library still reads every block's
// coefficients, but computes only one output pixel per block. A progressive file holds all its
// coefficients meanwhile, as any decoding of it does. Polls cancel (which may be null) as the
// library reports its progress.
JpegScanOutcome jpegScanData(const unsigned char* data, size_t size, const DecodeCancel* cancel);
