// A cancel set before the centreline tracer begins, or arriving while it is in any of its stages,
// ends the trace with nothing delivered. The stage is held on a latch the test releases, so no
// verdict rests on timing.
#include "centerline/Centerline.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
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

// Traces `mask` with the cancel flag set before the trace begins (no `stage`) or once `stage` has
// begun, and expects false with no stroke delivered.
void expectCancelDeliversNothing(const cv::Mat& mask, std::optional<CenterlineStage> stage)
{
    std::atomic<bool> cancel{!stage};
    std::latch reached(1);
    std::latch released(1);
    std::vector<CenterlineStroke> strokes(1);
    bool traced = true;
    std::thread tracer([&] {
        traced = traceCenterlines(mask, {}, strokes, &cancel, [&](CenterlineStage begun) {
            if (begun == stage) {
                reached.count_down();
                released.wait();
            }
        });
    });
    if (stage) {
        reached.wait();
        cancel = true;
        released.count_down();
    }
    tracer.join();
    EXPECT_FALSE(traced);
    EXPECT_TRUE(strokes.empty());
}

TEST(CenterlineCancel, SetBeforeTheTraceDeliversNothing)
{
    cv::Mat mask(60, 60, CV_8U, cv::Scalar(0));
    cv::line(mask, {5, 5}, {55, 55}, 255, 5);
    expectCancelDeliversNothing(mask, std::nullopt);
}

class CancelDuringStage : public ::testing::TestWithParam<CenterlineStage> {};

TEST_P(CancelDuringStage, TraceEndsDeliveringNothing)
{
    expectCancelDeliversNothing(inkWithEveryKind(), GetParam());
}

std::string stageName(const ::testing::TestParamInfo<CenterlineStage>& info)
{
    const char* const names[] = {"Thinning", "Graph", "Areas", "Simplify", "Join", "Clip", "Widths", "Fit", "Hatching"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Centerline, CancelDuringStage, ::testing::ValuesIn(kEveryStage), stageName);

} // namespace
