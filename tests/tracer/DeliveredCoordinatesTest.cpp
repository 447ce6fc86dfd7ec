// How the tracer delivers its coordinates: truncated by default, or scaled and kept with their
// fractions, and what the fractions keep of thin lines and straight edges.
#include "TracedPathChecks.h"
#include "TracerFixtures.h"

#include "tracer/traceMaskToPaths.h"
#include "tracer/traceOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ownership lives in the smart pointer, so a test that leaves early through a failed ASSERT still
// frees its result.
struct ResultFree {
    void operator()(OutlineResult* result) const { freeOutlineResult(result); }
};
using ResultPtr = std::unique_ptr<OutlineResult, ResultFree>;

// A failed trace only records a failure here, because ASSERT cannot be used in a function that
// returns a value. Callers therefore check the pointer again before they use it.
ResultPtr traceResultOf(AsciiMask& mask)
{
    ResultPtr result(traceOutlines(mask.bytes.data(), mask.width, mask.height, 0, 0, 0, 255, nullptr));
    EXPECT_TRUE(result);
    return result;
}

TraceParams keeping(double scale)
{
    TraceParams params = kDefaultTraceParams;
    params.bKeepFractions = true;
    params.dCoordinateScale = scale;
    return params;
}

TraceParams truncating(double scale)
{
    TraceParams params = kDefaultTraceParams;
    params.dCoordinateScale = scale;
    return params;
}

// The tracer's own points of segment index (−1: the start) of the current outline, unrounded.
std::vector<OutlineDPoint> exactPoints(const OutlineResult* result, int32_t index)
{
    // Reads pCurrent unchecked, so nextOutline must have selected an outline first.
    const OutlinePath* outline = result->pCurrent;
    // The outline is closed, so its start is the end point of its last segment.
    if (index == -1)
        return {outline->pFinalSegments[outline->nFinalSegments - 1].ptEnd};
    const OutlineSegment& s = outline->pFinalSegments[index];
    // A corner contributes two points and a curve three, so the size of the returned list doubles
    // as the expected segment kind.
    if (s.nKind == kSegmentCorner)
        return {s.ptControl2, s.ptEnd};
    return {s.ptControl1, s.ptControl2, s.ptEnd};
}

struct DeliveryCase {
    const char* name;
    TraceParams params;
    // The coordinate expected for a tracer value.
    float (*expected)(double value);
};

class Delivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(Delivery, EveryPointOfEverySegmentIsTheTracersValueDeliveredSo)
{
    AsciiMask mask = asciiMask(discRows());
    ResultPtr result = traceResultOf(mask);
    ASSERT_TRUE(result);
    int32_t outlines = 0;
    // nextOutline returns the segment count of the outline it makes current, and -1 once there are
    // no more.
    for (int32_t count = nextOutline(result.get()); count != -1; count = nextOutline(result.get()), ++outlines) {
        for (int32_t i = -1; i < count; ++i) {
            TracePoint points[3]{};
            const int32_t kind
                = getDeliveredOutlineSegment(result.get(), i, GetParam().params, points[0], points[1], points[2]);
            const std::vector<OutlineDPoint> exact = exactPoints(result.get(), i);
            ASSERT_EQ(kind, static_cast<int32_t>(i == -1 ? 1 : exact.size()));
            for (size_t k = 0; k < exact.size(); ++k) {
                // The comparison is exact, so each expected function has to scale in double and
                // convert to float only once, at the end.
                EXPECT_EQ(points[k].x, GetParam().expected(exact[k].x)) << "segment " << i;
                EXPECT_EQ(points[k].y, GetParam().expected(exact[k].y)) << "segment " << i;
            }
        }
    }
    EXPECT_EQ(outlines, 1);
}

// The scale applies before the truncation. A tracer value of 7.75 is expected as 7 by default,
// 7.75 when kept, 3.875 when kept at scale 0.5, and 1 when truncated at scale 0.25 (from 1.9375).
INSTANTIATE_TEST_SUITE_P(
    Params, Delivery,
    ::testing::Values(
        DeliveryCase{"DefaultTruncates", kDefaultTraceParams, [](double v) { return float(std::trunc(v)); }},
        DeliveryCase{"KeptAsNearestFloat", keeping(1.0), [](double v) { return static_cast<float>(v); }},
        DeliveryCase{"ScaledThenKept", keeping(0.5), [](double v) { return static_cast<float>(v * 0.5); }},
        DeliveryCase{"ScaledThenTruncated", truncating(0.25), [](double v) { return float(std::trunc(v * 0.25)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeliveryTest, DefaultParamsGiveTheTruncatedSegmentsOfGetOutlineSegment)
{
    // The drawing encloses two empty regions, one of four by two pixels and one of two by one, so
    // holes are compared as well as the shape around them.
    AsciiMask mask = asciiMask({"..........", ".######...", ".#....#...", ".#....####", ".######..#", "......####"});
    ResultPtr result = traceResultOf(mask);
    ASSERT_TRUE(result);
    for (int32_t count = nextOutline(result.get()); count != -1; count = nextOutline(result.get())) {
        // Runs one index past each end, so both functions must also agree on the return value and
        // the points for indexes out of range.
        for (int32_t i = -2; i <= count; ++i) {
            // Both sets start at the same odd value, so a point that only one of the functions
            // writes shows up as a difference.
            OutlineIntPoint ia{-7, -7}, ib{-7, -7}, ic{-7, -7};
            TracePoint fa{-7, -7}, fb{-7, -7}, fc{-7, -7};
            ASSERT_EQ(getDeliveredOutlineSegment(result.get(), i, kDefaultTraceParams, fa, fb, fc),
                      getOutlineSegment(result.get(), i, ia, ib, ic));
            for (auto [f, n] : {std::pair{fa, ia}, std::pair{fb, ib}, std::pair{fc, ic}}) {
                EXPECT_EQ(f.x, float(n.x)) << "segment " << i;
                EXPECT_EQ(f.y, float(n.y)) << "segment " << i;
            }
        }
    }
}

TEST(DeliveryTest, WithoutACurrentOutlineNothingIsRead)
{
    // nextOutline is deliberately not called, so the result has no current outline. Index -1 would
    // otherwise ask for the start point and return 1.
    AsciiMask mask = blockMask(4, 4, 1, 1, 2, 2);
    ResultPtr result = traceResultOf(mask);
    ASSERT_TRUE(result);
    TracePoint a{-7, -7}, b{-7, -7}, c{-7, -7};
    EXPECT_EQ(getDeliveredOutlineSegment(result.get(), -1, keeping(1.0), a, b, c), -1);
    EXPECT_EQ(a.x, -7);
}

// The centre of the set pixels of a drawing, each pixel a unit square.
AreaPoint pixelCentre(const std::vector<std::string>& rows)
{
    double count = 0, cx = 0, cy = 0;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') {
                count += 1;
                // The half moves from a pixel's left edge to its middle: a lone pixel in column 3
                // has its centre at 3.5. The drawing needs at least one '#', or the final division
                // is 0 / 0.
                cx += x + 0.5;
                cy += y + 0.5;
            }
    return {cx / count, cy / count};
}

// The centre of the traced outline of the symmetric disc drawing.
AreaPoint tracedDiscCentre(const TraceParams& params)
{
    AsciiMask mask = asciiMask(discRows());
    std::vector<TracePath> paths;
    EXPECT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr, params));
    EXPECT_EQ(paths.size(), 1u);
    // The size check above does not stop the function, so an empty list needs a value to return;
    // the test has failed by then.
    return paths.empty() ? AreaPoint{0, 0} : centroid(flattenedTracedPath(paths[0]));
}

// A symmetric disc: its outline's centre is the pixels' centre, which truncation moves up and left.
TEST(DiscCentreTest, KeptFractionsPutTheCentreWhereThePixelsAre)
{
    const AreaPoint traced = tracedDiscCentre(keeping(1.0));
    const AreaPoint expected = pixelCentre(discRows());
    EXPECT_NEAR(traced.x, expected.x, 0.05);
    EXPECT_NEAR(traced.y, expected.y, 0.05);
}

TEST(DiscCentreTest, TruncationMovesTheCentreUpAndLeft)
{
    const AreaPoint traced = tracedDiscCentre(kDefaultTraceParams);
    const AreaPoint expected = pixelCentre(discRows());
    // Truncation moves a positive coordinate towards zero by anything from nothing to just under
    // one pixel, so the centre shifts by a part of a pixel; 0.2 is the least shift accepted.
    EXPECT_LT(traced.x, expected.x - 0.2);
    EXPECT_LT(traced.y, expected.y - 0.2);
}

struct SquareCase {
    const char* name;
    int x;
    int y;
    int side;
};

// Squares of twelve pixels and more keep their corners, so their true edge is the pixels' edge.
class SquareEdge : public ::testing::TestWithParam<SquareCase> {};

// The distance from p to the boundary of the square [x, x + side] × [y, y + side].
double distanceToSquare(AreaPoint p, const SquareCase& s)
{
    // At most one of the two differences is positive, and both are negative between the edges,
    // where 0 wins. With x = 3 and side = 12, a point at 15.5 gives 0.5.
    const double dx = std::max({s.x - p.x, 0.0, p.x - (s.x + s.side)});
    const double dy = std::max({s.y - p.y, 0.0, p.y - (s.y + s.side)});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    // Inside the square the nearest edge counts, so an outline that cuts across a corner or
    // shrinks inwards is measured too, not taken as distance 0.
    return std::min({p.x - s.x, s.x + s.side - p.x, p.y - s.y, s.y + s.side - p.y});
}

TEST_P(SquareEdge, TracedOutlineLiesOnThePixelEdges)
{
    const SquareCase& square = GetParam();
    // Leaves three blank pixels to the right and below: the twelve-pixel square at (3, 2) gets a
    // mask of 18 by 17.
    AsciiMask mask = blockMask(square.x + square.side + 3, square.y + square.side + 3, square.x, square.y, square.side,
                               square.side);
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr, keeping(1.0)));
    ASSERT_EQ(paths.size(), 1u);
    for (const AreaPoint& p : flattenedTracedPath(paths[0]))
        EXPECT_LE(distanceToSquare(p, square), 0.05) << p.x << ", " << p.y;
    // Points near the boundary could still trace only part of it, so the area is checked too. The
    // tolerance is 0.05 pixel along the whole perimeter: 144 ± 2.4 for side 12. The area is
    // signed, so a reversed outline fails.
    EXPECT_NEAR(tracedPathArea(paths[0]), square.side * square.side, 0.05 * 4 * square.side);
}

INSTANTIATE_TEST_SUITE_P(Squares, SquareEdge,
                         ::testing::Values(SquareCase{"TwelvePixels", 3, 2, 12}, SquareCase{"TwentyPixels", 5, 7, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
