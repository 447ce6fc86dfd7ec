// The bitmap primitives and the colour-key mask.
#include "TracerFixtures.h"

#include "tracer/TracerAllocation.h"
#include "tracer/maskFromRgba.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// One pixel and one key, both in the order red, green, blue, alpha, with the bit the mask should
// hold.
struct KeyCase {
    const char* name;
    unsigned char pixel[4];
    int key[4];
    bool set;
};

class MaskKeyTest : public testing::TestWithParam<KeyCase> {};

// The distance is the sum of the absolute differences over all four channels, alpha included, and
// up to 128 counts as a match. So 64 + 64 = 128 is set and 3 · 43 = 129 is not. Half-transparent
// black differs only in alpha, by 127, and is set. Alpha 0 overrides the distance, so a
// transparent pixel stays clear even at distance 0.
TEST_P(MaskKeyTest, PixelIsSetByColourDistanceAndAlpha)
{
    const KeyCase& c = GetParam();
    BitmapPtr bitmap(maskFromRgba(c.pixel, 1, 1, c.key[0], c.key[1], c.key[2], c.key[3], nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmapPixelIsSet(bitmap.get(), 0, 0), c.set);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, MaskKeyTest,
    testing::Values(KeyCase{"Distance128IsSet", {64, 64, 0, 255}, {0, 0, 0, 255}, true},
                    KeyCase{"Distance129IsNotSet", {43, 43, 43, 255}, {0, 0, 0, 255}, false},
                    KeyCase{"HalfTransparentBlackIsSet", {0, 0, 0, 128}, {0, 0, 0, 255}, true},
                    KeyCase{"WhiteIsNotSet", {255, 255, 255, 255}, {0, 0, 0, 255}, false},
                    KeyCase{"TransparentNeverSetEvenWhenMatchingKey", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
                    KeyCase{"OtherKeyColour", {200, 10, 10, 255}, {255, 0, 0, 255}, true}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Pixels scattered around each key, many at the distance limit, some transparent: every bit follows the
// definition, whatever the width (steps of several pixels, a tail of single ones, a partial word) and
// the height (the upper and lower halves of the rows are compared on two threads).
TEST(MaskFromRgbaTest, EveryBitFollowsTheDistanceRule)
{
    const int keys[][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {120, 30, 200, 90}, {0, 0, 0, 0}};
    // A fixed seed makes a failure repeatable with the same C library.
    std::srand(7);
    for (const auto& key : keys) {
        for (const int width : {1, 3, 4, 5, 17, 63, 64, 65, 70, 131})
            for (const int height : {1, 3, 8}) {
                std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
                for (size_t i = 0; i < pixels.size(); ++i) {
                    // Each channel moves by -40 … 40, so four of them can differ by up to 160 in
                    // sum, and the pixels fall on both sides of the limit of 128.
                    const int value = key[i % 4] + std::rand() % 81 - 40;
                    // Without the clamp the conversion would wrap: 255 + 40 = 295 would become 39,
                    // far from the key instead of near it.
                    pixels[i] = static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
                    // Every fourth byte is alpha. About one pixel in nine is made fully
                    // transparent, which for the key with alpha 0 brings it nearer to the key and
                    // yet must leave its bit clear.
                    if (i % 4 == 3 && std::rand() % 9 == 0)
                        pixels[i] = 0;
                }
                BitmapPtr bitmap(maskFromRgba(pixels.data(), width, height, key[0], key[1], key[2], key[3], nullptr));
                ASSERT_TRUE(bitmap);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        // Rows follow each other without padding, four bytes to a pixel. This is
                        // the same layout that the function under test is given.
                        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                        const int distance = std::abs(p[0] - key[0]) + std::abs(p[1] - key[1]) + std::abs(p[2] - key[2])
                            + std::abs(p[3] - key[3]);
                        // The expected bit is worked out pixel by pixel in the plainest way,
                        // independent of how the mask function groups pixels or splits rows.
                        ASSERT_EQ(bitmapPixelIsSet(bitmap.get(), x, y), distance <= 128 && p[3] != 0)
                            << "key " << key[0] << "," << key[1] << "," << key[2] << "," << key[3] << " size " << width
                            << " x " << height << " pixel " << x << "," << y;
                    }
                }
            }
    }
}

// The three set pixels would land elsewhere if rows and columns were swapped or a row mirrored.
// Column 70 lies in the second 64-bit word of its row, at place 70 - 64 = 6.
TEST(MaskFromRgbaTest, RowsAndColumnsFollowTheBuffer)
{
    AsciiMask mask = asciiMask({
        "#.....................................................................#",
        "..#...................................................................",
    });
    BitmapPtr bitmap(maskFromRgba(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->nWordsPerRow, 2);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            bool expected = (x == 0 && y == 0) || (x == 70 && y == 0) || (x == 2 && y == 1);
            EXPECT_EQ(bitmapPixelIsSet(bitmap.get(), x, y), expected) << x << "," << y;
        }
    }
}

// The flag is raised before the call, so the null result shows that it is honoured even for a mask
// this small.
TEST(MaskFromRgbaTest, CancelledBeforeStartReturnsNull)
{
    AsciiMask mask = blockMask(8, 8, 0, 0, 8, 8);
    std::atomic<bool> cancel{true};
    EXPECT_EQ(maskFromRgba(mask.bytes.data(), 8, 8, 0, 0, 0, 255, &cancel), nullptr);
}

TEST(MaskFromRgbaTest, AllocationFailureReturnsNullWithErrno)
{
    AsciiMask mask = blockMask(8, 8, 0, 0, 8, 8);
    // Allowing no allocation and then one makes the first and then the second fail. Both must end
    // in null with errno set, not in a partly built bitmap.
    for (int allowed = 0; allowed < 2; ++allowed) {
        // Cleared in each round, so that the value left by the previous one cannot satisfy the
        // check.
        errno = 0;
        setTracerAllocationFailure(allowed);
        EXPECT_EQ(maskFromRgba(mask.bytes.data(), 8, 8, 0, 0, 0, 255, nullptr), nullptr);
        EXPECT_EQ(errno, ENOMEM);
    }
    // The allocation limit is global to the tests and has to be lifted again, or later ones would
    // fail.
    setTracerAllocationFailure(-1);
}

// A row of 65 pixels takes two words, and the second holds just one pixel, in its leftmost bit.
// The other 63 bits are padding, which must be cleared without touching that pixel or the full
// first word.
TEST(TraceBitmapTest, ClearExcessBitsKeepsTheLastPixelOfWidth65)
{
    BitmapPtr bitmap(newBitmap(65, 3));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->nWordsPerRow, 2);
    for (int i = 0; i < 6; ++i) {
        bitmap->pWords[i] = ~uint64_t{0};
    }
    clearExcessBits(bitmap.get(), nullptr);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(bitmap->pWords[y * 2], ~uint64_t{0});
        EXPECT_EQ(bitmap->pWords[y * 2 + 1], kTraceBitmapLeftmostBit);
    }
}

// The flag is looked at after a row is done, not before, so even a cancelled call cleans row 0.
// Word 3, the end of row 1, keeps its padding bits, and a caller that cancels must not rely on
// them being clear.
TEST(TraceBitmapTest, ClearExcessBitsStopsAfterTheFirstRowWhenCancelled)
{
    BitmapPtr bitmap(newBitmap(65, 2));
    for (int i = 0; i < 4; ++i) {
        bitmap->pWords[i] = ~uint64_t{0};
    }
    std::atomic<bool> cancel{true};
    clearExcessBits(bitmap.get(), &cancel);
    EXPECT_EQ(bitmap->pWords[1], kTraceBitmapLeftmostBit);
    EXPECT_EQ(bitmap->pWords[3], ~uint64_t{0});
}

// A bitmap without area is still a valid object, not null. With height 0 the search starts at y =
// -1, which must end it before any word is read.
TEST(TraceBitmapTest, EmptyBitmapsHaveNoSetPixel)
{
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        BitmapPtr bitmap(newBitmap(w, h));
        ASSERT_TRUE(bitmap);
        int32_t x = 0;
        int32_t y = h - 1;
        EXPECT_FALSE(findNextSet(bitmap.get(), x, y));
    }
}

// The search starts in row y itself and moves towards row 0, taking the smallest x in the first
// row that has a set pixel. From y = 2 it passes the empty last row and stops at (6,1), ignoring
// the other pixel of that row. From y = 0 it finds (75,0) in the second word, and y = -1 means
// that no rows are left.
TEST(TraceBitmapTest, FindNextSetGivesLeftmostPixelOfLowestRow)
{
    BitmapPtr bitmap = asciiBitmap({
        "...........................................................................#",
        "......#.............................................................#......",
        "............................................................................",
    });
    int32_t x = -1;
    int32_t y = 2;
    ASSERT_TRUE(findNextSet(bitmap.get(), x, y));
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 1);
    y = 0;
    ASSERT_TRUE(findNextSet(bitmap.get(), x, y));
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 0);
    y = -1;
    EXPECT_FALSE(findNextSet(bitmap.get(), x, y));
}

// The expected stretch is half open: firstInverted is changed, endInverted is not, and equal
// values mean no change.
struct InvertCase {
    const char* name;
    int x;
    int xa;
    int firstInverted;
    int endInverted;
};

class InvertToColumnTest : public testing::TestWithParam<InvertCase> {};

// The stretch runs between x and the reference xa, whichever is smaller, and leaves out its upper
// end: 70 and 128 invert 70 … 127, while 130 and 64 invert 64 … 129. Only the middle row is used,
// so a spill into either neighbour shows.
TEST_P(InvertToColumnTest, InvertsExactlyTheStretchInOneRow)
{
    const InvertCase& c = GetParam();
    BitmapPtr bitmap(newBitmap(200, 3));
    // Starting from zeros makes an inverted pixel the same as a set one.
    clearBitmap(bitmap.get());
    invertToColumn(bitmap.get(), c.x, 1, c.xa);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool expected = y == 1 && x >= c.firstInverted && x < c.endInverted;
            ASSERT_EQ(bitmapPixelIsSet(bitmap.get(), x, y), expected) << x << "," << y;
        }
    }
}

// Each xa here is a multiple of 64, a word boundary, while x lies both on and between boundaries.
INSTANTIATE_TEST_SUITE_P(Stretches, InvertToColumnTest,
                         testing::Values(InvertCase{"LeftOfReference", 70, 128, 70, 128},
                                         InvertCase{"RightOfReference", 130, 64, 64, 130},
                                         InvertCase{"WordAligned", 128, 0, 0, 128},
                                         InvertCase{"AtReference", 64, 64, 0, 0},
                                         InvertCase{"InsideReferenceWord", 3, 0, 0, 3}),
                         [](const testing::TestParamInfo<InvertCase>& info) { return std::string(info.param.name); });

// The box ends are exclusive, but columns are cleared by whole words. Columns 70 … 129 touch words
// 1 and 2, so 64 … 191 are wiped in rows 1 and 2, including pixels outside the box. Callers must
// not keep anything they need in those words.
TEST(TraceBitmapTest, ClearBoxClearsWholeWordsOfItsRows)
{
    BitmapPtr bitmap(newBitmap(200, 4));
    for (int i = 0; i < 4 * 4; ++i) {
        bitmap->pWords[i] = ~uint64_t{0};
    }
    bitmap->nBoxX0 = 70;
    bitmap->nBoxX1 = 130;
    bitmap->nBoxY0 = 1;
    bitmap->nBoxY1 = 3;
    clearBox(bitmap.get());
    for (int y = 0; y < 4; ++y) {
        for (int w = 0; w < 4; ++w) {
            bool cleared = y >= 1 && y < 3 && w >= 1 && w < 3;
            EXPECT_EQ(bitmap->pWords[y * 4 + w], cleared ? 0 : ~uint64_t{0}) << y << "," << w;
        }
    }
}

// Both rows fit in one word each, so comparing words 0 and 1 covers the whole bitmap.
TEST(TraceBitmapTest, CopyHoldsTheSameWords)
{
    BitmapPtr bitmap = asciiBitmap({"#..#", ".##."});
    BitmapPtr copy(copyBitmap(bitmap.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->nWidth, 4);
    EXPECT_EQ(copy->nHeight, 2);
    EXPECT_EQ(copy->pWords[0], bitmap->pWords[0]);
    EXPECT_EQ(copy->pWords[1], bitmap->pWords[1]);
}

} // namespace
