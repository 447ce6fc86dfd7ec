// A cancel set before the centreline tracer begins, or arriving while it is in any of its stages,
// at the stage's start or inside its work, ends the trace with nothing delivered. The stage is held
// on a latch the test releases, so no verdict rests on timing.
#include "CancelWhenHeld.h"
#include "centerline/Centerline.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Strokes and a filled disc, so that every stage, the areas' hatching included, has work.
cv::Mat inkWithEveryKind()
{
    cv::Mat mask(120, 160, CV_8U, cv::Scalar(0));
    cv::line(mask, {10, 10}, {150, 10}, 255, 3);
    cv::line(mask, {20, 30}, {20, 110}, 255, 3);
    cv::line(mask, {10, 60}, {60, 60}, 255, 3);
    cv::circle(mask, {110, 70}, 35, 255, cv::FILLED);
    return mask;
}

const std::vector<CenterlineStage> kEveryStage = {
    CenterlineStage::Thinning, CenterlineStage::Graph, CenterlineStage::Areas,
    CenterlineStage::Simplify, CenterlineStage::Join,  CenterlineStage::Clip,
    CenterlineStage::Widths,   CenterlineStage::Fit,   CenterlineStage::Hatching,
};

TEST(CenterlineStagesTest, UncancelledTraceTellsEveryStageInOrder)
{
    std::vector<CenterlineStage> heard;
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(inkWithEveryKind(), {}, strokes, nullptr,
                                 [&](CenterlineStage stage) { heard.push_back(stage); }));
    EXPECT_EQ(heard, kEveryStage);
    EXPECT_FALSE(strokes.empty());
}

// The stages that look at the cancel flag inside their work, in the order they run.
const std::vector<CenterlineStage> kPollingStages = {
    CenterlineStage::Thinning, CenterlineStage::Graph, CenterlineStage::Areas,    CenterlineStage::Simplify,
    CenterlineStage::Widths,   CenterlineStage::Fit,   CenterlineStage::Hatching,
};

TEST(CenterlineStagesTest, UncancelledTraceTellsTheFirstLookOfEveryPollingStageInOrder)
{
    std::mutex mutex;
    std::vector<CenterlineStage> heard;
    std::vector<CenterlineStroke> strokes;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(traceCenterlines(inkWithEveryKind(), {}, strokes, &cancel, {}, [&](CenterlineStage stage) {
        const std::lock_guard lock(mutex);
        heard.push_back(stage);
    }));
    EXPECT_EQ(heard, kPollingStages);
    EXPECT_FALSE(strokes.empty());
}

// Where the trace is held while the test sets the cancel flag.
enum class Hold { AtStageStart, AtFirstLook };

// Traces `mask` with the cancel flag set once the trace is held at `stage` as `hold` says, and
// expects false with no stroke delivered.
void expectCancelDeliversNothing(const cv::Mat& mask, CenterlineStage stage, Hold hold)
{
    HeldCancel held;
    std::vector<CenterlineStroke> strokes(1);
    const auto at = [&](CenterlineStage reached) {
        if (reached == stage)
            held.hold();
    };
    const CenterlineStageHook onStage = hold == Hold::AtStageStart ? CenterlineStageHook(at) : CenterlineStageHook();
    const CenterlineStageHook onLook = hold == Hold::AtFirstLook ? CenterlineStageHook(at) : CenterlineStageHook();
    const bool traced = held.run([&] { return traceCenterlines(mask, {}, strokes, held.flag(), onStage, onLook); });
    EXPECT_TRUE(held.wasHeld());
    EXPECT_FALSE(traced);
    EXPECT_TRUE(strokes.empty());
}

TEST(CenterlineCancel, SetBeforeTheTraceDeliversNothing)
{
    cv::Mat mask(60, 60, CV_8U, cv::Scalar(0));
    cv::line(mask, {5, 5}, {55, 55}, 255, 5);
    const std::atomic<bool> cancel{true};
    std::vector<CenterlineStroke> strokes(1);
    EXPECT_FALSE(traceCenterlines(mask, {}, strokes, &cancel));
    EXPECT_TRUE(strokes.empty());
}

std::string stageName(const ::testing::TestParamInfo<CenterlineStage>& info)
{
    const char* const names[] = {"Thinning", "Graph", "Areas", "Simplify", "Join", "Clip", "Widths", "Fit", "Hatching"};
    return names[static_cast<int>(info.param)];
}

class CancelDuringStage : public ::testing::TestWithParam<CenterlineStage> {};

TEST_P(CancelDuringStage, TraceEndsDeliveringNothing)
{
    expectCancelDeliversNothing(inkWithEveryKind(), GetParam(), Hold::AtStageStart);
}

INSTANTIATE_TEST_SUITE_P(Centerline, CancelDuringStage, ::testing::ValuesIn(kEveryStage), stageName);

// The flag set while a stage's work is under way, held at its first look: the stage stops there.
class CancelInsideStage : public ::testing::TestWithParam<CenterlineStage> {};

TEST_P(CancelInsideStage, TraceEndsDeliveringNothing)
{
    expectCancelDeliversNothing(inkWithEveryKind(), GetParam(), Hold::AtFirstLook);
}

INSTANTIATE_TEST_SUITE_P(Centerline, CancelInsideStage, ::testing::ValuesIn(kPollingStages), stageName);

} // namespace
