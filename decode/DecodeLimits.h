// The bounds that decoding puts on what a file may claim or inflate to, in one record: the product's
// values are its defaults, and a test program or the fuzz target sets smaller ones, so that a file
// that passes a bound can be small.
//
// The limits are one record for the whole process. decodeLimits() may be read on any thread;
// setDecodeLimits() is called by a test program or the fuzz target on its main thread before any
// decoding starts, never by the product.
#pragma once

#include <cstdint>

struct DecodeLimits {
    // width × height × 4 bytes of a decoded picture must fit a signed 32-bit integer.
    int64_t maxImagePixels = 536870911;
    // Qt's image reader may use up to 8 bytes a pixel (16-bit RGBA) at the largest accepted size.
    int maxReaderAllocationMiB = 4096;
    // An SVG document is held whole, and Qt's SVG reader builds a tree of several times its size.
    int64_t maxSvgDocumentBytes = int64_t(256) << 20;
    // The PDF library holds what a page's streams inflate to while it draws the page.
    int64_t maxPdfInflatedBytes = int64_t(512) << 20;
    // Dashes drawn, each counted once per tile it is drawn in (SvgDashWork.h): 2^24 of them are
    // made in a few seconds, while their outline pieces may cross every tile of a tall canvas.
    int64_t maxSvgDashesDrawn = int64_t(1) << 24;
    // 64 MP of a WebP animation's canvas, at 4 bytes a pixel, that no data of the file backs.
    int64_t maxEmptyWebpCanvasPixels = int64_t(1) << 26;
};

// The limits in force: the product's (DecodeLimits{}) unless setDecodeLimits chose others. Any thread.
const DecodeLimits& decodeLimits();

// Makes limits the ones in force for the rest of the process. Main thread, before any decoding.
void setDecodeLimits(const DecodeLimits& limits);
