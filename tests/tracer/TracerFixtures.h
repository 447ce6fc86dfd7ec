// Masks drawn in ASCII for the tracer tests: '#' is an opaque black pixel, '.' an opaque white one.
#pragma once

#include "TraceResult.h"
#include "tracer/OutlinePath.h"
#include "tracer/TraceBitmap.h"

#include <memory>
#include <string>
#include <vector>

// An RGBA mask and the TraceImage that borrows it.
struct AsciiMask {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    TraceImage image() { return TraceImage{bytes.data(), width, height}; }
};

AsciiMask asciiMask(const std::vector<std::string>& rows);

// A disc of 88 pixels: ten centred rows of 6, 8, 10, 10, 10, 10, 10, 10, 8 and 6 pixels.
std::vector<std::string> discRows();

// A filled w × h rectangle with its top-left pixel at (x, y) in a mask of size width × height.
AsciiMask blockMask(int width, int height, int x, int y, int w, int h);

struct BitmapFree {
    void operator()(TraceBitmap* bitmap) const { freeBitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<TraceBitmap, BitmapFree>;

// The bitmap of an ASCII drawing, excess bits zero.
BitmapPtr asciiBitmap(const std::vector<std::string>& rows);

// The decomposed, ordered outline list of a drawing (fails the test when decomposition fails).
OutlineList decomposeDrawing(const std::vector<std::string>& rows);

// The outline list of a drawing after every stage of one trace.
OutlineList traceDrawing(const std::vector<std::string>& rows);

std::vector<OutlinePath*> outlinesOf(const OutlineList& list);
