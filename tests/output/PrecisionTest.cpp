// Coordinates written to a chosen number of digits: the number text, the rounding every writer shares,
// compact SVG path data read back as a reader would, DXF vertices and the grouping of outlines.
#include "CoordinateFormat.h"
#include "OutlineGroups.h"
#include "OutputFixtures.h"
#include "PathDataReader.h"
#include "PathSegments.h"
#include "VectorText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// Checks how coordinates are rounded and written, from a single number up to whole SVG and DXF
// texts. A value is first rounded to an integer count of steps of 10^-digits, and the number text,
// path data, DXF vertices and outline areas are all tested against that rounding. Path data is
// compared with literal text for small outlines, while long random ones are parsed back and
// compared point by point. Tables of rows feed the parameterized tests, each row's name becoming
// part of the test name. Precision 0 is the special case that keeps the plain whole-number output.
struct StepsTextRow {
    const char* name;
    int64_t steps;
    int digits;
    bool leadingZero;
    const char* text;
};

class StepsText : public testing::TestWithParam<StepsTextRow> {};

TEST_P(StepsText, IsTheShortestDecimal)
{
    const StepsTextRow& row = GetParam();
    NumberText text;
    EXPECT_EQ(formatSteps(row.steps, row.digits, row.leadingZero, text), row.text);
}

// The digits say where the point goes: 7 steps at three digits is padded to .007, and 150 at two
// digits loses its last zero to become 1.5. The lowest int64_t is included because its negation
// does not fit the type, so the sign cannot be handled by simply negating the steps.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StepsText,
    testing::Values(
        StepsTextRow{"zero", 0, 2, false, "0"}, StepsTextRow{"half", 5, 1, false, ".5"},
        StepsTextRow{"negative_quarter", -25, 2, false, "-.25"},
        StepsTextRow{"trailing_zero_dropped", 150, 2, false, "1.5"}, StepsTextRow{"whole", 300, 2, false, "3"},
        StepsTextRow{"negative_whole", -1000, 3, false, "-1"}, StepsTextRow{"thousandth", 7, 3, false, ".007"},
        StepsTextRow{"inner_zero_kept", 1205, 3, false, "1.205"}, StepsTextRow{"leading_zero", 5, 1, true, "0.5"},
        StepsTextRow{"negative_leading_zero", -5, 2, true, "-0.05"}, StepsTextRow{"no_digits", -42, 0, false, "-42"},
        StepsTextRow{"lowest", std::numeric_limits<int64_t>::min(), 3, false, "-9223372036854775.808"}),
    [](const testing::TestParamInfo<StepsTextRow>& info) { return std::string(info.param.name); });

struct RoundingRow {
    const char* name;
    // The precision as asked for, which may lie outside 0 to 3: 7 acts as 3 and -1 acts as 0.
    int precision;
    double value;
    int64_t steps;
    // The value as drawn: the steps scaled back, except at precision 0, where the input comes
    // through unrounded, so 2.5 counts 3 steps but is drawn as 2.5.
    double drawn;
};

class Rounding : public testing::TestWithParam<RoundingRow> {};

TEST_P(Rounding, HalvesGoUpAndZeroHasNoSign)
{
    const RoundingRow& row = GetParam();
    const CoordinateFormat format(OutputSettings{row.precision});
    // Halves go towards plus infinity, not away from zero: at two digits 0.125 is 12.5 steps and
    // gives 13, while -0.125 is -12.5 and gives -12.
    EXPECT_EQ(format.steps(row.value), row.steps);
    EXPECT_EQ(format.drawn(row.value), row.drawn);
    // The comparison above takes -0.0 and 0.0 as equal, so the sign bit is compared too; otherwise
    // a minus zero could pass.
    EXPECT_EQ(std::signbit(format.drawn(row.value)), std::signbit(row.drawn));
}

// Halves exact in binary, so that the half case is really met.
INSTANTIATE_TEST_SUITE_P(
    Values, Rounding,
    testing::Values(RoundingRow{"half_up", 2, 0.125, 13, 0.13}, RoundingRow{"negative_half_up", 2, -0.125, -12, -0.12},
                    RoundingRow{"below_half", 1, 0.0625, 1, 0.1}, RoundingRow{"thousandth_half", 3, 0.0625, 63, 0.063},
                    RoundingRow{"negative_to_zero", 2, -0.004, 0, 0.0}, RoundingRow{"negative_zero", 1, -0.0, 0, 0.0},
                    RoundingRow{"no_digits_draws_as_is", 0, 2.5, 3, 2.5},
                    RoundingRow{"no_digits_keeps_negative_zero", 0, -0.0, 0, -0.0},
                    RoundingRow{"above_range_is_three", 7, 0.0625, 63, 0.063},
                    RoundingRow{"below_range_is_none", -1, 2.5, 3, 2.5}),
    [](const testing::TestParamInfo<RoundingRow>& info) { return std::string(info.param.name); });

TEST(PathWalk, SkipsUnknownRecordsAndChainsThePen)
{
    // Unknown records stand both first and between known ones, so skipping is tested when the walk
    // is made and when it moves on.
    const TracePath path
        = outline({unknownSegment(0), moveTo(1, 2), corner(3, 2, 3, 4), unknownSegment(9), curveTo(4, 5, 5, 6, 1, 2)});
    std::vector<SegmentKind> kinds;
    std::vector<float> fromX;
    std::vector<float> endX;
    for (PathWalk walk(path); !walk.isDone(); walk.next()) {
        kinds.push_back(walk.segment().kind);
        fromX.push_back(walk.segment().from.x);
        endX.push_back(walk.segment().end().x);
    }
    EXPECT_EQ(kinds, (std::vector<SegmentKind>{SegmentKind::Start, SegmentKind::Corner, SegmentKind::Curve}));
    // The pen is at 0 before the first move, and each later segment starts where the last known
    // one ended: the curve starts at 3, the corner's end, although an unknown record lies between
    // them.
    EXPECT_EQ(fromX, (std::vector<float>{0, 1, 3}));
    EXPECT_EQ(endX, (std::vector<float>{1, 3, 1}));
    // With nothing but unknown records the walk is done at once, so segment() must not be called
    // before isDone() has been checked.
    EXPECT_TRUE(PathWalk(outline({unknownSegment(4)})).isDone());
}

std::string onlyPathData(const std::vector<TraceResult>& results, int precision)
{
    // The last path's data is returned, so callers pass a single result; a document without any
    // path gives an empty string.
    const std::vector<std::string> data = pathAttributes(buildSvgText(results, 40, 40, OutputSettings{precision}));
    return data.empty() ? std::string() : data.back();
}

struct CompactRow {
    const char* name;
    int precision;
    TracePath path;
    const char* data;
};

class CompactPathData : public testing::TestWithParam<CompactRow> {};

TEST_P(CompactPathData, IsWrittenInItsShortestForm)
{
    const CompactRow& row = GetParam();
    EXPECT_EQ(onlyPathData({layer(0, 0, 0, {row.path})}, row.precision), row.data);
}

// Steps are differences of rounded points, not rounded differences: 1.25 is written as 1.3, so the
// line to 4.5 is h3.2, whereas 3.25 rounded by itself would be 3.3. A minus sign or a second
// decimal point ends the number before it, as in l.5-.5.5.75, so no space is needed. Lengths are
// judged after rounding too: 3.01 becomes 3.0 at one digit, which makes the last side a plain v-2.
// Precision 0 keeps absolute capital commands with their blank lines.
INSTANTIATE_TEST_SUITE_P(
    Outlines, CompactPathData,
    testing::Values(
        CompactRow{"square_with_axis_lines", 1,
                   outline({moveTo(1.25f, 2.5f), corner(4.5f, 2.5f, 4.5f, 5), corner(1.25f, 5, 1.25f, 2.5f)}),
                   "\nm1.3 2.5h3.2v2.5h-3.2v-2.5z\n"},
        CompactRow{"minus_and_second_point_join", 2,
                   outline({moveTo(1.5f, 1.5f), corner(2, 1, 2.5f, 1.75f), corner(1.5f, 1.5f, 1.5f, 1.5f)}),
                   "\nm1.5 1.5l.5-.5.5.75-1-.25z\n"},
        CompactRow{"repeated_curves_share_a_letter", 1,
                   outline({moveTo(0, 0), curveTo(1, 0, 2, 1, 2, 2), curveTo(2, 3, 1, 4, 0, 4)}),
                   "\nm0 0c1 0 2 1 2 2 0 1-1 2-2 2z\n"},
        CompactRow{"lines_of_no_length_left_out", 1,
                   outline({moveTo(3, 3), corner(3, 3, 5, 3), corner(5, 3, 5, 5), corner(3.01f, 5, 3, 3)}),
                   "\nm3 3h2v2h-2v-2z\n"},
        CompactRow{"unknown_records_skipped", 2, outline({moveTo(1, 1), unknownSegment(6), corner(2, 1, 2, 2)}),
                   "\nm1 1h1v1z\n"},
        CompactRow{"negative_coordinates", 3, outline({moveTo(-0.5f, -1.25f), corner(-0.0004f, -1.25f, 0, 0)}),
                   "\nm-.5-1.25h.5v1.25z\n"},
        CompactRow{"empty_outline_writes_nothing", 2, outline({}), "\n"},
        CompactRow{"whole_numbers_unchanged_without_digits", 0,
                   outline({moveTo(1.25f, 2.5f), corner(4.5f, 2.5f, 4.5f, 5)}), "\nM1 3\n\nL5 3\n\nL5 5\n\nZ\n\n"}),
    [](const testing::TestParamInfo<CompactRow>& info) { return std::string(info.param.name); });

TEST(CompactPathData, EveryOutlineMovesFromTheStartOfTheOneBefore)
{
    const TraceResult shapes = layer(0, 0, 0, {rectangle(10, 10, 20, 20, true), rectangle(12, 30, 14, 32, true)});
    // The second move counts from (10, 10), the first outline's start, to (12, 30), hence m2 20.
    EXPECT_EQ(onlyPathData({shapes}, 1), "\nm10 10h10v10h-10v-10z\nm2 20h2v2h-2v-2z\n");
    // The close returns the pen to the start also when the last segment ends elsewhere.
    const TraceResult open = layer(0, 0, 0, {outline({moveTo(1, 1), corner(3, 1, 3, 3)}), rectangle(5, 5, 6, 6, true)});
    // From the start (1, 1) to (5, 5) is m4 4; counted from the last drawn point (3, 3) it would
    // be m2 2 and the square would land in the wrong place.
    EXPECT_EQ(onlyPathData({open}, 1), "\nm1 1h2v2z\nm4 4h1v1h-1v-1z\n");
}

TEST(CompactPathData, StrokesKeepTheirOpenEndsAndDots)
{
    TracePath line = outline({moveTo(1.5f, 2.25f), corner(1.5f, 2.25f, 7.75f, 2.25f)});
    line.bClosed = false;
    // Both of the dot's lines have no length, yet one must remain as h0, since a move alone draws
    // nothing.
    TracePath dot = outline({moveTo(5, 5), corner(5, 5, 5, 5)});
    dot.bClosed = false;
    TraceResult strokes = layer(0, 0, 0, {line, dot, circle(20, 20, 5, true)});
    strokes.bStroked = true;
    strokes.fLineWidth = 1.25f;
    const std::string text = buildSvgText({strokes}, 40, 40, OutputSettings{2});
    EXPECT_NE(text.find("stroke-width=\"1.25\""), std::string::npos);
    // Open strokes have no z, so each move counts from where the pen really stopped: from (7.75,
    // 2.25) to the dot at (5, 5) is m-2.75 2.75, and from there to the ring's top at (20, 15) is
    // m15 10.
    EXPECT_NE(text.find(" d=\"\nm1.5 2.25h6.25\nm-2.75 2.75h0\nm15 10c3 0 5 2 5 5"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), 'z'), 1) << "only the ring is closed";
}

// Random outlines of many small fractional steps: read back as a reader adds them up, every point
// lies where its own rounding puts it, however long the outline.
std::vector<TraceResult> wanderingOutlines(int seed)
{
    // A fixed seed repeats the same outlines on each run, so a failure can be reproduced.
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::vector<TracePath> paths;
    for (int k = 0; k < 3; ++k) {
        float x = 500.0f + step(random);
        float y = 500.0f + step(random);
        std::vector<TraceCurve> curves = {moveTo(x, y)};
        // Thousands of steps make drift visible: if every step were rounded by itself, the small
        // errors would add up to more than one unit of the last digit.
        for (int i = 0; i < 4000; ++i) {
            const float cx = x + step(random);
            const float cy = y + step(random);
            x += step(random);
            y += step(random);
            if (i % 3 == 0)
                curves.push_back(curveTo(cx, cy, x + step(random), y + step(random), x, y));
            else
                curves.push_back(corner(cx, cy, x, y));
        }
        // Returns to the start by one vertical and one horizontal line, so the outline ends where
        // it began.
        curves.push_back(corner(x, curves[0].pt1.y, curves[0].pt1.x, curves[0].pt1.y));
        paths.push_back(outline(std::move(curves)));
    }
    return {layer(0, 0, 0, std::move(paths))};
}

class RelativeSteps : public testing::TestWithParam<int> {};

TEST_P(RelativeSteps, AddUpToEveryRoundedPointWithoutDrift)
{
    const int digits = GetParam();
    const std::vector<TraceResult> results = wanderingOutlines(digits);
    std::vector<ReadCommand> read;
    std::string error;
    // Reading stops the test on failure, as the commands would be incomplete. The reader also
    // refuses numbers with more decimals than asked for.
    ASSERT_TRUE(readPathData(onlyPathData(results, digits), digits, read, error)) << error;
    std::vector<ReadCommand> expected;
    // One d attribute holds all three outlines, so their expected commands are joined in the same
    // order.
    for (const TracePath& path : results[0].paths) {
        const std::vector<ReadCommand> commands = expectedCommands(path, digits, false);
        expected.insert(expected.end(), commands.begin(), commands.end());
    }
    // Equal counts are required before the loop, which indexes both lists. Points are integers
    // there, so the comparison is exact.
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], expected[i]) << "command " << i;
}

INSTANTIATE_TEST_SUITE_P(Digits, RelativeSteps, testing::Values(1, 2, 3), [](const testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + (info.param == 1 ? "Digit" : "Digits");
});

TEST(CompactPathData, HasNoBlankLinesAndIsSmallerThanWholeNumbers)
{
    const std::vector<TraceResult> scene = stackedSceneResult();
    const std::string precise = buildSvgText(scene, kSceneWidth, kSceneHeight, OutputSettings{2});
    // Without settings the text has whole numbers, the form that precise data must undercut in
    // size despite its extra digits.
    const std::string whole = buildSvgText(scene, kSceneWidth, kSceneHeight);
    for (const std::string& data : pathAttributes(precise))
        EXPECT_EQ(data.find("\n\n"), std::string::npos) << data;
    EXPECT_LT(precise.size(), whole.size());
    EXPECT_EQ(precise.substr(0, precise.find("<path")), whole.substr(0, whole.find("<path"))) << "the header stays";
}

// DXF vertices at two digits: x, and y turned against the height 10, rounded before they are turned.
TEST(DxfText, VerticesAreRoundedToTheDigits)
{
    const TraceResult square = layer(0, 0, 0, {outline({moveTo(1.375f, 2.125f), corner(4.5f, 2.125f, 4.5f, 6.004f)})});
    const std::string text = buildDxfText({square}, 10, 10, OutputSettings{2});
    // The order of rounding shows in y: 2.125 rounds to 2.13 and 10 - 2.13 is 7.87, whereas
    // turning first gives 7.875, which would round to 7.88.
    EXPECT_NE(text.find(" 10\n1.380000\n 20\n7.870000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 10\n4.500000\n 20\n4.000000\n"), std::string::npos) << text;
    // Zero digits must reproduce the stored file exactly, so the whole text is compared.
    EXPECT_EQ(buildDxfText(dxfGoldenResult(), 640, 480, OutputSettings{0}),
              readFile(testDataPath("golden/outlines.dxf")));
}

struct AreaRow {
    const char* name;
    int precision;
    double area;
};

class WrittenArea : public testing::TestWithParam<AreaRow> {};

// A square of 0.45 × 0.45 pixels at (0.3, 0.3): whole numbers make it nothing, digits keep it.
TEST_P(WrittenArea, IsTheAreaOfThePointsAsWritten)
{
    const TracePath square
        = outline({moveTo(0.3f, 0.3f), corner(0.75f, 0.3f, 0.75f, 0.75f), corner(0.3f, 0.75f, 0.3f, 0.3f)});
    EXPECT_NEAR(outlineSignedArea(square, CoordinateFormat(OutputSettings{GetParam().precision})), GetParam().area,
                1e-9);
}

// The sides follow from the rounded corners. Whole numbers turn 0.3 into 0 and 0.75 into 1, a side
// of 1; one digit gives 0.3 and 0.8, a side of 0.5 and an area of 0.25; two digits keep the side
// of 0.45 and the area of 0.2025.
INSTANTIATE_TEST_SUITE_P(Digits, WrittenArea,
                         testing::Values(AreaRow{"whole", 0, 1.0}, AreaRow{"one", 1, 0.25}, AreaRow{"two", 2, 0.2025}),
                         [](const testing::TestParamInfo<AreaRow>& info) { return std::string(info.param.name); });

} // namespace
