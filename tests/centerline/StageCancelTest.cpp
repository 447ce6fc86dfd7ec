// Each long stage of the centreline tracer on its own: the cancel flag set while the stage is held
// at its first look inside its work makes the stage stop there and deliver nothing, where the same
// drawing uncancelled gives a result. The look is held on a latch, so no verdict rests on timing.
#include "CancelWhenHeld.h"
#include "centerline/CenterlineStages.h"
#include "centerline/thinMask.h"
#include "support/DistanceMap.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A cross of strokes and a filled disc: a junction to simplify, lines to measure, an area to hatch.
cv::Mat crossAndDisc()
{
    cv::Mat mask(120, 160, CV_8U, cv::Scalar(0));
    cv::line(mask, {10, 10}, {150, 10}, 255, 3);
    cv::line(mask, {20, 30}, {20, 110}, 255, 3);
    cv::line(mask, {10, 60}, {60, 60}, 255, 3);
    cv::circle(mask, {110, 70}, 35, 255, cv::FILLED);
    return mask;
}

// The page's pen in the drawing above.
constexpr float kPen = 3.0f;

SkeletonGraph graphOf(const cv::Mat& ink)
{
    return skeletonGraph(thinMask(ink, {}), distanceMap(ink), {});
}

std::vector<StrokeLine> linesOf(const cv::Mat& ink)
{
    SkeletonGraph graph = graphOf(ink);
    simplifySkeletonGraph(graph, {});
    return joinSkeletonStrokes(graph);
}

struct StageCase {
    const char* name;
    // Runs the stage on `ink` with `poll`; true when it delivered a result.
    std::function<bool(const cv::Mat& ink, const CancelPoll& poll)> run;
};

const std::vector<StageCase> kStageCases = {
    {"DistanceMap", [](const cv::Mat& ink, const CancelPoll& poll) { return !distanceMap(ink, poll).empty(); }},
    {"Thinning", [](const cv::Mat& ink, const CancelPoll& poll) { return !thinMask(ink, poll).empty(); }},
    {"Graph",
     [](const cv::Mat& ink, const CancelPoll& poll) {
         return !skeletonGraph(thinMask(ink, {}), distanceMap(ink), poll).edges.empty();
     }},
    {"FilledAreas",
     [](const cv::Mat& ink, const CancelPoll& poll) {
         return !filledAreas(ink, distanceMap(ink), kPen, poll).empty();
     }},
    {"Simplify",
     [](const cv::Mat& ink, const CancelPoll& poll) {
         SkeletonGraph graph = graphOf(ink);
         return simplifySkeletonGraph(graph, poll);
     }},
    {"InkWidths",
     [](const cv::Mat& ink, const CancelPoll& poll) {
         cv::Mat workspace;
         return !inkWidths(linesOf(ink), ink, workspace, poll).empty();
     }},
    {"Hatching",
     [](const cv::Mat& ink, const CancelPoll& poll) {
         return !hatchAreas(filledAreas(ink, distanceMap(ink), kPen, {}), static_cast<int>(kPen), poll).empty();
     }},
};

class StageCancel : public testing::TestWithParam<StageCase> {};

TEST_P(StageCancel, UncancelledDeliversItsResult)
{
    EXPECT_TRUE(GetParam().run(crossAndDisc(), CancelPoll()));
}

TEST_P(StageCancel, CancelledAtItsFirstLookDeliversNothing)
{
    const cv::Mat ink = crossAndDisc();
    HeldCancel held;
    const CancelPoll poll(held.flag(), [&] { held.hold(); });
    const bool delivered = held.run([&] { return GetParam().run(ink, poll); });
    EXPECT_TRUE(held.wasHeld()) << "the stage never looked at the cancel flag";
    EXPECT_FALSE(delivered);
}

INSTANTIATE_TEST_SUITE_P(Centerline, StageCancel, testing::ValuesIn(kStageCases),
                         [](const testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// The poll itself: what a look returns, and when the first-look hook runs.

TEST(CancelPoll, WithoutAFlagNeverCancelledButTellsTheFirstLookOnce)
{
    int told = 0;
    const CancelPoll poll(nullptr, [&] { ++told; });
    EXPECT_FALSE(poll.cancelled());
    EXPECT_FALSE(poll.cancelled());
    EXPECT_EQ(told, 1);
}

TEST(CancelPoll, TheFirstLookReadsTheFlagAfterTheHook)
{
    std::atomic<bool> cancel{false};
    const CancelPoll poll(&cancel, [&] { cancel = true; });
    EXPECT_TRUE(poll.cancelled());
}

TEST(CancelPoll, StaysCancelledOnceSeenSet)
{
    std::atomic<bool> cancel{false};
    const CancelPoll poll(&cancel);
    EXPECT_FALSE(poll.cancelled());
    cancel = true;
    EXPECT_TRUE(poll.cancelled());
    cancel = false;
    EXPECT_TRUE(poll.cancelled());
}

} // namespace
