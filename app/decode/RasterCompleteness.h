// Walks over BMP, GIF and XBM files without decoding them: is the data of the picture all there?
// Qt's readers of these formats leave what is missing blank and report success, so a file cut short
// in a download would trace as a part of its picture.
//
// Runs on the calling thread and keeps no state between calls.
#pragma once

#include <cstddef>

enum class RasterCompleteness {
    Complete,   // the pixel rows (BMP), the first picture's data blocks (GIF) or the bytes' list (XBM) are all there
    EndsEarly,  // the file ends before them
    NotChecked, // another format, a kind of data these walks do not measure, or a header to leave to the reader
};

// An uncompressed BMP (plain or bit-field pixels, 1 to 32 bits each) needs every row from where its
// pixels start; the padding after the last row may be missing. Run-length coded pixels are not checked.
RasterCompleteness bmpCompleteness(const unsigned char* data, size_t size);

// A GIF needs its header, colour tables and extensions up to its first picture, and that picture's
// data blocks up to their terminator; the trailer and any later pictures may be missing.
RasterCompleteness gifCompleteness(const unsigned char* data, size_t size);

// An XBM (C source text) needs the closing brace of its list of bytes.
RasterCompleteness xbmCompleteness(const unsigned char* data, size_t size);
