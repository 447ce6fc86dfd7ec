// Walks over an XBM file (C source text) without decoding it: is its list of bytes all there? Qt's
// reader leaves the rows whose bytes are missing blank and reports success.
//
// Runs on the thread that decodes (CGContextAPI.h) and keeps no state between calls.
#pragma once

#include "Completeness.h"

#include <cstddef>

// An XBM needs the closing brace of its list of bytes: Complete or EndsEarly; another format is
// NotChecked.
Completeness xbmCompleteness(const unsigned char* data, size_t size);
