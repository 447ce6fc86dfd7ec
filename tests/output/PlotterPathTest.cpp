// The machine formats' stages: a trace flattened into millimetre lines per pen, and the travel order
// that shortens the moves between them without changing what is drawn.
#include "OutputFixtures.h"
#include "PlotterPaths.h"
#include "TravelOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

// Checks two stages that run one after the other: plotterLayers turns trace results into lines of
// millimetre points grouped by pen, and orderForShortTravel then rearranges those lines in place.
// Small builders make the traces, and the expected values are worked out here from the pixel
// coordinates. Millimetre y grows upwards, so a pixel y becomes the page height minus y. With
// default settings a pixel is 1/72 inch, the factor below, so 72 pixels give 25.4 mm. Tests that
// compare before and after copy the layers first, because ordering overwrites them.
constexpr double kMmPerPixel = 25.4 / 72.0;

TraceResult strokes(std::vector<TracePath> paths)
{
    // Open paths are what lets the ordering turn a stroke round; a closed one has to keep its
    // direction.
    for (TracePath& path : paths)
        path.bClosed = false;
    TraceResult result = layer(0, 0, 0, std::move(paths));
    result.bStroked = true;
    return result;
}

TracePath straight(float x1, float y1, float x2, float y2)
{
    // The corner's first point repeats the start, so its first line has no length and one line is
    // left: plotterLayers gives two points for it, not three.
    return outline({moveTo(x1, y1), corner(x1, y1, x2, y2)});
}

// The distance from p to the cubic curve: the nearest of many samples, refined between its neighbours.
double distanceToCurve(const PlotPoint& p, const PlotPoint (&c)[4])
{
    const auto at = [&](double t) {
        const double s = 1 - t;
        const double x = s * s * s * c[0].x + 3 * s * s * t * c[1].x + 3 * s * t * t * c[2].x + t * t * t * c[3].x;
        const double y = s * s * s * c[0].y + 3 * s * s * t * c[1].y + 3 * s * t * t * c[2].y + t * t * t * c[3].y;
        return std::hypot(p.x - x, p.y - y);
    };
    // The coarse pass finds the right stretch of the curve, since an S-shaped curve can have more
    // than one local minimum and a narrowing search alone could settle in the wrong one.
    constexpr int kSamples = 4000;
    int best = 0;
    for (int i = 1; i <= kSamples; ++i)
        if (at(i / double(kSamples)) < at(best / double(kSamples)))
            best = i;
    // The bracket is one sample to each side of the best, clamped so that t stays within 0 to 1
    // when the nearest sample is an end of the curve.
    double low = std::max(0, best - 1) / double(kSamples);
    double high = std::min(kSamples, best + 1) / double(kSamples);
    // Each step drops the third of the bracket beyond the worse probe. Sixty steps shrink the
    // width of 2/4000 by (2/3)^60, to about 1e-14, far below the tolerances tested.
    for (int step = 0; step < 60; ++step) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (at(a) < at(b))
            high = b;
        else
            low = a;
    }
    return at((low + high) / 2);
}

TEST(PlotterLayers, CornersBecomeMillimetresWithYUpAndOutlinesClose)
{
    // The page is 72 pixels high, so the top edge at y = 0 lands at 25.4 mm and the bottom edge at
    // y = 36 lands at (72 - 36) * 25.4 / 72 = 12.7 mm.
    const std::vector<PlotLayer> layers = plotterLayers({layer(0, 0, 0, {rectangle(0, 0, 72, 36, true)})}, 72, {});
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].lines.size(), 1u);
    const PlotLine& line = layers[0].lines[0];
    EXPECT_TRUE(line.closed);
    // Four corners give five points: a closed line repeats its first point at the end as well as
    // setting the closed flag.
    const std::vector<std::pair<double, double>> expected
        = {{0, 25.4}, {25.4, 25.4}, {25.4, 12.7}, {0, 12.7}, {0, 25.4}};
    ASSERT_EQ(line.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line.points[i].x, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(line.points[i].y, expected[i].second, 1e-9) << i;
    }
}

TEST(PlotterLayers, PointsPerPixelSetsTheSize)
{
    OutputSettings settings;
    settings.pointsPerPixel = 72.0 / 25.4; // a pixel of 1 mm
    // With 1 mm to the pixel the x values pass through as 10 and 30, and y = 0 on a page 50 high
    // becomes 50 mm.
    const std::vector<PlotLayer> layers = plotterLayers({strokes({straight(10, 0, 30, 0)})}, 50, settings);
    ASSERT_EQ(layers.size(), 1u);
    const PlotLine& line = layers[0].lines[0];
    EXPECT_FALSE(line.closed);
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_NEAR(line.points[0].x, 10, 1e-9);
    EXPECT_NEAR(line.points[1].x, 30, 1e-9);
    EXPECT_NEAR(line.points[1].y, 50, 1e-9);
}

// Every step of a flattened curve ends on the curve, and no step strays from it by more than the
// tolerance, large curve or small.
TEST(PlotterLayers, CurvesAreFlattenedWithinTheTolerance)
{
    struct Row {
        const char* name;
        float size;
    };
    for (const Row row : {Row{"small", 3}, Row{"page-sized", 2000}}) {
        SCOPED_TRACE(row.name);
        const float s = row.size;
        const TracePath path = outline({moveTo(0, 0), curveTo(s, 0, 0, s, s, s)});
        const std::vector<PlotLayer> layers = plotterLayers({strokes({path})}, static_cast<int32_t>(s), {});
        const std::vector<PlotPoint>& points = layers.at(0).lines.at(0).points;
        const double k = kMmPerPixel;
        // The same four control points after scaling and turning y: (s, 0) becomes (s * k, s * k)
        // and (0, s) becomes (0, 0), because the page is s pixels high.
        const PlotPoint controls[4] = {{0, s * k}, {s * k, s * k}, {0, 0}, {s * k, 0}};
        // The number of steps has to grow with the drawn size: the large curve spans about 705 mm
        // and needs many points, while the small one, about 1 mm, may do with its two ends.
        EXPECT_GE(points.size(), row.size > 100 ? 40u : 2u);
        for (const PlotPoint& p : points)
            EXPECT_LT(distanceToCurve(p, controls), 1e-3);
        // The points themselves lie on the curve, so the error shows between them; the middle of
        // each step is measured as the place where a chord strays.
        for (size_t i = 1; i < points.size(); ++i) {
            const PlotPoint middle{(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2};
            EXPECT_LE(distanceToCurve(middle, controls), kFlatteningToleranceMm) << i;
        }
    }
}

TEST(PlotterLayers, OneColourPaintedInARowIsOnePen)
{
    struct Row {
        const char* name;
        std::vector<TraceResult> results;
        std::vector<std::pair<int32_t, size_t>> pensAndLines; // in painting order
    };
    const TracePath dot = rectangle(1, 1, 3, 3, true);
    // Pens are numbered from 1 by the first appearance of their colour, while layers come out last
    // result first. Only neighbours of one colour join: red, black, red stays three layers on pens
    // 1, 2, 1, as joining them would change what covers what. In the last row the empty red layer
    // is dropped but still uses up number 1, so black has pen 2.
    const Row rows[] = {
        {"three colours: pens in list order, painted last first",
         {layer(255, 0, 0, {dot}), layer(0, 255, 0, {dot}), layer(0, 0, 255, {dot, dot})},
         {{3, 2}, {2, 1}, {1, 1}}},
        {"width layers of one colour join", {strokes({dot}), strokes({dot, dot}), strokes({dot})}, {{1, 4}}},
        {"a colour again after another keeps its pen",
         {layer(255, 0, 0, {dot}), layer(0, 0, 0, {dot}), layer(255, 0, 0, {dot})},
         {{1, 1}, {2, 1}, {1, 1}}},
        {"empty layers and outlines without segments are left out",
         {layer(255, 0, 0, {}), layer(0, 0, 0, {outline({}), dot})},
         {{2, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<PlotLayer> layers = plotterLayers(row.results, 10, {});
        std::vector<std::pair<int32_t, size_t>> got;
        for (const PlotLayer& layer : layers)
            got.emplace_back(layer.pen, layer.lines.size());
        EXPECT_EQ(got, row.pensAndLines);
    }
}

// The drawn segments as a set: each one from its lower end to its higher, so a line drawn the other
// way has the same.
using Segment = std::tuple<double, double, double, double>;
std::multiset<Segment> drawnSegments(const std::vector<PlotLayer>& layers)
{
    // A multiset keeps repeats, so a segment drawn twice or dropped once makes the comparison
    // fail.
    std::multiset<Segment> segments;
    for (const PlotLayer& layer : layers)
        for (const PlotLine& line : layer.lines)
            for (size_t i = 1; i < line.points.size(); ++i) {
                Segment a{line.points[i - 1].x, line.points[i - 1].y, line.points[i].x, line.points[i].y};
                Segment b{line.points[i].x, line.points[i].y, line.points[i - 1].x, line.points[i - 1].y};
                segments.insert(std::min(a, b));
            }
    return segments;
}

// Strokes traced top to bottom that the plotter would otherwise cross the page for: each row's
// strokes alternate between the left and right edges, some drawn right to left.
std::vector<TraceResult> zigzagPage()
{
    std::vector<TracePath> paths;
    // Rows start at y = 10 to 230 and reach 235 at most, inside the page height of 260 that the
    // tests pass. They give 36 strokes on one pen.
    for (int row = 0; row < 12; ++row) {
        const float y = 10.0f + row * 20.0f;
        paths.push_back(straight(10, y, 60, y + 5));
        paths.push_back(straight(440, y, 390, y + 5));
        paths.push_back(straight(200, y + 5, 150, y));
    }
    TraceResult result = strokes(paths);
    // The red outlines are listed last and so become the first plotted layer, which is where the
    // closed line test looks for them.
    return {result, layer(255, 0, 0, {rectangle(100, 100, 120, 120, true), rectangle(300, 10, 320, 30, false)})};
}

TEST(TravelOrder, KeepsWhatIsDrawnAndShortensTheTravel)
{
    const std::vector<PlotLayer> traced = plotterLayers(zigzagPage(), 260, {});
    std::vector<PlotLayer> ordered = traced;
    orderForShortTravel(ordered);
    ASSERT_EQ(ordered.size(), traced.size());
    // Lines may move only within their layer: pens and line counts must match position by
    // position, or one colour would be drawn over another in a new order.
    for (size_t i = 0; i < traced.size(); ++i) {
        EXPECT_EQ(ordered[i].pen, traced[i].pen);
        EXPECT_EQ(ordered[i].lines.size(), traced[i].lines.size());
    }
    // Exact comparison of doubles works because ordering moves and reverses points without
    // computing them again.
    EXPECT_EQ(drawnSegments(ordered), drawnSegments(traced));
    EXPECT_LE(penUpTravel(ordered), penUpTravel(traced) / 2)
        << penUpTravel(ordered) << " mm against " << penUpTravel(traced) << " mm";
}

// A closed outline keeps its first point and its direction: starting elsewhere would move the seam.
TEST(TravelOrder, ClosedLinesKeepTheirStartAndDirection)
{
    std::vector<PlotLayer> layers = plotterLayers(zigzagPage(), 260, {});
    const PlotLayer outlines = layers.at(0);
    orderForShortTravel(layers);
    for (const PlotLine& line : layers.at(0).lines) {
        ASSERT_TRUE(line.closed);
        // The points must match an original in sequence, so a line begun at another corner or run
        // backwards finds no match, while a changed place among the lines is allowed.
        const bool kept = std::any_of(outlines.lines.begin(), outlines.lines.end(), [&](const PlotLine& original) {
            return std::equal(original.points.begin(), original.points.end(), line.points.begin(), line.points.end(),
                              [](const PlotPoint& a, const PlotPoint& b) { return a.x == b.x && a.y == b.y; });
        });
        EXPECT_TRUE(kept);
    }
}

TEST(TravelOrder, EntersAnOpenLineAtItsNearerEndAndFollowsOnFromTheLastLayer)
{
    // One stroke far from the start, drawn towards it: the pen goes to its near end and draws it back.
    std::vector<PlotLayer> layers = plotterLayers({strokes({straight(100, 10, 10, 10)})}, 10, {});
    orderForShortTravel(layers);
    // The pen starts at the origin, so the end at x = 10 is nearer than the one at x = 100 and the
    // line is reversed. The travel is then 10 pixels, about 3.53 mm, which also shows that no way
    // back to the origin is counted.
    EXPECT_NEAR(layers[0].lines[0].points.front().x, 10 * kMmPerPixel, 1e-9);
    EXPECT_NEAR(penUpTravel(layers), 10 * kMmPerPixel, 1e-9);

    std::vector<PlotLayer> two = plotterLayers({strokes({straight(0, 0, 5, 0), straight(50, 0, 45, 0)})}, 0, {});
    // The second argument is where the pen already stands. From x = 50 the second stroke comes
    // first, entered at its 50 end; from the origin the stroke at 0 would be nearer.
    orderForShortTravel(two, PlotPoint{50 * kMmPerPixel, 0});
    EXPECT_NEAR(two[0].lines[0].points.front().x, 50 * kMmPerPixel, 1e-9);
}

TEST(TravelOrder, SameInputSameOrder)
{
    std::vector<PlotLayer> first = plotterLayers(zigzagPage(), 260, {});
    // The second run starts from a copy of the same doubles, so a difference could come only from
    // the ordering itself, such as ties settled differently.
    std::vector<PlotLayer> second = first;
    orderForShortTravel(first);
    orderForShortTravel(second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = 0; j < first[i].lines.size(); ++j)
            EXPECT_EQ(first[i].lines[j].points.front().x, second[i].lines[j].points.front().x);
}

} // namespace
