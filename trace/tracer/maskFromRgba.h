// Building the tracer's bitmap from an RGBA buffer by comparing every pixel with a key colour.
#pragma once

#include "tracer/TraceBitmap.h"

#include <atomic>
#include <cstdint>

// A new bitmap of width × height pixels from RGBA bytes (rows without gaps) in which a pixel is set
// when |R − red| + |G − green| + |B − blue| + |A − alpha| ≤ 128 and its alpha is not 0. Excess
// bits are left as they are. The cancel flag (may be null) is tested after every row. Returns null, with everything
// released, on allocation failure or cancellation. The upper and lower halves of the rows are compared on the calling
// thread and a second one.
TraceBitmap* maskFromRgba(const unsigned char* pixels, int32_t width, int32_t height, int red, int green, int blue,
                          int alpha, const std::atomic<bool>* cancel);
