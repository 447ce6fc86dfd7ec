// The Colour-mode smoothing against the image library's bilateral filter: every output byte must be
// the library's, for pictures whose widths end inside and outside the library's 32-pixel steps,
// neighbourhoods of every radius the engine uses, and colour differences from none to the largest
// (where the weights become tiny and then zero).
#include "engine/BilateralSmooth.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

namespace {

enum class Pattern { kNoise, kBlackAndWhite, kGradient, kFadingWeights };

const char* patternName(Pattern pattern)
{
    switch (pattern) {
    case Pattern::kNoise:
        return "noise";
    case Pattern::kBlackAndWhite:
        return "black and white";
    case Pattern::kGradient:
        return "gradient";
    case Pattern::kFadingWeights:
        return "fading weights";
    }
    return "";
}

// A picture of the pattern: uniform noise; pixels black or white at random; a gentle gradient with
// a little noise and a sharp step, as photographs have; or neighbours whose channel differences add
// up to 200-240, where the colour weights of sigma 16 run through the smallest floats to zero.
cv::Mat picture(int width, int height, int channels, Pattern pattern, uint32_t seed)
{
    std::mt19937 random(seed);
    cv::Mat image(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        auto* row = image.ptr<unsigned char>(y);
        for (int x = 0; x < width; ++x) {
            const bool high = (random() & 1) != 0;
            const int near = static_cast<int>(random() % 5);
            for (int c = 0; c < channels; ++c) {
                int value = 0;
                switch (pattern) {
                case Pattern::kNoise:
                    value = static_cast<int>(random() & 255);
                    break;
                case Pattern::kBlackAndWhite:
                    value = high ? 255 : 0;
                    break;
                case Pattern::kGradient:
                    value = (x * 3 + y * 2 + c * 40 + near) % 200 + (x > width / 2 ? 50 : 0);
                    break;
                case Pattern::kFadingWeights:
                    value = 10 + (high ? 66 + 3 * near + c : 0);
                    break;
                }
                row[x * channels + c] = static_cast<unsigned char>(value);
            }
        }
    }
    return image;
}

int differingBytes(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::countNonZero(difference.reshape(1));
}

// Every byte of the smoothing of source against the library's.
void expectLibrarysBytes(const cv::Mat& source, int d, double sigmaColor, double sigmaSpace)
{
    cv::Mat expected;
    bilateralSmoothByLibrary(source, expected, d, sigmaColor, sigmaSpace);
    cv::Mat smoothed;
    ASSERT_TRUE(bilateralSmooth(source, smoothed, d, sigmaColor, sigmaSpace, nullptr));
    ASSERT_EQ(smoothed.type(), CV_8UC3);
    ASSERT_EQ(smoothed.size(), source.size());
    EXPECT_EQ(differingBytes(smoothed, expected), 0);
}

struct SmoothCase {
    int width;
    int height;
    int d;
    double sigmaColor;
    double sigmaSpace;
};

// Widths below, at and around the library's steps of 32 pixels; one and two rows; the diameters the
// engine passes (S, colour sigma 2S, space sigma S / 2 for S = 1, 5, 8, 12) and a diameter from the
// space sigma (d = 0).
const SmoothCase kCases[] = {
    {1, 1, 8, 16, 4},    {1, 9, 8, 16, 4},   {7, 1, 8, 16, 4},  {31, 5, 8, 16, 4},
    {32, 5, 8, 16, 4},   {33, 6, 8, 16, 4},  {48, 3, 8, 16, 4}, {64, 2, 8, 16, 4},
    {95, 7, 8, 16, 4},   {130, 9, 8, 16, 4}, {40, 6, 1, 2, 0},  {70, 11, 5, 10, 2},
    {66, 13, 12, 24, 6}, {37, 8, 0, 16, 3},  {3, 40, 5, 10, 2}, {100, 1, 12, 24, 6},
};

class BilateralSmoothTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(BilateralSmoothTest, EveryByteIsTheLibrarys)
{
    const SmoothCase& c = GetParam();
    uint32_t seed = 1;
    for (Pattern pattern : {Pattern::kNoise, Pattern::kBlackAndWhite, Pattern::kGradient, Pattern::kFadingWeights}) {
        for (int channels : {3, 4}) {
            SCOPED_TRACE(std::string(patternName(pattern)) + ", " + std::to_string(channels) + " channels");
            expectLibrarysBytes(picture(c.width, c.height, channels, pattern, seed++), c.d, c.sigmaColor, c.sigmaSpace);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BilateralSmoothTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SmoothCase>& info) {
                             const SmoothCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "_d"
                                 + std::to_string(c.d) + "_space" + std::to_string(static_cast<int>(c.sigmaSpace));
                         });

// A photograph-like picture: a gentle slope in every channel with noise of a few levels.
cv::Mat slopePicture(int width, int height, uint32_t seed)
{
    std::mt19937 random(seed);
    cv::Mat image(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c)
                image.ptr<unsigned char>(y)[4 * x + c]
                    = static_cast<unsigned char>((x * 3 + y * 2 + c * 40 + random() % 5) % 200);
        }
    }
    return image;
}

struct RoundingCase {
    const char* what;
    int width;
    uint32_t seed;
};

// Most pixels come out the same whatever the order of the float operations; in these pictures one
// byte shows it (each found by changing that one step of the order).
const RoundingCase kRoundingCases[] = {
    {"vector part: value x weight + sum in one rounding", 64, 45},
    {"row end: a group of four summed as (0 + 2) + (1 + 3)", 31, 527},
    {"row end: the neighbour after the last group added in one rounding", 31, 270},
};

TEST(BilateralSmooth, RoundingOrderIsTheLibrarys)
{
    for (const RoundingCase& c : kRoundingCases) {
        SCOPED_TRACE(c.what);
        expectLibrarysBytes(slopePicture(c.width, 40, c.seed), 8, 16, 4);
    }
}

// Four channels are read as the picture's first three: the fourth never changes the result.
TEST(BilateralSmooth, FourthChannelIsNotRead)
{
    cv::Mat source = picture(45, 6, 4, Pattern::kGradient, 9);
    cv::Mat before;
    ASSERT_TRUE(bilateralSmooth(source, before, 8, 16, 4, nullptr));
    std::mt19937 random(3);
    for (int y = 0; y < source.rows; ++y) {
        for (int x = 0; x < source.cols; ++x)
            source.ptr<unsigned char>(y)[4 * x + 3] = static_cast<unsigned char>(random());
    }
    cv::Mat after;
    ASSERT_TRUE(bilateralSmooth(source, after, 8, 16, 4, nullptr));
    EXPECT_EQ(differingBytes(before, after), 0);
}

TEST(BilateralSmooth, CancelledRunStops)
{
    const cv::Mat source = picture(200, 120, 4, Pattern::kNoise, 5);
    std::atomic<bool> cancel{true};
    cv::Mat smoothed;
    EXPECT_FALSE(bilateralSmooth(source, smoothed, 8, 16, 4, &cancel));
}

} // namespace
