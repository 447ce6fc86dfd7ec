// Decomposition into outlines: following, dropping small outlines, holes and nesting order.
#include "TracerFixtures.h"

#include "tracer/TracerAllocation.h"
#include "tracer/decomposeOutlines.h"

#include <gtest/gtest.h>

// Checks how a bitmap is turned into a list of outlines, on drawings written as text with # for a
// set pixel. Following a single outline and settling an ambiguous corner are tested directly; the
// whole decomposition runs over a table of drawings, then with a cancel flag and with failing
// allocations. A test that makes allocations fail sets the limit back to -1 afterwards, or later
// tests would fail too. The point comparison stays outside the unnamed namespace so that
// std::vector's comparison finds it by argument-dependent lookup.
static bool operator==(const OutlinePoint& a, const OutlinePoint& b)
{
    return a.x == b.x && a.y == b.y;
}

namespace {

std::vector<OutlinePoint> pointsOf(const OutlinePath* outline)
{
    return std::vector<OutlinePoint>(outline->pPoints, outline->pPoints + outline->nPoints);
}

// Twice the shoelace area of the outline's points.
int64_t twiceShoelace(const OutlinePath* outline)
{
    int64_t sum = 0;
    for (int32_t k = 0; k < outline->nPoints; ++k) {
        const OutlinePoint& a = outline->pPoints[k];
        // The modulo pairs the last point with the first, since the closing edge is not stored as
        // a repeated point.
        const OutlinePoint& b = outline->pPoints[(k + 1) % outline->nPoints];
        // With y growing downwards, a clockwise outline gives a positive sum: (2,2), (2,1), (3,1),
        // (3,2) yield -2, -1, 3 and 2, together 2, twice the area of one pixel.
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

TEST(FollowOutlineTest, SinglePixelGoesUpThenClockwise)
{
    BitmapPtr bitmap = asciiBitmap({
        "....",
        "..#.",
        "....",
    });
    // The caller owns the returned outline, hence the deleter. The start is the pixel's lower left
    // corner: the pixel in column 2, row 1 reaches from y 1 to y 2.
    std::unique_ptr<OutlinePath, void (*)(OutlinePath*)> outline(followOutline(bitmap.get(), 2, 2, kOutlineShape),
                                                                 freeOutlinePath);
    ASSERT_TRUE(outline);
    std::vector<OutlinePoint> expected{{2, 2}, {2, 1}, {3, 1}, {3, 2}};
    EXPECT_EQ(pointsOf(outline.get()), expected);
    EXPECT_EQ(outline->nArea, 1);
    EXPECT_EQ(outline->nSign, '+');
}

// There is one point per unit step, so 120 by 3 pixels give 2 * (120 + 3) = 246 points. The
// shoelace area of 720 also covers the points copied when the array grew, as a damaged point would
// normally change it.
TEST(FollowOutlineTest, LongOutlineGrowsItsPointArray)
{
    std::vector<std::string> rows(3, std::string(120, '#'));
    BitmapPtr bitmap = asciiBitmap(rows);
    std::unique_ptr<OutlinePath, void (*)(OutlinePath*)> outline(followOutline(bitmap.get(), 0, 3, kOutlineShape),
                                                                 freeOutlinePath);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->nPoints, 246);
    EXPECT_EQ(outline->nArea, 360);
    EXPECT_EQ(twiceShoelace(outline.get()), 720);
}

TEST(FollowOutlineTest, AllocationFailureOfTheGrowingArrayReturnsNull)
{
    std::vector<std::string> rows(3, std::string(120, '#'));
    BitmapPtr bitmap = asciiBitmap(rows);
    // Null is expected with 0, 1, 2 and 3 allocations let through, so this outline needs at least
    // four, and the later failures strike when some memory is already held.
    for (int allowed = 0; allowed < 4; ++allowed) {
        setTracerAllocationFailure(allowed);
        EXPECT_EQ(followOutline(bitmap.get(), 0, 3, kOutlineShape), nullptr) << allowed;
    }
    setTracerAllocationFailure(-1);
}

// The rings are squares of pixels around a grid corner. In the first drawing the inner four pixels
// are tied 2 to 2 and the next ring has 10 of 12 set, which gives 1. In the second the rings are
// tied 2 of 4 and 6 of 12, and the result is 0.
TEST(MajorityAtTest, DecidesOnTheFirstUnbalancedRing)
{
    BitmapPtr mostlySet = asciiBitmap({
        "######",
        "######",
        "###...",
        "...###",
        "######",
        "######",
    });
    EXPECT_EQ(majorityAt(mostlySet.get(), 3, 3), 1);
    BitmapPtr corners = asciiBitmap({
        "##..",
        "##..",
        "..##",
        "..##",
    });
    EXPECT_EQ(majorityAt(corners.get(), 2, 2), 0);
}

struct Expected {
    int area;
    char sign;
    // 0 means that the number of points is not checked.
    int points;
};

struct DecomposeCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Expected> outlines;
};

class DecomposeTest : public testing::TestWithParam<DecomposeCase> {};

TEST_P(DecomposeTest, OutlinesInNestingOrder)
{
    const DecomposeCase& c = GetParam();
    OutlineList list = decomposeDrawing(c.rows);
    std::vector<OutlinePath*> outlines = outlinesOf(list);
    // This has to stop the test on a mismatch, because the loop indexes both lists with the same
    // k.
    ASSERT_EQ(outlines.size(), c.outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        EXPECT_EQ(outlines[k]->nArea, c.outlines[k].area) << "outline " << k;
        EXPECT_EQ(outlines[k]->nSign, c.outlines[k].sign) << "outline " << k;
        if (c.outlines[k].points != 0) {
            EXPECT_EQ(outlines[k]->nPoints, c.outlines[k].points) << "outline " << k;
        }
        // Holes are held to the same equation as shapes, so they too run clockwise with a positive
        // area; only the sign tells them apart.
        EXPECT_EQ(twiceShoelace(outlines[k]), 2 * outlines[k]->nArea) << "outline " << k;
    }
}

// Outlines of area 1 and 2 are dropped, while 3 is kept. An outline is followed directly by its
// holes, and what lies inside those holes comes after that: in the last drawing the ring 42 and
// its hole 20 are followed by the bar 3 beside the ring, and only then by the block 4 within hole
// 20. Among neighbours the one reaching lowest comes first, then the leftmost. Case names become
// part of the test names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Drawings, DecomposeTest,
    testing::Values(
        DecomposeCase{"Empty", {"....", "...."}, {}}, DecomposeCase{"SpecksAreDropped", {"#.##", "....", "...."}, {}},
        DecomposeCase{"LOfThreePixels", {"....", ".#..", ".##.", "...."}, {{3, '+', 8}}},
        DecomposeCase{"OnePixelHoleIsDropped", {"###", "#.#", "###"}, {{9, '+', 12}}},
        DecomposeCase{"FrameAndHole", {"#####", "#...#", "#####"}, {{15, '+', 16}, {3, '-', 8}}},
        DecomposeCase{"BlocksTouchingAtACornerJoin", {"##..", "##..", "..##", "..##"}, {{8, '+', 16}}},
        DecomposeCase{"LowerShapeFirst", {"##......", "##......", ".....###", ".....###"}, {{6, '+', 0}, {4, '+', 0}}},
        DecomposeCase{"SameLowestRowLeftFirst", {".....###", "###..###", "###..###"}, {{6, '+', 0}, {9, '+', 0}}},
        DecomposeCase{"BlockInTheBayOfAShapeIsNotInsideIt",
                      {
                          "#.....#...",
                          "#.###.#...",
                          "#.###.#.##",
                          "#.....#.##",
                          "#######...",
                          "#.....#...",
                          "#######...",
                      },
                      {{29, '+', 0}, {5, '-', 0}, {4, '+', 0}, {6, '+', 0}}},
        DecomposeCase{"NestedRingsAndBlock",
                      {
                          "#############",
                          "#...........#",
                          "#.#######...#",
                          "#.#.....#...#",
                          "#.#.##..#...#",
                          "#.#.##..#...#",
                          "#.#.....#...#",
                          "#.#######...#",
                          "#...........#",
                          "#############",
                      },
                      {{130, '+', 0}, {88, '-', 0}, {42, '+', 0}, {20, '-', 0}, {4, '+', 8}}},
        DecomposeCase{"ShapeBesideInnerRingComesBeforeTheBlock",
                      {
                          "#############",
                          "#...........#",
                          "#.#######.#.#",
                          "#.#.....#.#.#",
                          "#.#.##..#.#.#",
                          "#.#.##..#...#",
                          "#.#.....#...#",
                          "#.#######...#",
                          "#...........#",
                          "#############",
                      },
                      {{130, '+', 0}, {88, '-', 0}, {42, '+', 0}, {20, '-', 0}, {3, '+', 8}, {4, '+', 8}}}),
    [](const testing::TestParamInfo<DecomposeCase>& info) { return std::string(info.param.name); });

TEST(DecomposeOutlinesTest, LeavesTheBitmapUnchangedExceptExcessBits)
{
    BitmapPtr bitmap = asciiBitmap({"#####", "#...#", "#####"});
    // Five columns fit into one 64-bit word, so these three words hold the whole drawing.
    uint64_t before[3] = {bitmap->pWords[0], bitmap->pWords[1], bitmap->pWords[2]};
    OutlineList list;
    ASSERT_EQ(decomposeOutlines(bitmap.get(), nullptr, list), 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(bitmap->pWords[y], before[y]);
    }
}

TEST(DecomposeOutlinesTest, CancelledReturnsMinusOneAndNoList)
{
    BitmapPtr bitmap = asciiBitmap({"###.###", "###.###"});
    // The flag is set before the call, so the result does not depend on timing.
    std::atomic<bool> cancel{true};
    OutlineList list;
    EXPECT_EQ(decomposeOutlines(bitmap.get(), &cancel, list), -1);
    EXPECT_EQ(list.get(), nullptr);
}

TEST(DecomposeOutlinesTest, EveryAllocationFailureReturnsMinusOne)
{
    std::vector<std::string> rows{"#####.###", "#...#.###", "#####.###"};
    // The loop has no upper limit: it lets through one allocation more each time and ends at the
    // first success. Each attempt gets its own bitmap, so nothing carries over from a failed one.
    for (int allowed = 0;; ++allowed) {
        BitmapPtr bitmap = asciiBitmap(rows);
        OutlineList list;
        setTracerAllocationFailure(allowed);
        int status = decomposeOutlines(bitmap.get(), nullptr, list);
        // Failure is switched off before the results are examined, so that it affects
        // decomposeOutlines alone.
        setTracerAllocationFailure(-1);
        if (status == 0) {
            EXPECT_EQ(outlinesOf(list).size(), 3u);
            // Success with 3 or fewer would mean that hardly any failure had been tried, for the
            // frame, its hole and the block.
            EXPECT_GT(allowed, 3);
            break;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(list.get(), nullptr);
    }
}

} // namespace
