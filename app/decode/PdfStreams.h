// A bound on what a PDF's compressed streams inflate to, checked before the PDF library opens the
// file: the library holds a page's whole decoded content in memory while it draws the page.
//
// Runs on the calling thread and keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest total of a PDF's inflated streams: 512 MiB.
constexpr int64_t kMaxPdfInflatedBytes = int64_t(512) << 20;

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
