// Walks over a BMP file without decoding it: are the rows of its picture all there? Qt's reader
// leaves the rows whose data is missing blank and reports success.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "Completeness.h"

#include <cstddef>

// An uncompressed BMP (plain or bit-field pixels, 1 to 32 bits each) needs every row from where its
// pixels start; the padding after the last row may be missing: Complete or EndsEarly. Run-length
// coded pixels and another format are NotChecked.
Completeness bmpCompleteness(const unsigned char* data, size_t size);
