// PDF files: the walks over their bytes made before the PDF library opens them (a bound on what the
// compressed streams inflate to, as the library holds a page's whole decoded content in memory while
// it draws the page; a page tree that leads back into itself), then the first page drawn at its size
// in points.
//
// Every function runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "CGContextAPI.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

// True when the zlib-compressed streams of the PDF in data[0, size) inflate to at most limit bytes
// together. Streams whose data is not zlib's are not counted; the inflated bytes are counted, never
// kept.
bool pdfStreamsInflateWithin(const unsigned char* data, size_t size, int64_t limit);

// True when the /Kids arrays of the PDF in data[0, size) (its page tree, its form fields) lead back to
// an object already on the way down: the PDF library then walks the tree without end when it opens the
// file. Objects are found where they stand in the file and in zlib-compressed object streams; where an
// object is defined more than once (an update appended to the file), a loop through any of its
// definitions counts, as the library goes by whichever the file's tables point at.
bool pdfKidsLoop(const unsigned char* data, size_t size);

// Reads the PDF in file: refuses one whose streams inflate past decodeLimits().maxPdfInflatedBytes or
// whose page tree loops before the library opens it (file is closed then), then draws the first page.
// Returns false with error set for those, a file the library refuses (a password among them), a page
// without a size, a size out of bounds and memory that runs out.
bool readPdf(QFile& file, const QString& path, DecodedImage& out, DecodeError& error);
