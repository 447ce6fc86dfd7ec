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
