/*
 * Creates, copies, clears and edits one-bit-per-pixel bitmaps, working on whole words where it
 * can. All rows lie in one block, row y starting y · nWordsPerRow words in, a product formed in 64
 * bits so that it does not overflow. newBitmap leaves the words unset, so they must be filled or
 * cleared before a scan. findNextSet also reads the bits past the last column, which
 * clearExcessBits removes.
 */
#include "tracer/TraceBitmap.h"

#include "tracer/TracerAllocation.h"
#include "tracer/TracerMath.h"

#include <bit>
#include <cstring>

namespace {

size_t wordCount(const TraceBitmap* bitmap)
{
    return static_cast<size_t>(bitmap->nHeight) * static_cast<size_t>(bitmap->nWordsPerRow);
}

} // namespace

TraceBitmap* newBitmap(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) {
        return nullptr;
    }
    TraceBitmap* bitmap = tracerNewArray<TraceBitmap>(1);
    if (bitmap == nullptr) {
        return nullptr;
    }
    *bitmap = TraceBitmap{};
    bitmap->nWidth = width;
    bitmap->nHeight = height;
    // Rounded up in 64 bits, as width + 63 can pass INT32_MAX; width 65 takes 2 words.
    bitmap->nWordsPerRow = static_cast<int32_t>((static_cast<int64_t>(width) + 63) / 64);
    bitmap->pWords = tracerNewArray<uint64_t>(wordCount(bitmap));
    if (bitmap->pWords == nullptr) {
        tracerFree(bitmap);
        return nullptr;
    }
    return bitmap;
}

void freeBitmap(TraceBitmap* bitmap)
{
    if (bitmap != nullptr) {
        tracerFree(bitmap->pWords);
        tracerFree(bitmap);
    }
}

void BitmapDeleter::operator()(TraceBitmap* bitmap) const
{
    freeBitmap(bitmap);
}

TraceBitmap* copyBitmap(const TraceBitmap* bitmap)
{
    TraceBitmap* copy = newBitmap(bitmap->nWidth, bitmap->nHeight);
    if (copy != nullptr) {
        std::memcpy(copy->pWords, bitmap->pWords, wordCount(bitmap) * sizeof(uint64_t));
    }
    return copy;
}

void clearBitmap(TraceBitmap* bitmap)
{
    std::memset(bitmap->pWords, 0, wordCount(bitmap) * sizeof(uint64_t));
}

void clearExcessBits(TraceBitmap* bitmap, const std::atomic<bool>* cancel)
{
    int32_t used = bitmap->nWidth % 64;
    if (used == 0) {
        return;
    }
    // Width 70 uses 6 bits of its last word, so the top 6 are kept and 58 cleared. Widths
    // divisible by 64 had to leave earlier: a shift by 64 is undefined, and the word index would
    // lie past the row.
    uint64_t keep = ~uint64_t{0} << (64 - used);
    for (int32_t y = 0; y < bitmap->nHeight; ++y) {
        *bitmapWord(bitmap, bitmap->nWidth, y) &= keep;
        if (isCancelled(cancel)) {
            return;
        }
    }
}

void invertToColumn(TraceBitmap* bitmap, int32_t x, int32_t y, int32_t xa)
{
    // With x = 70 and xa = 128 the loop inverts all of word 1 and the XOR restores its top 6 bits,
    // leaving columns 70 … 127 inverted. With xa = 0 the loop inverts word 0 and the XOR adds
    // columns 64 … 69.
    int32_t xWord = x & ~63;
    int32_t from = xWord < xa ? xWord : xa;
    int32_t to = xWord < xa ? xa : xWord;
    uint64_t* row = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
    for (int32_t i = from / 64; i < to / 64; ++i) {
        row[i] = ~row[i];
    }
    if (x % 64 != 0) {
        row[x / 64] ^= ~uint64_t{0} << (64 - x % 64);
    }
}

void clearBox(TraceBitmap* bitmap)
{
    int32_t firstWord = (bitmap->nBoxX0 & ~63) / 64;
    int32_t endWord = static_cast<int32_t>((static_cast<int64_t>(bitmap->nBoxX1) + 63) / 64);
    if (endWord <= firstWord) {
        return;
    }
    for (int32_t y = bitmap->nBoxY0; y < bitmap->nBoxY1; ++y) {
        uint64_t* row = bitmap->pWords + static_cast<int64_t>(y) * bitmap->nWordsPerRow;
        std::memset(row + firstWord, 0, static_cast<size_t>(endWord - firstWord) * sizeof(uint64_t));
    }
}

bool findNextSet(const TraceBitmap* bitmap, int32_t& x, int32_t& y)
{
    // A start row below the bitmap is moved to its last row; with no rows the loop is skipped.
    for (int32_t row = y < bitmap->nHeight ? y : bitmap->nHeight - 1; row >= 0; --row) {
        const uint64_t* words = bitmap->pWords + static_cast<int64_t>(row) * bitmap->nWordsPerRow;
        for (int32_t i = 0; i < bitmap->nWordsPerRow; ++i) {
            if (words[i] != 0) {
                x = i * 64 + std::countl_zero(words[i]);
                y = row;
                return true;
            }
        }
    }
    return false;
}
