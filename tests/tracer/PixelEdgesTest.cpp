// Pixel art outlines: the pixel edges themselves, straight runs merged, shapes and holes each their
// own way round.
#include "TracerFixtures.h"

#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr TraceParams pixelEdges()
{
    TraceParams params = kDefaultTraceParams;
    params.bPixelEdges = true;
    params.nMinArea = 0;
    return params;
}

// The outline's points in order, the start first: every corner and its line end.
std::vector<TracePoint> pointsOf(const TracePath& path)
{
    std::vector<TracePoint> points;
    for (const TraceCurve& curve : path.curves) {
        EXPECT_NE(curve.nType, 3) << "a curve in pixel art";
        points.push_back(curve.pt1);
        if (curve.nType == 2)
            points.push_back(curve.pt2);
    }
    return points;
}

// Twice the signed area of the closed polygon (positive: clockwise with y pointing down).
double twiceArea(const std::vector<TracePoint>& points)
{
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const TracePoint& a = points[i];
        const TracePoint& b = points[(i + 1) % points.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

struct PixelCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> corners; // of each outline, shapes and holes in order
};

class PixelEdges : public testing::TestWithParam<PixelCase> {};

// Every line is horizontal or vertical, lines turn at every corner (runs merged), the outline
// closes, and shapes and holes enclose their pixels with opposite signs.
TEST_P(PixelEdges, AreAxisAlignedMergedAndClosed)
{
    AsciiMask mask = asciiMask(GetParam().rows);
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr, pixelEdges()));
    ASSERT_EQ(paths.size(), GetParam().corners.size());
    for (size_t p = 0; p < paths.size(); ++p) {
        SCOPED_TRACE(p);
        std::vector<TracePoint> points = pointsOf(paths[p]);
        // The last point is the start again.
        ASSERT_GE(points.size(), 5u);
        EXPECT_EQ(points.back().x, points.front().x);
        EXPECT_EQ(points.back().y, points.front().y);
        points.pop_back();
        EXPECT_EQ(static_cast<int>(points.size()), GetParam().corners[p]);
        for (size_t i = 0; i < points.size(); ++i) {
            const TracePoint& a = points[i];
            const TracePoint& b = points[(i + 1) % points.size()];
            const TracePoint& c = points[(i + 2) % points.size()];
            const bool horizontal = a.y == b.y, vertical = a.x == b.x;
            EXPECT_NE(horizontal, vertical) << "line " << i;
            EXPECT_NE(horizontal, b.y == c.y) << "two lines in one run at " << i;
        }
        EXPECT_EQ(twiceArea(points) > 0, p == 0 || GetParam().corners.size() == 1 || p % 2 == 0) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, PixelEdges,
                         testing::Values(PixelCase{"OnePixel", {"...", ".#.", "..."}, {4}},
                                         PixelCase{"Staircase", {"#...", "##..", "###.", "####"}, {10}},
                                         PixelCase{"RingWithAHole", {"#####", "#...#", "#...#", "#####"}, {4, 4}},
                                         PixelCase{"LShape", {"##..", "##..", "####", "####"}, {6}}),
                         [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// No speck is dropped and nothing is smoothed: a lone pixel keeps its square.
TEST(PixelEdgesTest, LonePixelIsItsSquare)
{
    AsciiMask mask = asciiMask({"....", ".#..", "...."});
    std::vector<TracePath> paths;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr, pixelEdges()));
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<TracePoint> points = pointsOf(paths[0]);
    float minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (const TracePoint& point : points) {
        minX = std::min(minX, point.x), maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y), maxY = std::max(maxY, point.y);
    }
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 2);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxY, 2);
}

} // namespace
