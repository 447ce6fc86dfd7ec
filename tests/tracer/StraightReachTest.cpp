// The straight reach of every point: the walk that resumes over repeating staircases gives the same
// reaches as the full walk from every point, on drawn staircases, checkerboards and random drawings,
// with the outline started at every point.
#include "TracerFixtures.h"

#include "tracer/TracerAllocation.h"
#include "tracer/optimalPolygon.h"
#include "tracer/straightReach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct IntPoint {
    int64_t x;
    int64_t y;
};

IntPoint pointAt(const OutlinePath* outline, int64_t k)
{
    return {outline->pPoints[k].x, outline->pPoints[k].y};
}

int64_t cross(IntPoint u, IntPoint v)
{
    return u.x * v.y - u.y * v.x;
}

IntPoint difference(IntPoint a, IntPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

IntPoint stepSign(IntPoint a, IntPoint b)
{
    return {tracerSign(a.x - b.x), tracerSign(a.y - b.y)};
}

int directionCode(IntPoint step)
{
    return static_cast<int>((3 + 3 * step.x + step.y) / 2);
}

void tightenConstraints(IntPoint cur, IntPoint& c0, IntPoint& c1)
{
    IntPoint off;
    off.x = cur.x + ((cur.y >= 0 && (cur.y > 0 || cur.x < 0)) ? 1 : -1);
    off.y = cur.y + ((cur.x <= 0 && (cur.x < 0 || cur.y < 0)) ? 1 : -1);
    if (cross(c0, off) >= 0) {
        c0 = off;
    }
    off.x = cur.x + ((cur.y <= 0 && (cur.y < 0 || cur.x < 0)) ? 1 : -1);
    off.y = cur.y + ((cur.x >= 0 && (cur.x > 0 || cur.y < 0)) ? 1 : -1);
    if (cross(c1, off) <= 0) {
        c1 = off;
    }
}

// The reference: the full walk from point i to the end of its straight reach, as the tracer did it
// before walks resumed over repeating staircases.
int32_t pivotByFullWalk(const OutlinePath* outline, const std::vector<int32_t>& nextCorner, int32_t i)
{
    const int64_t n = outline->nPoints;
    int counts[4] = {0, 0, 0, 0};
    counts[directionCode(difference(pointAt(outline, (i + 1) % n), pointAt(outline, i)))]++;
    IntPoint c0{0, 0};
    IntPoint c1{0, 0};
    int64_t k = nextCorner[i];
    int64_t k1 = i;
    while (true) {
        counts[directionCode(stepSign(pointAt(outline, k), pointAt(outline, k1)))]++;
        if (counts[0] != 0 && counts[1] != 0 && counts[2] != 0 && counts[3] != 0) {
            return static_cast<int32_t>(k1);
        }
        IntPoint cur = difference(pointAt(outline, k), pointAt(outline, i));
        if (cross(c0, cur) < 0 || cross(c1, cur) > 0) {
            break;
        }
        if (!(std::abs(cur.x) <= 1 && std::abs(cur.y) <= 1)) {
            tightenConstraints(cur, c0, c1);
        }
        k1 = k;
        k = nextCorner[k1];
        if (!tracerCyclic(k, i, k1)) {
            break;
        }
    }
    IntPoint dk = stepSign(pointAt(outline, k), pointAt(outline, k1));
    IntPoint cur = difference(pointAt(outline, k1), pointAt(outline, i));
    int64_t a0 = cross(c0, cur);
    int64_t b0 = cross(c0, dk);
    int64_t a1 = cross(c1, cur);
    int64_t b1 = cross(c1, dk);
    int64_t j = 10000000;
    if (b0 < 0) {
        j = tracerFloorDiv(a0, -b0);
    }
    if (b1 > 0) {
        int64_t j1 = tracerFloorDiv(-a1, b1);
        j = j1 < j ? j1 : j;
    }
    return static_cast<int32_t>(tracerMod(k1 + j, n));
}

std::vector<int32_t> pivotsByFullWalk(const OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    std::vector<int32_t> nextCorner(n), pivot(n);
    int32_t k = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        if (outline->pPoints[i].x != outline->pPoints[k].x && outline->pPoints[i].y != outline->pPoints[k].y) {
            k = i + 1;
        }
        nextCorner[i] = k;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        pivot[i] = pivotByFullWalk(outline, nextCorner, i);
    }
    return pivot;
}

// A copy of the outline's points starting at point shift, as a fresh record.
OutlineList rotatedCopy(const OutlinePath* outline, int32_t shift)
{
    OutlineList copy(newOutlinePath());
    copy->nPoints = outline->nPoints;
    copy->pPoints = tracerNewArray<OutlinePoint>(static_cast<size_t>(outline->nPoints));
    std::rotate_copy(outline->pPoints, outline->pPoints + shift, outline->pPoints + outline->nPoints, copy->pPoints);
    return copy;
}

// Compares the reaches and the longest edges with the full walk's on the outline started at point shift.
void expectFullWalkReaches(const OutlinePath* outline, int32_t shift, const std::string& where)
{
    OutlineList copy = rotatedCopy(outline, shift);
    const int32_t n = copy->nPoints;
    const std::vector<int32_t> expected = pivotsByFullWalk(copy.get());
    std::vector<int32_t> pivot(n);
    ASSERT_TRUE(findStraightReaches(copy.get(), pivot.data()));
    ASSERT_EQ(pivot, expected) << where << ", " << n << " points from point " << shift;
    // The longest edges are the smallest reach from each point on, wrapping round once.
    std::vector<int32_t> longest(n);
    int32_t j = expected[n - 1];
    longest[n - 1] = j;
    for (int32_t i = n - 2; i >= 0; --i) {
        j = tracerCyclic(i + 1, expected[i], j) ? expected[i] : j;
        longest[i] = j;
    }
    for (int32_t i = n - 1; i >= 0 && tracerCyclic(tracerMod(i + 1, n), j, longest[i]); --i) {
        longest[i] = j;
    }
    ASSERT_TRUE(computeLongest(copy.get()));
    EXPECT_EQ(std::vector<int32_t>(copy->pLongest, copy->pLongest + n), longest) << where << " from " << shift;
}

// Every outline of the drawing, started at every point (or at every step-th point).
void expectFullWalkReachesOnDrawing(const std::vector<std::string>& rows, const std::string& where, int step = 1)
{
    OutlineList list = decomposeDrawing(rows);
    ASSERT_NE(list.get(), nullptr) << where;
    for (const OutlinePath* outline : outlinesOf(list)) {
        for (int32_t shift = 0; shift < outline->nPoints; shift += step) {
            expectFullWalkReaches(outline, shift, where);
        }
    }
}

// A width × height picture whose pixel (x, y) is ink where inked(x, y) holds.
std::vector<std::string> drawing(int width, int height, const std::function<bool(int, int)>& inked)
{
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = inked(x, y) ? '#' : '.';
        }
    }
    return rows;
}

// A band `thickness` pixels tall under the line of slope rise / run through the top-left corner.
std::vector<std::string> band(int rise, int run, int thickness, int width)
{
    const int height = width * rise / run + thickness + 3;
    return drawing(width, height, [=](int x, int y) {
        const int top = 1 + (x - 1) * rise / run;
        return y >= top && y < top + thickness;
    });
}

// A closed outline of unit steps ('R', 'L', 'U', 'D'), closed by straight steps back to the start.
OutlineList outlineOfSteps(std::string steps)
{
    int64_t x = 0, y = 0;
    for (char c : steps) {
        x += c == 'R' ? 1 : c == 'L' ? -1 : 0;
        y += c == 'D' ? 1 : c == 'U' ? -1 : 0;
    }
    steps += std::string(static_cast<size_t>(std::max<int64_t>(x, 0)), 'L')
        + std::string(static_cast<size_t>(std::max<int64_t>(-x, 0)), 'R');
    steps += std::string(static_cast<size_t>(std::max<int64_t>(y, 0)), 'U')
        + std::string(static_cast<size_t>(std::max<int64_t>(-y, 0)), 'D');
    OutlineList outline(newOutlinePath());
    outline->nPoints = static_cast<int32_t>(steps.size());
    outline->pPoints = tracerNewArray<OutlinePoint>(steps.size());
    x = 0, y = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        outline->pPoints[k] = {x, y};
        x += steps[k] == 'R' ? 1 : steps[k] == 'L' ? -1 : 0;
        y += steps[k] == 'D' ? 1 : steps[k] == 'U' ? -1 : 0;
    }
    return outline;
}

struct DrawingCase {
    const char* name;
    std::vector<std::string> rows;
};

class StraightReachTest : public testing::TestWithParam<DrawingCase> {};

TEST_P(StraightReachTest, MatchesTheFullWalkFromEveryStartingPoint)
{
    expectFullWalkReachesOnDrawing(GetParam().rows, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Staircases, StraightReachTest,
    testing::Values(DrawingCase{"Diagonal", band(1, 1, 1, 40)}, DrawingCase{"DiagonalBand", band(1, 1, 4, 40)},
                    DrawingCase{"SlopeOneHalf", band(1, 2, 2, 60)}, DrawingCase{"SlopeTwoFifths", band(2, 5, 3, 70)},
                    DrawingCase{"SlopeThree", band(3, 1, 4, 14)}, DrawingCase{"SlopeOneNinth", band(1, 9, 2, 90)},
                    DrawingCase{"Checkerboard", drawing(24, 24, [](int x, int y) { return (x + y) % 2 == 0; })},
                    DrawingCase{"CheckerboardOnEdge", drawing(20, 9, [](int x, int y) { return (x + y) % 2 == 1; })},
                    DrawingCase{"Sawtooth", drawing(50, 8, [](int x, int y) { return y >= 3 + x % 2; })},
                    DrawingCase{"Diamond",
                                drawing(31, 31, [](int x, int y) { return std::abs(x - 15) + std::abs(y - 15) < 13; })},
                    DrawingCase{"StairsThenSteps",
                                drawing(60, 40,
                                        [](int x, int y) {
                                            return y >= (x < 20 ? x : (x < 40 ? 20 + (x - 20) / 2 : 30 + (x - 40) / 3));
                                        })}),
    [](const testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

// Random blobs with holes, checkerboard patches and bands of random slope, each outline started at
// a random point: the reaches are the full walk's.
TEST(StraightReachRandomTest, MatchesTheFullWalkOnRandomDrawings)
{
    std::mt19937 random(33);
    for (int picture = 0; picture < 300; ++picture) {
        const int width = 8 + static_cast<int>(random() % 50);
        const int height = 8 + static_cast<int>(random() % 40);
        std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
        for (int shape = 1 + static_cast<int>(random() % 6); shape > 0; --shape) {
            const int kind = static_cast<int>(random() % 3);
            const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
            const int w = 2 + static_cast<int>(random() % 30), h = 2 + static_cast<int>(random() % 20);
            const int rise = 1 + static_cast<int>(random() % 4), run = 1 + static_cast<int>(random() % 5);
            for (int y = std::max(1, y0); y < std::min(height - 1, y0 + h); ++y) {
                for (int x = std::max(1, x0); x < std::min(width - 1, x0 + w); ++x) {
                    const int top = y0 + (x - x0) * rise / run;
                    const bool ink = kind == 0 ? random() % 9 != 0 : kind == 1 ? (x + y) % 2 == 0 : y >= top;
                    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ink ? '#' : '.';
                }
            }
        }
        OutlineList list = decomposeDrawing(rows);
        for (const OutlinePath* outline : outlinesOf(list)) {
            const int32_t shift = static_cast<int32_t>(random() % static_cast<unsigned>(outline->nPoints));
            expectFullWalkReaches(outline, shift, "drawing " + std::to_string(picture));
        }
    }
}

// A one-pixel checkerboard joins into long staircases: a larger patch, started at every 13th point.
TEST(StraightReachRandomTest, MatchesTheFullWalkOnALargeCheckerboard)
{
    expectFullWalkReachesOnDrawing(drawing(90, 70, [](int x, int y) { return (x + y) % 2 == 0; }), "checkerboard", 13);
}

// Loops of unit steps, each a few short step patterns repeated and a straight stretch, closed by
// straight steps: the reaches are the full walk's, on patterns that no picture gives too (steps that
// turn back, as in DLDLRRUU, where two stretches repeat their steps but not their corners).
TEST(StraightReachRandomTest, MatchesTheFullWalkOnRepeatedStepPatterns)
{
    std::mt19937 random(7);
    const char* directions = "RDLU";
    for (int loop = 0; loop < 20000; ++loop) {
        std::string steps;
        for (int stretch = 1 + static_cast<int>(random() % 6); stretch > 0; --stretch) {
            // Steps in one direction or the next one round: a staircase, or a straight line.
            std::string pattern;
            const unsigned first = random() % 4;
            for (int k = 1 + static_cast<int>(random() % 5); k > 0; --k) {
                pattern += directions[(first + random() % 2) % 4];
            }
            for (int repeat = 1 + static_cast<int>(random() % 12); repeat > 0; --repeat) {
                steps += pattern;
            }
            steps += std::string(random() % 6, directions[random() % 4]);
        }
        OutlineList outline = outlineOfSteps(steps);
        const OutlinePoint* p = outline->pPoints;
        // An outline needs a point off both axis lines through its first point.
        if (std::none_of(p, p + outline->nPoints, [p](const OutlinePoint& q) { return q.x != p->x && q.y != p->y; })) {
            continue;
        }
        std::vector<int32_t> pivot(static_cast<size_t>(outline->nPoints));
        ASSERT_TRUE(findStraightReaches(outline.get(), pivot.data()));
        ASSERT_EQ(pivot, pivotsByFullWalk(outline.get())) << steps;
    }
}

} // namespace
