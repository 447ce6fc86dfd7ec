// Walks over a GIF file without decoding it: is the data of its first picture all there? Qt's reader
// leaves the rows whose data is missing blank and reports success.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "Completeness.h"

#include <cstddef>

// A GIF needs its header, colour tables and extensions up to its first picture, and that picture's
// data blocks up to their terminator; the trailer and any later pictures may be missing: Complete or
// EndsEarly. A trailer before any picture and another format are NotChecked.
Completeness gifCompleteness(const unsigned char* data, size_t size);
