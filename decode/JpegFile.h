// JPEG files: a walk over their segments, without decoding them (does the data reach the end of the
// image, do the scans carry every component of the frame, is it long enough for the size its header
// claims?), the check of every scan's blocks that follows it, and the commonest JPEG decoded straight
// into the buffer.
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"
#include "Completeness.h"
#include "PlainJpeg.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>

// Walks the JPEG in data[0, size). Every 8 × 8 block of the largest component takes at least one
// bit in Huffman-coded data, so a file of fewer than ⌈width / 8⌉ × ⌈height / 8⌉ / 8 bytes is
// TooShort; arithmetic-coded data, which can be shorter, is only checked for its end. A scan header
// whose length is not that of its list of components is cut short. Whether the entropy-coded data
// within a scan covers every block is left to the decoder (JpegScanData.h). Complete, EndsEarly,
// ScansMissing, TooShort, or NotChecked without a start-of-image marker.
Completeness jpegCompleteness(const unsigned char* data, size_t size);

// Qt's JPEG reader paints the part of a picture whose data is missing grey and succeeds, and it
// allocates the whole picture before it finds that the data is missing: this checks the data's end,
// the scans' components and each scan's blocks before it reads. Returns false with error set for a
// file whose data ends early, memory that runs out and a stop asked through cancel (null: never).
bool jpegDataIsComplete(QFile& file, const QString& path, DecodeError& error, const DecodeCancel* cancel);

// A plain JPEG (PlainJpeg.h) at path straight into buffer, its size into out. NotPlain, for any file
// that is no plain JPEG or whose data ends early, leaves out and error as they were, for Qt's reader;
// NoMemory and Stopped fill error.
PlainJpegOutcome readPlainJpegIntoBuffer(const QString& path, DecodedImage& out,
                                         std::unique_ptr<unsigned char[]>& buffer, DecodeError& error,
                                         const DecodeCancel* cancel);
