/*
 * Turns ASCII drawings into the inputs the tracer takes, an RGBA mask or a one-bit bitmap, and
 * runs tracer stages on them. decomposeDrawing goes through the bitmap and ends after
 * decomposition, while traceDrawing goes through the mask and the outline trace. Both return an
 * owning list; outlinesOf only borrows its links, so the list must outlive those pointers.
 */
#include "TracerFixtures.h"

#include "tracer/decomposeOutlines.h"
#include "tracer/traceOutlines.h"

#include <gtest/gtest.h>

// The first row sets the width, so the other rows must be as long; no rows give a 0 × 0 mask.
AsciiMask asciiMask(const std::vector<std::string>& rows)
{
    AsciiMask mask;
    mask.height = static_cast<int>(rows.size());
    mask.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
        for (char c : row) {
            unsigned char v = c == '#' ? 0 : 255;
            mask.bytes.insert(mask.bytes.end(), {v, v, v, 255});
        }
    }
    return mask;
}

// The rectangle must lie wholly inside the mask, because the row and column indexing is unchecked.
AsciiMask blockMask(int width, int height, int x, int y, int w, int h)
{
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c) {
            rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#';
        }
    }
    return asciiMask(rows);
}

BitmapPtr asciiBitmap(const std::vector<std::string>& rows)
{
    int height = static_cast<int>(rows.size());
    int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    BitmapPtr bitmap(newBitmap(width, height));
    clearBitmap(bitmap.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only ink sets a bit, hence the clearing above. Pixel 0 is a word's leftmost bit, so
            // x = 65 shifts by 1.
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') {
                *bitmapWord(bitmap.get(), x, y) |= kTraceBitmapLeftmostBit >> (x % 64);
            }
        }
    }
    return bitmap;
}

OutlineList decomposeDrawing(const std::vector<std::string>& rows)
{
    BitmapPtr bitmap = asciiBitmap(rows);
    OutlineList list;
    EXPECT_EQ(decomposeOutlines(bitmap.get(), nullptr, list), 0);
    return list;
}

OutlineList traceDrawing(const std::vector<std::string>& rows)
{
    AsciiMask mask = asciiMask(rows);
    OutlineResult* result = traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr);
    EXPECT_NE(result, nullptr);
    if (result == nullptr) {
        return OutlineList();
    }
    // The list takes over the outlines; pFirst is cleared so that freeing the result does not
    // release them too.
    OutlineList list(result->pFirst);
    result->pFirst = nullptr;
    freeOutlineResult(result);
    return list;
}

std::vector<OutlinePath*> outlinesOf(const OutlineList& list)
{
    std::vector<OutlinePath*> outlines;
    for (OutlinePath* p = list.get(); p != nullptr; p = p->pNext) {
        outlines.push_back(p);
    }
    return outlines;
}

std::vector<std::string> discRows()
{
    return {
        "............", "....######..", "...########.", "..##########", "..##########", "..##########",
        "..##########", "..##########", "..##########", "...########.", "....######..", "............",
    };
}
