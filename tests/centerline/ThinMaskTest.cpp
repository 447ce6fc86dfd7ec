// The skeleton of small drawn shapes: one pixel wide, connected as the ink is, holes kept.
#include "centerline/thinMask.h"

#include <opencv2/imgproc.hpp>

#include <bit>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ThinCase {
    const char* name;
    std::function<void(cv::Mat&)> draw;
    int holes; // rings of the skeleton
};

int components(const cv::Mat& binary)
{
    cv::Mat labels;
    return cv::connectedComponents(binary, labels, 8) - 1;
}

// Pixels with two neighbours that also touch each other are a sign of a skeleton still two thick.
int thickPixels(const cv::Mat& skeleton)
{
    cv::Mat framed;
    cv::copyMakeBorder(skeleton, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    int thick = 0;
    for (int y = 1; y + 1 < framed.rows; ++y)
        for (int x = 1; x + 1 < framed.cols; ++x)
            if (framed.at<unsigned char>(y, x)) {
                const int bits = neighbourBits(&framed.at<unsigned char>(y, x), framed.step);
                // Four ink pixels in a 2 × 2 square.
                thick += (bits & 0b111) == 0b111 ? 1 : 0;
            }
    return thick;
}

class ThinMaskTest : public testing::TestWithParam<ThinCase> {};

TEST_P(ThinMaskTest, OnePixelWideAndConnectedAsTheInk)
{
    cv::Mat mask(80, 80, CV_8U, cv::Scalar(0));
    GetParam().draw(mask);
    const cv::Mat skeleton = thinMask(mask, {});
    ASSERT_EQ(skeleton.size(), mask.size());
    EXPECT_EQ(components(skeleton), components(mask));
    EXPECT_EQ(cv::countNonZero(skeleton & (mask == 0)), 0) << "skeleton outside the ink";
    EXPECT_EQ(thickPixels(skeleton), 0);
    // Holes: background parts that do not touch the border.
    cv::Mat background = skeleton == 0;
    cv::floodFill(background, cv::Point(0, 0), cv::Scalar(0));
    EXPECT_EQ(components(background), GetParam().holes);
}

const ThinCase kThinCases[] = {
    {"DiagonalTwoThick",
     [](cv::Mat& m) {
         cv::line(m, {5, 5}, {70, 70}, 255, 2);
     },
     0},
    {"DiagonalFiveThick",
     [](cv::Mat& m) {
         cv::line(m, {5, 10}, {70, 60}, 255, 5);
     },
     0},
    {"Block2x2", [](cv::Mat& m) { m(cv::Rect(10, 10, 2, 2)) = 255; }, 0},
    {"Ring",
     [](cv::Mat& m) {
         cv::circle(m, {40, 40}, 25, 255, 6);
     },
     1},
    {"FilledSquare", [](cv::Mat& m) { m(cv::Rect(10, 10, 40, 40)) = 255; }, 0},
    {"Grid",
     [](cv::Mat& m) {
         for (int i = 10; i <= 70; i += 20) {
             cv::line(m, {i, 10}, {i, 70}, 255, 4);
             cv::line(m, {10, i}, {70, i}, 255, 4);
         }
     },
     9},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ThinMaskTest, testing::ValuesIn(kThinCases),
                         [](const testing::TestParamInfo<ThinCase>& info) { return std::string(info.param.name); });

TEST(ThinMaskCancel, CancelledGivesEmpty)
{
    cv::Mat mask(40, 40, CV_8U, cv::Scalar(0));
    cv::line(mask, {5, 5}, {35, 35}, 255, 6);
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(thinMask(mask, CancelPoll(&cancel)).empty());
}

} // namespace
