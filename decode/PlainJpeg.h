// The commonest JPEG, decoded by the JPEG library straight into the trace engine's RGBA buffer.
//
// Qt's reader decodes a JPEG into a picture of its own, which is then copied into the buffer: two
// passes over a fresh picture of the image's size. For a "plain" JPEG (three colour components in
// YCbCr, no colour profile, no rotation in its Exif data) the same library, with the same settings,
// gives the same pixels straight in R, G, B, A order; every other file still goes through Qt.
//
// Both functions run on the thread that decodes (CGContextAPI.h) and keep no state between calls.
#pragma once

#include "DecodeCancel.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

enum class PlainJpegOutcome {
    Decoded,  // buffer holds width × height opaque pixels
    NotPlain, // not a plain JPEG, or the library warned about its data: read it through Qt instead
    NoMemory, // the buffer could not be had
    Stopped,  // cancel asked to stop; nothing is delivered
};

// The size of a plain JPEG from its header, without decoding it; false when bytes are no plain JPEG.
bool plainJpegSize(const QByteArray& bytes, int32_t& width, int32_t& height);

// Decodes bytes, a whole JPEG file, into a new buffer of width × height × 4 bytes (R, G, B, 255 per
// pixel, top row first), exactly as Qt's reader decodes it. width and height are the size
// plainJpegSize reported. While the library decodes, a second thread has the system hand out the
// buffer's pages ahead of it. The thread that decodes; another thread may stop it through cancel (null: never).
PlainJpegOutcome decodePlainJpeg(const QByteArray& bytes, int32_t width, int32_t height,
                                 std::unique_ptr<unsigned char[]>& buffer, const DecodeCancel* cancel = nullptr);
