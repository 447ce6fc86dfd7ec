// The optimal polygon: vertex indices of the worked shapes and the edge penalty.
#include "TracerFixtures.h"

#include "tracer/optimalPolygon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the polygon chosen for each outline, together with the prefix sums and edge penalties it
// is built on. Drawings are decomposed into outlines, and each outline then goes through
// computeSums, computeLongest and bestPolygon in that order. The results are compared with shapes
// worked by hand and, on random drawings, with a slower search written out here. The outlines
// belong to the list, so a test has to keep the list for as long as it uses a pointer into it.
OutlineList polygonOf(const std::vector<std::string>& rows)
{
    OutlineList list = decomposeDrawing(rows);
    for (OutlinePath* outline : outlinesOf(list)) {
        // The && stops at the first step that fails, so no later step runs on missing results.
        EXPECT_TRUE(computeSums(outline) && computeLongest(outline) && bestPolygon(outline));
    }
    return list;
}

struct PolygonCase {
    const char* name;
    std::vector<std::string> rows;
    // Points on the whole outline, not vertices of the polygon.
    int points;
    std::vector<int32_t> polygon;
    // Where the vertices lie; may be left empty, as for the bar, and then only the indices are
    // compared.
    std::vector<OutlinePoint> corners;
};

class BestPolygonTest : public testing::TestWithParam<PolygonCase> {};

TEST_P(BestPolygonTest, FewestVerticesStartingAtPointZero)
{
    const PolygonCase& c = GetParam();
    OutlineList list = polygonOf(c.rows);
    ASSERT_NE(list.get(), nullptr);
    const OutlinePath* outline = list.get();
    EXPECT_EQ(outline->nPoints, c.points);
    // Must stop the test on a mismatch: below, the expected indices are used to read the outline's
    // own points.
    ASSERT_EQ(std::vector<int32_t>(outline->pPolygon, outline->pPolygon + outline->nVertices), c.polygon);
    for (size_t k = 0; k < c.corners.size(); ++k) {
        const OutlinePoint& p = outline->pPoints[c.polygon[k]];
        EXPECT_EQ(p.x, c.corners[k].x) << k;
        EXPECT_EQ(p.y, c.corners[k].y) << k;
    }
}

// The block's vertices are its four corners. The line needs only three: from (2,2) to (7,1) and on
// to (12,2), each edge straying less than a pixel from the outline, and then back along the
// bottom.
INSTANTIATE_TEST_SUITE_P(Shapes, BestPolygonTest,
                         testing::Values(PolygonCase{"Block4x4",
                                                     {"......", ".####.", ".####.", ".####.", ".####.", "......"},
                                                     16,
                                                     {0, 4, 8, 12},
                                                     {{1, 5}, {1, 1}, {5, 1}, {5, 5}}},
                                         PolygonCase{"Line10x1",
                                                     {"............", "..##########", "............"},
                                                     22,
                                                     {0, 6, 12},
                                                     {{2, 2}, {7, 1}, {12, 2}}},
                                         PolygonCase{"Bar1x3", {"...", ".#.", ".#.", ".#."}, 8, {0, 3, 6}, {}}),
                         [](const testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.name); });

// The optimal polygon as the plain scan finds it: for every j, each point from j − 1 down to the first
// whose edge to j is not admissible, the fewest edges first and the smallest penalty among those,
// the first one met winning a tie.
std::vector<int32_t> polygonByPlainScan(const OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    std::vector<int32_t> clip(n), len(n + 1), prev(n + 1);
    std::vector<double> pen(n + 1);
    // In C++ the remainder of a negative number is not positive, so n is added: with n = 16, -1
    // becomes 15.
    const auto mod = [n](int64_t a) { return static_cast<int32_t>(((a % n) + n) % n); };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = mod(outline->pLongest[mod(i - 1)] - 1);
        // The longest edge from i, in steps, is one point short of the reach of the point before
        // it. With n = 16 and a reach of 5 from point 15, e is 4 and point 0 may go to 1 up to 4.
        // If e falls on i itself, one step is still allowed, so clip is at least 1 and every j has
        // a predecessor.
        clip[i] = mod((e == i ? i + 1 : e) - i);
    }
    // Index n is point 0 met again at the end of the round. len[0] and pen[0] are 0 from the
    // vectors' construction.
    for (int32_t j = 1; j <= n; ++j) {
        len[j] = 10000000;
        int32_t lo = j - 1;
        for (int32_t i = j - 1; i >= 0 && j - i <= clip[i]; --i) {
            len[j] = std::min(len[j], len[i] + 1);
            lo = i;
        }
        // -1 marks that no edge has been tried yet. This second pass needs the final len[j], so it
        // cannot be merged with the first; the strict comparison keeps the highest i on a tie.
        pen[j] = -1;
        for (int32_t i = j - 1; i >= lo; --i) {
            if (len[i] + 1 == len[j]) {
                const double t = segmentPenalty(outline, i, j) + pen[i];
                if (pen[j] < 0 || t < pen[j]) {
                    prev[j] = i;
                    pen[j] = t;
                }
            }
        }
    }
    std::vector<int32_t> polygon;
    // Walks back from n, putting each predecessor in front. For the 4 by 4 block that is 12, 8, 4,
    // 0, giving {0, 4, 8, 12}; n itself is left out, being point 0.
    for (int32_t j = n; j > 0; j = prev[j])
        polygon.insert(polygon.begin(), prev[j]);
    return polygon;
}

// Random blobs, thin lines and holes: every outline's polygon is the one the plain scan finds.
TEST(BestPolygonTest, EqualsThePlainScanOnRandomDrawings)
{
    // The standard fixes this generator's output, so a fixed seed gives the same drawings on every
    // run, and a reported drawing number can be found again.
    std::mt19937 random(2024);
    size_t outlines = 0;
    for (int drawing = 0; drawing < 200; ++drawing) {
        // Widths from 8 to 67 lie on both sides of a 64-pixel word.
        const int width = 8 + static_cast<int>(random() % 60);
        const int height = 8 + static_cast<int>(random() % 40);
        std::vector<std::string> rows(height, std::string(width, '.'));
        const int shapes = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < shapes; ++k) {
            const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
            const int w = 1 + static_cast<int>(random() % 20), h = 1 + static_cast<int>(random() % 12);
            const bool ellipse = random() % 2 == 0;
            for (int y = y0; y < std::min(height, y0 + h); ++y)
                for (int x = x0; x < std::min(width, x0 + w); ++x) {
                    // Offsets from the middle in units of half the size, so the ellipse is where
                    // the squares add up to at most 1.
                    const double dx = (x - x0 - w / 2.0) / (w / 2.0), dy = (y - y0 - h / 2.0) / (h / 2.0);
                    if (!ellipse || dx * dx + dy * dy <= 1.0)
                        rows[y][x] = random() % 23 == 0 ? '.' : '#';
                }
        }
        OutlineList list = decomposeDrawing(rows);
        for (OutlinePath* outline : outlinesOf(list)) {
            ASSERT_TRUE(computeSums(outline) && computeLongest(outline) && bestPolygon(outline));
            EXPECT_EQ(std::vector<int32_t>(outline->pPolygon, outline->pPolygon + outline->nVertices),
                      polygonByPlainScan(outline))
                << "drawing " << drawing << ", outline of " << outline->nPoints << " points";
            ++outlines;
        }
    }
    // Guards against the test passing because hardly any outlines were compared.
    EXPECT_GT(outlines, 500u);
}

TEST(ComputeSumsTest, PrefixSumsAreRelativeToTheFirstPoint)
{
    // Three pixels are the smallest area that is kept. The outline starts at their lower left
    // corner, (1,3), which becomes the origin.
    OutlineList list = decomposeDrawing({"...", ".##", ".#."});
    OutlinePath* outline = list.get();
    ASSERT_TRUE(computeSums(outline));
    EXPECT_EQ(outline->nOriginX, 1);
    EXPECT_EQ(outline->nOriginY, 3);
    int64_t sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int32_t k = 0; k < outline->nPoints; ++k) {
        // Compared before point k is added: entry k sums the points before k, so entry 0 is 0 and
        // there is one entry more than there are points.
        EXPECT_EQ(outline->pSumX[k], sx);
        EXPECT_EQ(outline->pSumXY[k], sxy);
        int64_t x = outline->pPoints[k].x - 1;
        int64_t y = outline->pPoints[k].y - 3;
        sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    }
    EXPECT_EQ(outline->pSumX[outline->nPoints], sx);
    EXPECT_EQ(outline->pSumY[outline->nPoints], sy);
    EXPECT_EQ(outline->pSumXX[outline->nPoints], sxx);
    EXPECT_EQ(outline->pSumXY[outline->nPoints], sxy);
    EXPECT_EQ(outline->pSumYY[outline->nPoints], syy);
}

TEST(SegmentPenaltyTest, StraightStretchCostsNothingAndCornersCost)
{
    OutlineList list = polygonOf({".####.", ".####.", ".####.", ".####."});
    const OutlinePath* outline = list.get();
    // Points 0 to 4 all lie on x = 1, the block's left side, so none is away from the edge.
    EXPECT_DOUBLE_EQ(segmentPenalty(outline, 0, 4), 0.0);
    // Index 16 equals the number of points and stands for point 0, closing the bottom side.
    EXPECT_DOUBLE_EQ(segmentPenalty(outline, 12, 16), 0.0);
    // Points (0,4) … (0,0), (1,0) against the edge from (0,4) to (1,0), relative to the first point.
    double penalty = segmentPenalty(outline, 0, 5);
    EXPECT_GT(penalty, 0.0);
    // The edge 14 → 16 wraps round to point 0 and equals the edge 14 → 0 of the closed outline.
    EXPECT_DOUBLE_EQ(segmentPenalty(outline, 14, 16), 0.0);
}

TEST(SegmentPenaltyTest, MatchesTheRootMeanSquareDistanceTimesTheLength)
{
    OutlineList list = polygonOf({".####.", ".####.", ".####.", ".####."});
    const OutlinePath* outline = list.get();
    const OutlinePoint a = outline->pPoints[0];
    const OutlinePoint b = outline->pPoints[5];
    const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
    double sum = 0;
    for (int k = 0; k <= 5; ++k) {
        const OutlinePoint p = outline->pPoints[k];
        // The cross product over the length is the signed distance from the line; squaring drops
        // the sign.
        double d = ((b.x - a.x) * double(p.y - a.y) - (b.y - a.y) * double(p.x - a.x)) / length;
        sum += d * d;
    }
    // Six points count, both ends included. From (1,4) to (2,0) the cross products are 0, -1, -2,
    // -3, -4 and 0, whose squares add up to 30; the length of √17 cancels out, leaving √(30 / 6),
    // about 2.236.
    EXPECT_NEAR(segmentPenalty(outline, 0, 5), std::sqrt(sum / 6) * length, 1e-9);
}

} // namespace
