// The centreline tracer's stages one at a time, each on small drawn inputs: where junctions are
// placed, which spurs are pruned, when a fork becomes a corner, where a stroke is cut at a change of
// width, and how lines are clipped at a filled area. A failing line-art test then says which stage
// broke.
#include "centerline/CenterlineGeometry.h"
#include "centerline/CenterlineStages.h"
#include "centerline/thinMask.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Each ink pixel's distance to the nearest background pixel, as the tracer measures it.
cv::Mat distanceOf(const cv::Mat& mask)
{
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    return distance;
}

SkeletonGraph graphOf(const cv::Mat& mask)
{
    return skeletonGraph(thinMask(mask, {}), distanceOf(mask), {});
}

// A line of `width` along the straight segment from `from` to `to`, a point every pixel or so.
StrokeLine straightLine(cv::Point2f from, cv::Point2f to, float width)
{
    StrokeLine line;
    const int steps = std::max(1, static_cast<int>(std::lround(cv::norm(to - from))));
    for (int k = 0; k <= steps; ++k)
        line.points.push_back(from + (to - from) * (static_cast<float>(k) / static_cast<float>(steps)));
    line.widths.assign(line.points.size(), width);
    return line;
}

// --- Junction placement: a junction lies where the drawn strokes cross, not where the thinning
// bent them together.

struct JunctionCase {
    const char* name;
    std::vector<std::pair<cv::Point, cv::Point>> strokes;
    int thickness;
    cv::Point2f crossing;
};

class JunctionPlacement : public testing::TestWithParam<JunctionCase> {};

TEST_P(JunctionPlacement, JunctionAtTheCrossingOfTheStrokes)
{
    const JunctionCase& c = GetParam();
    cv::Mat mask(140, 140, CV_8U, cv::Scalar(0));
    for (const auto& [from, to] : c.strokes)
        cv::line(mask, from, to, 255, c.thickness);
    SkeletonGraph graph = graphOf(mask);
    ASSERT_TRUE(simplifySkeletonGraph(graph, {}));
    int junctions = 0;
    for (const StrokeLine& line : joinSkeletonStrokes(graph)) {
        std::vector<cv::Point2f> meeting;
        for (int junction : line.junctions)
            meeting.push_back(line.points[static_cast<size_t>(junction)]);
        if (!line.freeStart)
            meeting.push_back(line.points.front());
        if (!line.freeEnd)
            meeting.push_back(line.points.back());
        for (const cv::Point2f& p : meeting) {
            ++junctions;
            EXPECT_LE(cv::norm(p - c.crossing), 1.0) << "junction at " << p;
        }
    }
    EXPECT_GE(junctions, 2) << "the strokes do not meet";
}

INSTANTIATE_TEST_SUITE_P(
    Drawn, JunctionPlacement,
    testing::Values(JunctionCase{"Cross", {{{20, 70}, {120, 70}}, {{70, 20}, {70, 120}}}, 5, {70, 70}},
                    JunctionCase{"Tee", {{{20, 30}, {120, 30}}, {{70, 30}, {70, 120}}}, 5, {70, 30}},
                    JunctionCase{"DiagonalCross", {{{20, 20}, {120, 120}}, {{20, 120}, {120, 20}}}, 4, {70, 70}},
                    JunctionCase{
                        "ThreeArms", {{{70, 70}, {70, 20}}, {{70, 70}, {27, 95}}, {{70, 70}, {113, 95}}}, 5, {70, 70}},
                    JunctionCase{"CrossAt60Degrees", {{{20, 70}, {120, 70}}, {{41, 20}, {99, 120}}}, 3, {70, 70}}),
    caseName<JunctionCase>);

// --- Spur pruning: the thinning's side branches shorter than the stroke is wide go, pinholes close
// and a thick crossing's two junctions become one; the drawn strokes' own ends and junctions stay.

struct PruningCase {
    const char* name;
    std::function<void(cv::Mat&)> draw;
    int junctions; // nodes where three or more edges meet, after pruning
    int ends;      // nodes where one edge ends
};

int nodesOfDegree(const SkeletonGraph& graph, bool junction)
{
    int count = 0;
    for (const SkeletonNode& node : graph.nodes)
        if (!node.removed)
            count += junction ? node.ends.size() >= 3 : node.ends.size() == 1;
    return count;
}

class SpurPruning : public testing::TestWithParam<PruningCase> {};

TEST_P(SpurPruning, OnlyTheDrawnEndsAndJunctionsStay)
{
    const PruningCase& c = GetParam();
    cv::Mat mask(100, 140, CV_8U, cv::Scalar(0));
    c.draw(mask);
    SkeletonGraph graph = graphOf(mask);
    const int before = nodesOfDegree(graph, true) + nodesOfDegree(graph, false);
    ASSERT_TRUE(simplifySkeletonGraph(graph, {}));
    EXPECT_EQ(nodesOfDegree(graph, true), c.junctions);
    EXPECT_EQ(nodesOfDegree(graph, false), c.ends);
    EXPECT_GT(before, c.junctions + c.ends) << "the drawing gives no artefact to prune";
}

INSTANTIATE_TEST_SUITE_P(Drawn, SpurPruning,
                         testing::Values(PruningCase{"ThickBar",
                                                     [](cv::Mat& m) { m(cv::Rect(20, 40, 100, 13)).setTo(255); }, 0, 2},
                                         PruningCase{"BarWithShortBump",
                                                     [](cv::Mat& m) {
                                                         m(cv::Rect(20, 40, 100, 9)).setTo(255);
                                                         m(cv::Rect(68, 37, 4, 3)).setTo(255);
                                                     },
                                                     0, 2},
                                         PruningCase{"BarWithPinhole",
                                                     [](cv::Mat& m) {
                                                         m(cv::Rect(20, 40, 100, 11)).setTo(255);
                                                         m.at<unsigned char>(45, 70) = 0;
                                                     },
                                                     0, 2},
                                         PruningCase{"ThickTee",
                                                     [](cv::Mat& m) {
                                                         m(cv::Rect(20, 10, 100, 11)).setTo(255);
                                                         m(cv::Rect(65, 10, 11, 80)).setTo(255);
                                                     },
                                                     1, 3},
                                         PruningCase{"ThickCross",
                                                     [](cv::Mat& m) {
                                                         m(cv::Rect(20, 40, 100, 12)).setTo(255);
                                                         m(cv::Rect(64, 5, 12, 90)).setTo(255);
                                                     },
                                                     1, 4},
                                         // Thick crossings at an angle thin into two junctions a short edge apart.
                                         PruningCase{"ThickDiagonalCross",
                                                     [](cv::Mat& m) {
                                                         cv::line(m, {20, 10}, {120, 90}, 255, 9);
                                                         cv::line(m, {20, 90}, {120, 10}, 255, 9);
                                                     },
                                                     1, 4},
                                         PruningCase{"ThickSlantedCross",
                                                     [](cv::Mat& m) {
                                                         cv::line(m, {20, 50}, {120, 50}, 255, 11);
                                                         cv::line(m, {40, 10}, {100, 90}, 255, 11);
                                                     },
                                                     1, 4}),
                         caseName<PruningCase>);

// --- The fork-corner rule: where two strokes' straight parts cross marks the corner a fork was
// thinned from only near the stub's tip and on its side of the fork.

struct ForkRuleCase {
    const char* name;
    cv::Point2f tip;
    cv::Point2f crossing;
    float width;
    bool corner;
};

class ForkEndsAtCorner : public testing::TestWithParam<ForkRuleCase> {};

TEST_P(ForkEndsAtCorner, OnlyNearTheStubTipOnItsSide)
{
    const ForkRuleCase& c = GetParam();
    EXPECT_EQ(forkEndsAtCorner({50, 50}, c.tip, c.crossing, c.width), c.corner);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ForkEndsAtCorner,
    testing::Values(ForkRuleCase{"CrossingAtTheTip", {50, 60}, {50, 60}, 4, true},
                    ForkRuleCase{"CrossingTwoPixelsPastTheTip", {50, 60}, {50, 62}, 2, true},
                    ForkRuleCase{"CrossingThreePixelsOffForAThinPen", {50, 60}, {53, 60}, 2, false},
                    ForkRuleCase{"CrossingThreePixelsOffForAThickPen", {50, 60}, {53, 60}, 8, true},
                    ForkRuleCase{"CrossingBehindTheFork", {50, 52}, {50, 49}, 8, false},
                    ForkRuleCase{"CrossingBesideTheFork", {50, 51}, {52, 50}, 8, false}),
    caseName<ForkRuleCase>);

// --- Fork corners: a fork whose stub ends where its two arms' straight parts cross becomes a
// corner; the stub goes and the arms end at the crossing. Arms run from the fork at (50, 50) to the
// straight lines through `crossing`, as the thinning bends them.

struct ForkCase {
    const char* name;
    cv::Point2f crossing;
    float armsRise; // the arms leave the crossing upwards (-1, a V) or downwards (+1, a Y)
    cv::Point2f stubTip;
    bool stubFree; // false: the stub ends at another junction
    bool corner;
};

constexpr float kForkPen = 4.0f;

std::vector<StrokeLine> forkLines(const ForkCase& c)
{
    const cv::Point2f fork(50, 50);
    std::vector<StrokeLine> lines;
    for (const float side : {-1.0f, 1.0f}) {
        const cv::Point2f away = cv::Point2f(side, 2.0f * c.armsRise) * static_cast<float>(1.0 / std::sqrt(5.0));
        StrokeLine arm = straightLine(c.crossing + away * 12.0f, c.crossing + away * 60.0f, kForkPen);
        arm.points.insert(arm.points.begin(), fork);
        arm.widths.push_back(kForkPen);
        arm.freeStart = false;
        lines.push_back(std::move(arm));
    }
    StrokeLine stub = straightLine(fork, c.stubTip, kForkPen);
    stub.freeStart = false;
    stub.freeEnd = c.stubFree;
    lines.push_back(std::move(stub));
    return lines;
}

class ForkCorners : public testing::TestWithParam<ForkCase> {};

TEST_P(ForkCorners, StubEndingAtTheArmsCrossingBecomesTheirCorner)
{
    const ForkCase& c = GetParam();
    const std::vector<StrokeLine> drawn = forkLines(c);
    const std::vector<StrokeLine> joined = joinForkedCorners(drawn);
    if (!c.corner) {
        ASSERT_EQ(joined.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(joined[i].points, drawn[i].points) << "line " << i;
        return;
    }
    ASSERT_EQ(joined.size(), 2u);
    for (const StrokeLine& arm : joined) {
        EXPECT_LE(cv::norm(arm.points.front() - c.crossing), 0.01) << "arm starts at " << arm.points.front();
        EXPECT_FALSE(arm.freeStart);
        EXPECT_TRUE(arm.freeEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawn, ForkCorners,
                         testing::Values(ForkCase{"StubEndsAtTheCrossing", {50, 60}, -1, {50, 60}, true, true},
                                         ForkCase{"CrossingJustPastTheStub", {50, 62}, -1, {50, 60}, true, true},
                                         ForkCase{"StubEndsBesideTheCrossing", {50, 60}, -1, {56, 58}, true, false},
                                         ForkCase{"CrossingBehindTheFork", {50, 40}, 1, {50, 60}, true, false},
                                         ForkCase{"StubLongerThanFourPens", {50, 72}, -1, {50, 72}, true, false},
                                         ForkCase{"StubEndsAtAnotherJunction", {50, 60}, -1, {50, 60}, false, false}),
                         caseName<ForkCase>);

// --- Width split: a stroke is cut where its width changes for good, not at pixel steps, single
// jumps or changes too near its end. Widths are drawn one digit per point.

struct WidthSplitCase {
    const char* name;
    const char* widths;
    bool closed;
    std::vector<int> cuts; // points where one piece ends and the next begins
};

class WidthSplit : public testing::TestWithParam<WidthSplitCase> {};

TEST_P(WidthSplit, CutWhereTheWidthChanges)
{
    const WidthSplitCase& c = GetParam();
    StrokeLine line;
    for (const char* w = c.widths; *w != '\0'; ++w) {
        line.points.emplace_back(static_cast<float>(line.points.size()), 10.0f);
        line.widths.push_back(static_cast<float>(*w - '0'));
    }
    line.closed = c.closed;
    const std::vector<StrokeLine> pieces = splitAtWidthChanges(line);
    ASSERT_EQ(pieces.size(), c.cuts.size() + 1);
    for (size_t k = 0; k + 1 < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k].points.back(), pieces[k + 1].points.front()) << "pieces " << k << " and " << k + 1;
        EXPECT_EQ(pieces[k].points.back().x, static_cast<float>(c.cuts[k]));
    }
    EXPECT_EQ(pieces.front().points.front(), line.points.front());
    EXPECT_EQ(pieces.back().points.back(), line.points.back());
}

INSTANTIATE_TEST_SUITE_P(Drawn, WidthSplit,
                         testing::Values(WidthSplitCase{"EvenWidth", "555555555555555555", false, {}},
                                         WidthSplitCase{"PixelSteps", "454545454545454545", false, {}},
                                         WidthSplitCase{"SingleJump", "555555559555555555", false, {}},
                                         WidthSplitCase{"WiderHalf", "333333333333999999999999", false, {12}},
                                         WidthSplitCase{
                                             "WiderMiddle", "333333333333999999999999333333333333", false, {12, 24}},
                                         WidthSplitCase{"ChangeAtTheVeryEnd", "555555555555555599", false, {}},
                                         WidthSplitCase{"ClosedStaysWhole", "333333333333999999999999", true, {}}),
                         caseName<WidthSplitCase>);

// --- Area clipping: a line that runs into a filled area ends at its border, as at a junction; a
// line inside it goes. The area is the square (40, 40) to (79, 79).

struct ClipCase {
    const char* name;
    std::vector<cv::Point2f> points;
    bool closed;
    size_t pieces;
};

class AreaClipping : public testing::TestWithParam<ClipCase> {};

TEST_P(AreaClipping, LinesEndAtTheAreasBorder)
{
    const ClipCase& c = GetParam();
    cv::Mat area(120, 120, CV_8U, cv::Scalar(0));
    area(cv::Rect(40, 40, 40, 40)).setTo(1);
    StrokeLine line;
    for (size_t k = 0; k + 1 < c.points.size(); ++k) {
        StrokeLine part = straightLine(c.points[k], c.points[k + 1], 3.0f);
        line.points.insert(line.points.end(), part.points.begin() + (k == 0 ? 0 : 1), part.points.end());
    }
    if (c.closed)
        line.points.pop_back();
    line.widths.assign(line.points.size(), 3.0f);
    line.closed = c.closed;
    cv::Mat toArea;
    cv::distanceTransform(area == 0, toArea, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const std::vector<StrokeLine> clipped = clipToAreas({line}, area);
    ASSERT_EQ(clipped.size(), c.pieces);
    for (const StrokeLine& piece : clipped) {
        for (const cv::Point2f& p : piece.points)
            EXPECT_EQ(area.at<unsigned char>(pixelOf(p)), 0) << "point inside the area at " << p;
        if (c.pieces == 1 && piece.points == line.points)
            continue;
        // An end at the border is a junction's, without a round end of its own.
        for (const auto& [end, free] :
             {std::pair{piece.points.front(), piece.freeStart}, std::pair{piece.points.back(), piece.freeEnd}}) {
            if (free)
                continue;
            EXPECT_LE(toArea.at<float>(pixelOf(end)), 1.0f) << "end short of the border at " << end;
        }
        EXPECT_FALSE(piece.freeStart && piece.freeEnd) << "a piece that never met the area";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawn, AreaClipping,
    testing::Values(ClipCase{"PassingBy", {{10, 20}, {110, 20}}, false, 1},
                    ClipCase{"RunningInto", {{10, 60}, {60, 60}}, false, 1},
                    ClipCase{"RunningThrough", {{10, 60}, {110, 60}}, false, 2},
                    ClipCase{"InsideIt", {{45, 60}, {75, 60}}, false, 0},
                    ClipCase{"ClosedRingOverItsEdge", {{50, 20}, {70, 20}, {70, 55}, {50, 55}, {50, 20}}, true, 1},
                    ClipCase{
                        "InAndOutTwice", {{10, 50}, {60, 50}, {60, 100}, {100, 100}, {100, 60}, {60, 60}}, false, 2}),
    caseName<ClipCase>);

} // namespace
