// The tracing controls reaching the tracer: the speckle limit, the corner threshold and the curve
// tolerance, each on small drawings.
#include "TracerFixtures.h"

#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT; a
// failed trace is reported and whatever paths it left are returned. The mask is a named local
// because image() only borrows its bytes.
std::vector<TracePath> traced(const std::vector<std::string>& rows, const TraceParams& params)
{
    AsciiMask mask = asciiMask(rows);
    std::vector<TracePath> paths;
    EXPECT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr, params));
    return paths;
}

// This and the two helpers below start from the defaults and change one control, so a test sees
// the effect of that control alone.
TraceParams withSpeckleLimit(int32_t limit)
{
    TraceParams params = kDefaultTraceParams;
    params.nMinArea = limit;
    return params;
}

TraceParams withCornerThreshold(double threshold)
{
    TraceParams params = kDefaultTraceParams;
    params.dCornerThreshold = threshold;
    return params;
}

TraceParams withCurveTolerance(double tolerance)
{
    TraceParams params = kDefaultTraceParams;
    params.dCurveTolerance = tolerance;
    return params;
}

// Specks of 1, 2, 3, 10 and 11 pixels, left to right, none touching another.
const std::vector<std::string> kSpecks = {
    "...........................",
    ".#..##..###..#####..######.",
    ".............#####..#####..",
    "...........................",
};

// Which speck a traced path is, by the leftmost point it reaches.
int speckSize(const TracePath& path)
{
    // Starts to the right of every drawing, so the first curve replaces it. pt1 is the start, the
    // corner or a control point, depending on the curve's type.
    float left = 1e9f;
    for (const TraceCurve& curve : path.curves) {
        left = std::min(left, curve.pt1.x);
    }
    // The limits 3, 7, 12 and 19 fall in the white gaps between the specks, whose first columns
    // are 1, 4, 8, 13 and 20. A path reaching left to 13 passes the first three limits and is the
    // speck of 10 pixels.
    if (left < 3)
        return 1;
    if (left < 7)
        return 2;
    if (left < 12)
        return 3;
    return left < 19 ? 10 : 11;
}

// One limit and the sizes of the specks that must still be traced under it. The name becomes part
// of the test's name, so it must be unique within its suite and hold only letters, digits or
// underscores.
struct SpeckleRow {
    const char* name;
    int32_t limit;
    std::set<int> survivors;
};

class SpeckleLimit : public testing::TestWithParam<SpeckleRow> {};

// Sizes go into a set, so this checks which specks survive and not how many paths each one gives.
TEST_P(SpeckleLimit, DropsOutlinesEnclosingThatManyPixelsOrFewer)
{
    std::set<int> sizes;
    for (const TracePath& path : traced(kSpecks, withSpeckleLimit(GetParam().limit))) {
        sizes.insert(speckSize(path));
    }
    EXPECT_EQ(sizes, GetParam().survivors);
}

// The limit is inclusive: 2 drops the speck of 2 pixels and keeps that of 3, and 10 drops 10 but
// keeps 11.
INSTANTIATE_TEST_SUITE_P(Limits, SpeckleLimit,
                         testing::Values(SpeckleRow{"keepsEverything", 0, {1, 2, 3, 10, 11}},
                                         SpeckleRow{"default", 2, {3, 10, 11}}, SpeckleRow{"tenKeepsEleven", 10, {11}},
                                         SpeckleRow{"largest", 1000, {}}),
                         [](const testing::TestParamInfo<SpeckleRow>& info) { return info.param.name; });

// Leaves the parameters out of the call, to check that the default argument behaves like an
// explicit limit of 2. Three specks remain: those of 3, 10 and 11 pixels.
TEST(SpeckleLimitTest, DefaultIsTheLimitOfTwo)
{
    AsciiMask mask = asciiMask(kSpecks);
    std::vector<TracePath> byDefault;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), byDefault, nullptr));
    EXPECT_EQ(byDefault.size(), traced(kSpecks, withSpeckleLimit(2)).size());
    EXPECT_EQ(byDefault.size(), 3u);
}

// A hole is an outline too: its area counts the pixels it encloses, those of islands inside it included.
struct HoleRow {
    const char* name;
    std::vector<std::string> rows;
    int32_t limit;
    size_t paths;
};

class SpeckleLimitOfHoles : public testing::TestWithParam<HoleRow> {};

// Counts paths, each outline being one: a ring gives two, its outer edge and its hole, and an
// island in the hole adds a third.
TEST_P(SpeckleLimitOfHoles, FillsHolesOfThatManyPixelsOrFewer)
{
    EXPECT_EQ(traced(GetParam().rows, withSpeckleLimit(GetParam().limit)).size(), GetParam().paths);
}

const std::vector<std::string> kRingWithOnePixelHole = {
    ".....", ".###.", ".#.#.", ".###.", ".....",
};

// The hole is 5 × 5, so it encloses 25 pixels with the island's one included. A limit of 24
// therefore drops the island but keeps the hole, leaving 2 paths, and 25 fills the hole as well,
// leaving 1.
const std::vector<std::string> kRingWithIslandInItsHole = {
    ".........", ".#######.", ".#.....#.", ".#.....#.", ".#..#..#.", ".#.....#.", ".#.....#.", ".#######.", ".........",
};

INSTANTIATE_TEST_SUITE_P(Holes, SpeckleLimitOfHoles,
                         testing::Values(HoleRow{"onePixelHoleKeptAtZero", kRingWithOnePixelHole, 0, 2},
                                         HoleRow{"onePixelHoleFilledAtOne", kRingWithOnePixelHole, 1, 1},
                                         HoleRow{"islandKeptAtZero", kRingWithIslandInItsHole, 0, 3},
                                         HoleRow{"islandDroppedHoleKept", kRingWithIslandInItsHole, 24, 2},
                                         HoleRow{"holeOfTwentyFiveWithItsIsland", kRingWithIslandInItsHole, 25, 1}),
                         [](const testing::TestParamInfo<HoleRow>& info) { return info.param.name; });

struct SegmentCount {
    int corners = 0;
    int curves = 0;
};

// Adds up over all paths. The comparisons count as 0 or 1, and the type-1 start curve of each path
// falls in neither total.
SegmentCount countSegments(const std::vector<TracePath>& paths)
{
    SegmentCount count;
    for (const TracePath& path : paths) {
        for (const TraceCurve& curve : path.curves) {
            count.corners += curve.nType == 2;
            count.curves += curve.nType == 3;
        }
    }
    return count;
}

// A filled square with a white border one pixel wide, so size 9 gives an 11 × 11 drawing.
std::vector<std::string> squareRows(int size)
{
    std::vector<std::string> rows(static_cast<size_t>(size + 2), std::string(static_cast<size_t>(size + 2), '.'));
    for (int y = 1; y <= size; ++y) {
        // Replaces as many characters as it writes, which keeps the row's length.
        rows[static_cast<size_t>(y)].replace(1, static_cast<size_t>(size), static_cast<size_t>(size), '#');
    }
    return rows;
}

// The expected totals are for the whole drawing, not for each path.
struct CornerRow {
    const char* name;
    std::vector<std::string> rows;
    double threshold;
    int corners;
    int curves;
};

class CornerThreshold : public testing::TestWithParam<CornerRow> {};

// The other controls keep their defaults. That matters for the ring: its one-pixel island falls
// under the speckle limit of 2, so the 8 corners are four of the outer edge and four of the hole.
// For the block, an alpha of 1.037 is above 1.0 and gives 4 corners, but below 1.34 and gives 4
// curves.
TEST_P(CornerThreshold, DecidesWhichVerticesAreCorners)
{
    const SegmentCount count = countSegments(traced(GetParam().rows, withCornerThreshold(GetParam().threshold)));
    EXPECT_EQ(count.corners, GetParam().corners);
    EXPECT_EQ(count.curves, GetParam().curves);
}

// The disc's octagon has vertices of alpha 0 on its straight runs: a threshold of 0 makes them
// corners too, so no curve is left to merge. Alpha of a 9 × 9 block's corners is 1.037.
INSTANTIATE_TEST_SUITE_P(Thresholds, CornerThreshold,
                         testing::Values(CornerRow{"discPolygonAtZero", discRows(), 0.0, 8, 0},
                                         CornerRow{"discMergedCurvesByDefault", discRows(), 1.0, 0, 5},
                                         CornerRow{"blockPolygonAtZero", squareRows(9), 0.0, 4, 0},
                                         CornerRow{"blockCornersByDefault", squareRows(9), 1.0, 4, 0},
                                         CornerRow{"blockRoundAtTheMaximum", squareRows(9), 1.34, 0, 4},
                                         CornerRow{"ringPolygonAtZero", kRingWithIslandInItsHole, 0.0, 8, 0}),
                         [](const testing::TestParamInfo<CornerRow>& info) { return info.param.name; });

struct ToleranceRow {
    const char* name;
    double tolerance;
    int curves;
};

class CurveTolerance : public testing::TestWithParam<ToleranceRow> {};

// The corner threshold stays at its default, under which the disc has no corners, so each segment
// is a curve and the count shows merging alone. Going from 0.2 to 2.0 changes nothing here: five
// curves remain.
TEST_P(CurveTolerance, DecidesHowManyCurvesAreMerged)
{
    const SegmentCount count = countSegments(traced(discRows(), withCurveTolerance(GetParam().tolerance)));
    EXPECT_EQ(count.corners, 0);
    EXPECT_EQ(count.curves, GetParam().curves);
}

// The disc's eight smoothed curves merge into five by default; 0 merges none.
INSTANTIATE_TEST_SUITE_P(Tolerances, CurveTolerance,
                         testing::Values(ToleranceRow{"noMergingAtZero", 0.0, 8}, ToleranceRow{"default", 0.2, 5},
                                         ToleranceRow{"largest", 2.0, 5}),
                         [](const testing::TestParamInfo<ToleranceRow>& info) { return info.param.name; });

TEST(CurveToleranceTest, ZeroKeepsTheSmoothedSegmentsOfEveryOutline)
{
    // A drawing with merges in several outlines: at 0 each outline keeps one segment per vertex.
    OutlineList list = traceDrawing(discRows());
    // The count is copied out while the list is alive, since outlinesOf returns pointers into it.
    const int32_t vertices = outlinesOf(list)[0]->nVertices;
    const std::vector<TracePath> paths = traced(discRows(), withCurveTolerance(0.0));
    ASSERT_EQ(paths.size(), 1u);
    // One is taken off for the leading start curve, which draws no segment: 8 vertices go with 9
    // curves.
    EXPECT_EQ(static_cast<int32_t>(paths[0].curves.size()) - 1, vertices);
}

} // namespace
