// The tracer entry: the shape of the delivered paths and the reading of the outline result.
#include "TracedPathChecks.h"
#include "TracerFixtures.h"

#include "tracer/traceMaskToPaths.h"
#include "tracer/traceOutlines.h"

#include <gtest/gtest.h>

namespace {

// The expected index, type and points of one delivered curve, with points the type doesn't use
// given as (0,0).
struct CurveRow {
    int index;
    int type;
    TracePoint pt1;
    TracePoint pt2;
    TracePoint pt3;
};

// Compares coordinates exactly, which is possible because delivered points are whole numbers. A
// failed ASSERT leaves only this helper, so the calling test goes on after it.
void expectCurves(const TracePath& path, const std::vector<CurveRow>& rows)
{
    // The sizes must agree before the loop, which indexes both vectors with the same k.
    ASSERT_EQ(path.curves.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        const TraceCurve& c = path.curves[k];
        const CurveRow& r = rows[k];
        EXPECT_EQ(c.nIndex, r.index) << k;
        EXPECT_EQ(c.nType, r.type) << k;
        EXPECT_EQ(c.pt1.x, r.pt1.x) << k;
        EXPECT_EQ(c.pt1.y, r.pt1.y) << k;
        EXPECT_EQ(c.pt2.x, r.pt2.x) << k;
        EXPECT_EQ(c.pt2.y, r.pt2.y) << k;
        EXPECT_EQ(c.pt3.x, r.pt3.x) << k;
        EXPECT_EQ(c.pt3.y, r.pt3.y) << k;
    }
}

// The first entry, of type 1, is only the starting point: the middle of the left side, (0,5). Each
// type 2 entry is a corner with its vertex in pt1 and its end, the middle of the next side, in
// pt2. The last one ends at (0,5) again and closes the path. The block fills the image, so this
// also covers an outline that lies on its border.
TEST(TraceMaskToPathsTest, BlackRectangle20x10GivesFiveCurves)
{
    AsciiMask mask = blockMask(20, 10, 0, 0, 20, 10);
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].nIndex, 1);
    expectCurves(paths[0],
                 {
                     {1, 1, {0, 5}, {0, 0}, {0, 0}},
                     {2, 2, {0, 0}, {10, 0}, {0, 0}},
                     {3, 2, {20, 0}, {20, 5}, {0, 0}},
                     {4, 2, {20, 10}, {10, 10}, {0, 0}},
                     {5, 2, {0, 10}, {0, 5}, {0, 0}},
                 });
}

// All pixels get the same colour, except that blackX, if not negative, is the position of one
// black pixel in the buffer. With width 30, position 95 is column 5 of row 3.
struct EmptyCase {
    const char* name;
    unsigned char pixel[4];
    int width;
    int height;
    int blackX;
};

class NothingTracedTest : public testing::TestWithParam<EmptyCase> {};

// Finding nothing is a success, not an error. This holds for a lone pixel, which is too small to
// be delivered, and for an image with a zero side, where the buffer is empty and its data pointer
// may be null.
TEST_P(NothingTracedTest, ReturnsTrueAndAppendsNothing)
{
    const EmptyCase& c = GetParam();
    std::vector<unsigned char> bytes;
    for (int k = 0; k < c.width * c.height; ++k) {
        bytes.insert(bytes.end(), c.pixel, c.pixel + 4);
    }
    if (c.blackX >= 0) {
        unsigned char* p = bytes.data() + 4 * c.blackX;
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
    }
    std::vector<TracePath> paths;
    EXPECT_TRUE(traceMaskToPaths(TraceImage{bytes.data(), c.width, c.height}, paths, nullptr));
    EXPECT_TRUE(paths.empty());
}

INSTANTIATE_TEST_SUITE_P(Masks, NothingTracedTest,
                         testing::Values(EmptyCase{"White", {255, 255, 255, 255}, 30, 20, -1},
                                         EmptyCase{"Transparent", {0, 0, 0, 0}, 30, 20, -1},
                                         EmptyCase{"SingleBlackPixel", {255, 255, 255, 255}, 30, 20, 95},
                                         EmptyCase{"ZeroWidth", {0, 0, 0, 255}, 0, 20, -1},
                                         EmptyCase{"ZeroHeight", {0, 0, 0, 255}, 30, 0, -1}),
                         [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// A hole follows the shape around it as a path of its own and runs the other way, so its area is
// negative and a fill that heeds direction leaves it open. Numbering goes on from 1 to 2 across
// both.
TEST(TraceMaskToPathsTest, RingGivesShapeThenReversedHole)
{
    AsciiMask mask = asciiMask({
        "......",
        ".####.",
        ".#..#.",
        ".#..#.",
        ".####.",
        "......",
    });
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(checkTracedPathStructure(paths, mask.width, mask.height), "");
    ASSERT_EQ(paths[0].curves.size(), 5u);
    // The loop starts at 1 because entry 0 is the starting point. Type 3 entries are curves with
    // two control points and an end.
    for (size_t k = 1; k < 5; ++k) {
        EXPECT_EQ(paths[0].curves[k].nType, 3) << k;
    }
    EXPECT_EQ(paths[1].nIndex, 2);
    EXPECT_GT(tracedPathArea(paths[0]), 0);
    EXPECT_LT(tracedPathArea(paths[1]), 0);
}

TEST(TraceMaskToPathsTest, StartPointIsTheEndOfTheLastCurve)
{
    AsciiMask mask = asciiMask({
        "..........",
        ".######...",
        ".#######..",
        ".##...###.",
        ".##....##.",
        ".#########",
        "..........",
    });
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    // Without a path there would be nothing for the structure check to look at, so an empty result
    // has to fail first.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(checkTracedPathStructure(paths, mask.width, mask.height), "");
}

// New paths are appended and the three already there are kept. The index counts only the paths of
// this call, so it cannot serve as a position in a vector that was filled before.
TEST(TraceMaskToPathsTest, NumberingRestartsAtOneAfterExistingPaths)
{
    AsciiMask mask = blockMask(8, 8, 2, 2, 4, 4);
    std::vector<TracePath> paths(3);
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[3].nIndex, 1);
}

// The image would give one path if it were traced, so the empty vector shows that cancelling
// delivers nothing. The false result tells this apart from an image without outlines.
TEST(TraceMaskToPathsTest, CancelledOnEntryReturnsFalseAndAppendsNothing)
{
    AsciiMask mask = blockMask(20, 10, 0, 0, 20, 10);
    std::vector<TracePath> paths;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(traceMaskToPaths(mask.image(), paths, &cancel));
    EXPECT_TRUE(paths.empty());
}

// With withPixels false the image has a null buffer. Otherwise it points to a single pixel,
// whatever the size claims.
struct BadImageCase {
    const char* name;
    bool withPixels;
    int width;
    int height;
};

class UnusableImageTest : public testing::TestWithParam<BadImageCase> {};

// The stated sizes don't match the one-pixel buffer, so these images must be turned down before
// any pixel is read. A negative side is refused, unlike a side of zero, which counts as empty.
TEST_P(UnusableImageTest, ReturnsFalse)
{
    const BadImageCase& c = GetParam();
    unsigned char pixel[4] = {0, 0, 0, 255};
    std::vector<TracePath> paths;
    EXPECT_FALSE(traceMaskToPaths(TraceImage{c.withPixels ? pixel : nullptr, c.width, c.height}, paths, nullptr));
    EXPECT_TRUE(paths.empty());
}

// 65536 · 32768 is 2^31, one more than a 32-bit signed int can hold.
INSTANTIATE_TEST_SUITE_P(Images, UnusableImageTest,
                         testing::Values(BadImageCase{"NoPixels", false, 4, 4},
                                         BadImageCase{"NegativeWidth", true, -1, 4},
                                         BadImageCase{"NegativeHeight", true, 4, -3},
                                         BadImageCase{"TooLarge", true, 65536, 32768}),
                         [](const testing::TestParamInfo<BadImageCase>& info) { return std::string(info.param.name); });

// Lets unique_ptr release a result through its own free function instead of delete. A null result
// never reaches it, as unique_ptr skips the deleter then.
struct ResultFree {
    void operator()(OutlineResult* result) const { freeOutlineResult(result); }
};

// The return value is the number of points written: 1 for the start point, 2 for a corner, 3 for a
// curve. Negative values are errors that write nothing: -1 while no outline is current, -2 for an
// index out of range. The distinct starting values of a, b and c show which of them were written.
TEST(OutlineResultTest, ReadingOutOfRangeLeavesTheOutputsUntouched)
{
    AsciiMask mask = blockMask(12, 12, 1, 1, 10, 10);
    std::unique_ptr<OutlineResult, ResultFree> result(
        traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    ASSERT_TRUE(result);
    OutlineIntPoint a{-7, -7}, b{-8, -8}, c{-9, -9};
    // No outline is current until nextOutline has been called, so even the start point can't be
    // read yet.
    EXPECT_EQ(getOutlineSegment(result.get(), -1, a, b, c), -1);
    // Moves on to the first outline and returns its segment count. Valid indices are then -1 for
    // the start point and 0 … count - 1 for the segments.
    int32_t count = nextOutline(result.get());
    ASSERT_EQ(count, 4);
    for (int32_t index : {count, -2, 1000}) {
        EXPECT_EQ(getOutlineSegment(result.get(), index, a, b, c), -2) << index;
        EXPECT_EQ(a.x, -7);
        EXPECT_EQ(b.y, -8);
        EXPECT_EQ(c.x, -9);
    }
    EXPECT_EQ(getOutlineSegment(result.get(), -1, a, b, c), 1);
    EXPECT_EQ(b.x, -8);
    EXPECT_EQ(c.x, -9);
    // The 10 by 10 block has an alpha of 0.8 / 0.75, about 1.067, so its segments are corners.
    // They fill a and b and leave c alone.
    EXPECT_EQ(getOutlineSegment(result.get(), 0, a, b, c), 2);
    EXPECT_EQ(c.x, -9);
    // The end can be asked for repeatedly and gives -1 each time. The last outline stays current
    // after that, so its segments can still be read.
    EXPECT_EQ(nextOutline(result.get()), -1);
    EXPECT_EQ(nextOutline(result.get()), -1);
    EXPECT_EQ(getOutlineSegment(result.get(), 0, a, b, c), 2);
}

// A single pixel yields no outline, yet the result is an object and not null, so callers have to
// tell an empty drawing from a failure. Reading without a current outline gives -1 and writes
// nothing.
TEST(OutlineResultTest, EmptyResultHasNoOutline)
{
    AsciiMask mask = blockMask(5, 5, 0, 0, 1, 1);
    std::unique_ptr<OutlineResult, ResultFree> result(
        traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(nextOutline(result.get()), -1);
    OutlineIntPoint a{3, 3}, b{3, 3}, c{3, 3};
    EXPECT_EQ(getOutlineSegment(result.get(), -1, a, b, c), -1);
    EXPECT_EQ(a.x, 3);
}

TEST(OutlineResultTest, CoordinatesAreTruncatedTowardZero)
{
    // The disc's curves carry control points off the grid; every output is the truncated value.
    AsciiMask mask = asciiMask(discRows());
    std::unique_ptr<OutlineResult, ResultFree> result(
        traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    ASSERT_TRUE(result);
    int32_t count = nextOutline(result.get());
    ASSERT_GT(count, 0);
    // This points into the result, so the exact doubles can be set beside the integers read
    // through the public function. It must not be used once the result is freed.
    const OutlinePath* outline = result->pCurrent;
    for (int32_t i = 0; i < count; ++i) {
        OutlineIntPoint a{}, b{}, c{};
        const OutlineSegment& segment = outline->pFinalSegments[i];
        ASSERT_EQ(getOutlineSegment(result.get(), i, a, b, c), 3);
        // Truncation drops the fraction instead of rounding, so a coordinate of 1.667 becomes 1,
        // not 2.
        EXPECT_EQ(a.x, static_cast<int32_t>(std::trunc(segment.ptControl1.x)));
        EXPECT_EQ(a.y, static_cast<int32_t>(std::trunc(segment.ptControl1.y)));
        EXPECT_EQ(b.x, static_cast<int32_t>(std::trunc(segment.ptControl2.x)));
        EXPECT_EQ(c.y, static_cast<int32_t>(std::trunc(segment.ptEnd.y)));
    }
}

} // namespace

namespace {

// The same mask is traced twice, once for the delivered path and once for the exact outline, to
// show that the area is lost in the truncation and not in the tracing.
TEST(TraceMaskToPathsTest, TruncationMayCollapseAThinBarButNeverTurnsIt)
{
    // A bar one pixel wide: its curves lie within the pixel column, so truncation puts every
    // point on x = 2 and the delivered path encloses nothing, though the traced outline does.
    AsciiMask mask = asciiMask({"....", "..#.", "..#.", "..#.", "...."});
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(checkTracedPathStructure(paths, mask.width, mask.height), "");
    EXPECT_EQ(tracedPathArea(paths[0]), 0.0);
    for (const TraceCurve& curve : paths[0].curves) {
        EXPECT_EQ(curve.pt1.x, 2.0f);
    }
    std::unique_ptr<OutlineResult, ResultFree> result(
        traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    ASSERT_EQ(nextOutline(result.get()), 3);
    // This area comes from the untruncated doubles, which still span part of the column between x
    // = 2 and x = 3.
    EXPECT_GT(outlineSegmentArea(result->pCurrent), 0.0);
}

TEST(TraceMaskToPathsTest, TruncationMayLeaveAThinOutlineASliverOfTheWrongSign)
{
    // Found by the fuzzer: one of the thin diagonal outlines at the top has a positive area as traced,
    // and a slightly negative one once its points are truncated to whole numbers.
    AsciiMask mask = asciiMask({
        "..#..#.#..#..#.#..#..#",
        ".#..#..#.#..#..#.#..#.",
        ".#.#..#..#.#..#..#.#.#",
        ".####...#..#.#..#..#.#",
        "..#..#.#..#..#.#..#.#.",
        ".#..#..#.#..#..#.#....",
        "....###.##.#..........",
        "......................",
    });
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr));
    std::unique_ptr<OutlineResult, ResultFree> result(
        traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    int turned = 0;
    // The outlines are walked in step with the delivered paths, so outline p and paths[p] must
    // describe the same shape. The assertion inside stops the loop before it reads past the
    // vector.
    for (size_t p = 0; nextOutline(result.get()) != -1; ++p) {
        ASSERT_LT(p, paths.size());
        // Multiplying by this sign makes the area of a correctly directed hole positive too, so
        // shapes and holes share the same checks below.
        const double sign = result->pCurrent->nSign == kOutlineShape ? 1.0 : -1.0;
        const double exact = outlineSegmentArea(result->pCurrent) * sign;
        const double truncated = tracedPathArea(paths[p]) * sign;
        EXPECT_GT(exact, 0.0) << "path " << p + 1;
        // Truncation moves each point by less than one unit in x and in y, so the area it can
        // shift grows with the length of the path. That is why the check takes the perimeter as
        // well as both areas.
        EXPECT_TRUE(truncatedAreaKeepsOrientation(exact, truncated, tracedPathPerimeter(paths[p]))) << "path " << p + 1;
        // The comparison adds 1 for each path whose sign has turned.
        turned += truncated < 0;
    }
    // Guards the drawing itself: if no path turned, the checks above would pass without having met
    // the case they are meant for.
    EXPECT_GT(turned, 0) << "the fixture must show a sliver of the wrong sign";
}

} // namespace
