// The tracer's two-colour bitmap: one bit per pixel in 64-bit words, the leftmost pixel in the most
// significant bit, rows top to bottom. A set bit marks a pixel of the shape to be traced.
#pragma once

#include "Core.h"

#include <atomic>
#include <cstdint>

struct TraceBitmap {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nWordsPerRow = 0;
    // The clear box: scratch values that only the outline-tree step sets and reads.
    int32_t nBoxX0 = 0;
    int32_t nBoxX1 = 0;
    int32_t nBoxY0 = 0;
    int32_t nBoxY1 = 0;
    uint64_t* pWords = nullptr;
};

constexpr uint64_t kTraceBitmapLeftmostBit = 0x8000000000000000ULL;

// The word holding pixel (x, y); the pixel must lie inside the bitmap.
inline uint64_t* bitmapWord(const TraceBitmap* bitmap, int32_t x, int32_t y)
{
    return bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow + x / 64;
}

// True when (x, y) lies inside the bitmap and its bit is set; pixels outside count as unset.
inline bool bitmapPixelIsSet(const TraceBitmap* bitmap, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < bitmap->nWidth && y < bitmap->nHeight
        && (*bitmapWord(bitmap, x, y) & (kTraceBitmapLeftmostBit >> (x & 63))) != 0;
}

// The eight bits of a byte in the opposite order. Comparisons of several pixels at once give the first
// pixel in the lowest bit; a bitmap word holds it in the highest.
struct ReversedBitsTable {
    unsigned char table[256];
    constexpr ReversedBitsTable() : table()
    {
        for (unsigned value = 0; value < 256; ++value) {
            unsigned reversed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                reversed |= ((value >> bit) & 1u) << (7 - bit);
            }
            table[value] = static_cast<unsigned char>(reversed);
        }
    }
};
inline constexpr ReversedBitsTable kReversedBits;

inline unsigned reversedBitsOfByte(unsigned value)
{
    return kReversedBits.table[value & 0xff];
}

// A new bitmap whose words are not initialised. Null on a negative size or allocation failure, with
// nothing leaked and errno as the failing allocation left it. Any thread.
TraceBitmap* newBitmap(int32_t width, int32_t height);

// Releases the words and the record; null is accepted. Any thread.
void freeBitmap(TraceBitmap* bitmap);

// A new bitmap of the same size holding a copy of all words; null on allocation failure. Any thread.
TraceBitmap* copyBitmap(const TraceBitmap* bitmap);

// Sets every word to zero.
void clearBitmap(TraceBitmap* bitmap);

// Zeroes the bits right of the last column in every row, row by row from the top, testing the
// cancel flag (may be null) after each row and stopping at once when it is set.
void clearExcessBits(TraceBitmap* bitmap, const std::atomic<bool>* cancel);

// Inverts, in row y, every pixel from the smaller of x and xa up to, but excluding, the larger;
// xa is a multiple of 64. Works on whole words except for the word holding column x.
void invertToColumn(TraceBitmap* bitmap, int32_t x, int32_t y, int32_t xa);

// Zeroes the rows nBoxY0 ≤ y < nBoxY1 from column nBoxX0 rounded down to a multiple of 64 up to,
// but excluding, nBoxX1 rounded up to a multiple of 64.
void clearBox(TraceBitmap* bitmap);

// Scans rows y, y − 1, …, 0, each from column 0, for the first set pixel. Returns true with its
// column and row in x and y, false when there is none (also when y < 0).
bool findNextSet(const TraceBitmap* bitmap, int32_t& x, int32_t& y);
