// Vertex adjustment, smoothing and curve merging.
#include "TracerFixtures.h"

#include "tracer/TracerAllocation.h"
#include "tracer/optimalPolygon.h"
#include "tracer/outlineCurves.h"

#include <gtest/gtest.h>

namespace {

// Builds a square drawing of side n + 2 with an n by n block of '#' in the middle and one clear
// pixel on each side. In lattice coordinates the block's corners are therefore 1 and n + 1: for n
// = 4 they are (1,1), (5,1), (5,5) and (1,5), the numbers the tests below expect.
std::vector<std::string> blockRows(int n)
{
    std::vector<std::string> rows(static_cast<size_t>(n) + 2, std::string(static_cast<size_t>(n) + 2, '.'));
    for (int y = 1; y <= n; ++y) {
        rows[static_cast<size_t>(y)].replace(1, static_cast<size_t>(n), static_cast<size_t>(n), '#');
    }
    return rows;
}

// Compares doubles exactly, so it finds only vertices that were adjusted to precisely the given
// position. It returns null if there is none, and callers must assert on that before reading. The
// pointer goes into the outline's own array and lives no longer than the list that holds it.
const OutlineSegment* segmentAtVertex(const OutlinePath* outline, double x, double y)
{
    for (int32_t i = 0; i < outline->nVertices; ++i) {
        if (outline->pSegments[i].ptVertex.x == x && outline->pSegments[i].ptVertex.y == y) {
            return &outline->pSegments[i];
        }
    }
    return nullptr;
}

TEST(OutlineCurvesTest, Block4x4KeepsItsCornersAndBecomesFourCurves)
{
    OutlineList list = traceDrawing(blockRows(4));
    const OutlinePath* outline = list.get();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->nVertices, 4);
    // The search by position makes the test independent of which corner the outline starts from.
    for (auto [x, y] : {std::pair{1.0, 5.0}, std::pair{1.0, 1.0}, std::pair{5.0, 1.0}, std::pair{5.0, 5.0}}) {
        const OutlineSegment* segment = segmentAtVertex(outline, x, y);
        ASSERT_NE(segment, nullptr) << x << "," << y;
        EXPECT_EQ(segment->nKind, kSegmentCurve);
        // The raw alpha of an n by n block is (1 - 2/n) / 0.75, so n = 4 gives 0.5 / 0.75 = 2/3.
        EXPECT_NEAR(segment->dAlphaRaw, 2.0 / 3.0, 1e-12);
        EXPECT_EQ(segment->dBeta, 0.5);
    }
    const OutlineSegment* top = segmentAtVertex(outline, 1, 1);
    // The incoming curve starts at the middle of the left side, (1,3), and its control point lies
    // alpha of the way to the vertex: 3 - 2 · 2/3 = 1 + 2/3. The second control point mirrors this
    // on the top side, and the segment ends at the middle of that side, (3,1).
    EXPECT_NEAR(top->ptControl1.x, 1.0, 1e-9);
    EXPECT_NEAR(top->ptControl1.y, 1.0 + 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(top->ptControl2.x, 1.0 + 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(top->ptControl2.y, 1.0, 1e-9);
    EXPECT_EQ(top->ptEnd.x, 3.0);
    EXPECT_EQ(top->ptEnd.y, 1.0);
    EXPECT_EQ(outline->nFinalSegments, 4);
    // The final segments are an alias of the optimised array, not a third array, even when merging
    // leaves the count at four. Freeing both pointers would free the same memory twice.
    EXPECT_EQ(outline->pFinalSegments, outline->pOptSegments);
}

struct BlockCase {
    const char* name;
    int size;
    int32_t kind;
};

class SquareBlockTest : public testing::TestWithParam<BlockCase> {};

// The two sizes lie on either side of the corner limit. Side 8 gives 0.75 / 0.75 = 1 and stays a
// curve, while side 9 gives (7/9) / 0.75, about 1.037, and becomes a corner. An alpha equal to the
// limit thus still counts as a curve.
TEST_P(SquareBlockTest, CornerThresholdDecidesTheKind)
{
    const BlockCase& c = GetParam();
    OutlineList list = traceDrawing(blockRows(c.size));
    const OutlinePath* outline = list.get();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->nFinalSegments, 4);
    const double alpha = (1 - 2.0 / c.size) / 0.75;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outline->pFinalSegments[i].nKind, c.kind) << i;
        EXPECT_NEAR(outline->pSegments[i].dAlphaRaw, alpha, 1e-12) << i;
    }
}

// The lambda makes the case name the test's suffix, so each name must be unique and made of
// characters that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Sizes, SquareBlockTest,
                         testing::Values(BlockCase{"Block8x8AlphaExactlyOneIsACurve", 8, kSegmentCurve},
                                         BlockCase{"Block9x9IsCorners", 9, kSegmentCorner}),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Merging leaves its input alone: the eight smoothed curves stay in pSegments, still counted by
// nVertices, while the five merged ones are reached through pFinalSegments with their own count.
TEST(OutlineCurvesTest, DiscOfEightCurvesMergesIntoFive)
{
    OutlineList list = traceDrawing(discRows());
    const OutlinePath* outline = list.get();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->nArea, 88);
    ASSERT_EQ(outline->nVertices, 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(outline->pSegments[i].nKind, kSegmentCurve) << i;
    }
    EXPECT_EQ(outline->nOptSegments, 5);
    EXPECT_EQ(outline->nFinalSegments, 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(outline->pFinalSegments[i].nKind, kSegmentCurve) << i;
    }
}

// With two vertices, the one before and the one after each vertex are the same point, so there is
// no direction across the vertex to measure against. The expected alpha is then 1 / 0.75 = 4/3,
// above the limit of 1.0 passed in, which makes both segments corners.
TEST(SmoothOutlineTest, VerticesThatFoldBackMakeACornerOfAlphaFourThirds)
{
    OutlinePath outline{};
    OutlineSegment segments[2];
    segments[0].ptVertex = {0, 0};
    segments[1].ptVertex = {3, 4};
    outline.nVertices = 2;
    // The outline only borrows this stack array, so it must not be handed to code that frees an
    // outline's segments.
    outline.pSegments = segments;
    outline.nSign = kOutlineShape;
    smoothOutline(&outline, 1.0);
    for (const OutlineSegment& segment : segments) {
        EXPECT_EQ(segment.nKind, kSegmentCorner);
        EXPECT_DOUBLE_EQ(segment.dAlphaRaw, 4.0 / 3.0);
        EXPECT_DOUBLE_EQ(segment.dAlpha, 4.0 / 3.0);
    }
    // For a corner, the second control point holds the vertex itself, (3,4), and the end is
    // halfway to the next vertex, (0,0), which is (1.5, 2).
    EXPECT_EQ(segments[1].ptControl2.x, 3.0);
    EXPECT_EQ(segments[1].ptEnd.x, 1.5);
    EXPECT_EQ(segments[1].ptEnd.y, 2.0);
}

// Twice the signed area of the polygon through the segments' vertices.
double twiceVertexArea(const OutlinePath* outline)
{
    double sum = 0;
    for (int32_t i = 0; i < outline->nVertices; ++i) {
        OutlineDPoint a = outline->pSegments[i].ptVertex;
        // The modulo joins the last vertex back to the first. A 4 by 4 block walked (1,5), (1,1),
        // (5,1), (5,5) gives -4 - 4 + 20 + 20 = 32, twice its area of 16, so this direction counts
        // as positive.
        OutlineDPoint b = outline->pSegments[(i + 1) % outline->nVertices].ptVertex;
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Ties the stored sign to the real direction of the vertices: the outer outline must run
// positively and the hole negatively, in the same order in which the list delivers them.
TEST(SmoothOutlineTest, HoleSegmentsRunTheOtherWayRound)
{
    OutlineList list = traceDrawing({
        "......",
        ".####.",
        ".#..#.",
        ".#..#.",
        ".####.",
        "......",
    });
    std::vector<OutlinePath*> outlines = outlinesOf(list);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->nSign, kOutlineShape);
    EXPECT_EQ(outlines[1]->nSign, kOutlineHole);
    EXPECT_GT(twiceVertexArea(outlines[0]), 0);
    EXPECT_LT(twiceVertexArea(outlines[1]), 0);
}

TEST(FitLineTest, StraightStretchGivesItsMeanAndUnitDirection)
{
    OutlineList list = decomposeDrawing({".....", ".####", ".####"});
    OutlinePath* outline = list.get();
    ASSERT_EQ(outline->nPoints, 12);
    ASSERT_TRUE(computeSums(outline));
    // Points 2 … 6 run along the top edge from (1,1) to (5,1); the origin is (1,3).
    OutlineDPoint centre;
    OutlineDPoint direction;
    fitLine(outline, 2, 6, centre, direction);
    // The centre is relative to the origin point of the outline: the mean of the five points is
    // (3,1), and (3,1) - (1,3) = (2,-2).
    EXPECT_DOUBLE_EQ(centre.x, 2.0);
    EXPECT_DOUBLE_EQ(centre.y, -2.0);
    // A line has no preferred direction, so either sign of x is accepted.
    EXPECT_DOUBLE_EQ(std::fabs(direction.x), 1.0);
    EXPECT_DOUBLE_EQ(direction.y, 0.0);
    // Indices outside 0 … n − 1 are taken cyclically: points 11, 0, 1 are (2,3), (1,3), (1,2).
    OutlineDPoint wrappedCentre;
    OutlineDPoint wrappedDirection;
    fitLine(outline, 11, 13, centre, direction);
    fitLine(outline, -1, 1, wrappedCentre, wrappedDirection);
    // The mean of the three points is (4/3, 8/3), which less the origin (1,3) gives (1/3, -1/3).
    // The wrapped call names the same points, so its results are compared exactly.
    EXPECT_DOUBLE_EQ(centre.x, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(centre.y, -1.0 / 3.0);
    EXPECT_EQ(wrappedCentre.x, centre.x);
    EXPECT_EQ(wrappedCentre.y, centre.y);
    EXPECT_EQ(wrappedDirection.x, direction.x);
    EXPECT_EQ(wrappedDirection.y, direction.y);
}

// The matrix is the product of v with itself, so the form yields the square of v · (x, y, 1). For
// (7,5) that is (-5 + 2)² = 9, and for a point on the line it is 0.
TEST(QuadFormTest, GivesTheSquaredDistanceFromALine)
{
    // The line y = 2: v = (0, -1, 2).
    QuadForm q = {{0, 0, 0}, {0, 1, -2}, {0, -2, 4}};
    EXPECT_DOUBLE_EQ(quadForm(q, {7, 5}), 9.0);
    EXPECT_DOUBLE_EQ(quadForm(q, {-3, 2}), 0.0);
}

TEST(BezierTangentTest, FindsWhereTheCurveRunsParallel)
{
    double tau = bezierTangent({0, 0}, {0, 3}, {1, 1}, {2, 0}, {0, 5}, {1, 5});
    ASSERT_GE(tau, 0.0);
    ASSERT_LE(tau, 1.0);
    double s = 1 - tau;
    // This is the curve's y derivative without its factor of 3, from the control heights 0, 3, 1,
    // 0. It reduces to 6t² - 10t + 3, whose root within 0 … 1 is about 0.392. Only the direction
    // of the horizontal line matters, not its height of 5.
    double dy = s * s * 3 + 2 * s * tau * (1 - 3) + tau * tau * (0 - 1);
    EXPECT_NEAR(dy, 0.0, 1e-12);
}

// The value -1 lies outside the parameter range and so can stand for no result. For the arch the
// derivative is s² - t² = 1 - 2t, where the squared terms cancel, and callers get -1 although t =
// 0.5 would solve it.
TEST(BezierTangentTest, NoQuadraticTermGivesMinusOneEvenWithALinearRoot)
{
    // The symmetric arch is horizontal at 0.5, but its quadratic coefficient is 0.
    EXPECT_EQ(bezierTangent({0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {1, 0}), -1.0);
    // A straight curve along the line itself.
    EXPECT_EQ(bezierTangent({0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}, {1, 0}), -1.0);
    // Never parallel to the vertical within 0 … 1.
    EXPECT_EQ(bezierTangent({0, 0}, {1, 1}, {2, 1}, {3, 0}, {0, 0}, {0, 1}), -1.0);
}

// Index 3 is valid for the disc's eight segments, so the refusal comes from the two ends being
// equal.
TEST(MergePenaltyTest, SameEndFailsAtOnce)
{
    OutlineList list = traceDrawing(discRows());
    CurveMerge merge;
    EXPECT_FALSE(mergePenalty(list.get(), 3, 3, 0.2, merge));
}

// All four vertices of the 9 by 9 block are corners, so a stretch of two segments meets one
// wherever it starts. The modulo wraps the ends for i = 2 and 3 to 0 and 1.
TEST(MergePenaltyTest, CornerInTheStretchPreventsTheMerge)
{
    OutlineList list = traceDrawing(blockRows(9));
    CurveMerge merge;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(mergePenalty(list.get(), i, (i + 2) % 4, 0.2, merge)) << i;
    }
}

TEST(CurveStagesTest, AllocationFailuresReportFailure)
{
    OutlineList list = decomposeDrawing(discRows());
    OutlinePath* outline = list.get();
    // The && chain keeps the stages in order and stops at the first that fails, since the vertices
    // can be adjusted only once the polygon is known.
    ASSERT_TRUE(computeSums(outline) && computeLongest(outline) && bestPolygon(outline));
    setTracerAllocationFailure(0);
    EXPECT_FALSE(adjustVertices(outline));
    setTracerAllocationFailure(-1);
    // The segment array is released and cleared before the retry, so that the second
    // adjustVertices starts as the first did.
    tracerFree(outline->pSegments);
    outline->pSegments = nullptr;
    ASSERT_TRUE(adjustVertices(outline));
    smoothOutline(outline, 1.0);
    // A full run makes nine allocations. Limits 0 to 8 each break it at a different one, and 9
    // lets it finish, so every failure path is taken once.
    for (int allowed = 0; allowed <= 9; ++allowed) {
        setTracerAllocationFailure(allowed);
        bool done = optimizeCurve(outline, 0.2);
        setTracerAllocationFailure(-1);
        // These arrays belong to the outline and may be left behind by a failed or a finished
        // round. Clearing the pointers after freeing keeps the next round from leaking them and
        // the list's destructor from freeing them again.
        for (void** array :
             {reinterpret_cast<void**>(&outline->pConvexity), reinterpret_cast<void**>(&outline->pAreaSums),
              reinterpret_cast<void**>(&outline->pOptSegments)}) {
            tracerFree(*array);
            *array = nullptr;
        }
        EXPECT_EQ(done, allowed == 9) << allowed;
    }
}

} // namespace
