// The enlargement a detailed trace reads: bands of rows on two threads give the rows of one resize
// of the whole picture, and a cancel stops it.
#include "engine/EnlargeCubic.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct EnlargeCase {
    const char* name;
    int32_t rows;
    int32_t channels;
    int32_t detail;
};

class Enlarge : public ::testing::TestWithParam<EnlargeCase> {};

// The rows made in bands on two threads are those of one cv::resize of the whole picture.
TEST_P(Enlarge, GivesTheRowsOfOneResizeOfTheWholePicture)
{
    const EnlargeCase& c = GetParam();
    cv::Mat picture(c.rows, 37, CV_8UC(c.channels));
    cv::randu(picture, 0, 256);
    cv::Mat whole;
    cv::resize(picture, whole, cv::Size(picture.cols * c.detail, picture.rows * c.detail), 0, 0, cv::INTER_CUBIC);
    cv::Mat banded(whole.size(), whole.type(), cv::Scalar::all(0));
    std::vector<int32_t> delivered(static_cast<size_t>(whole.rows), 0);
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(enlargeRowsCubic(picture, c.detail, cancel, [&](int32_t, int32_t y, const unsigned char* row) {
        std::memcpy(banded.ptr(y), row, whole.step[0]);
        ++delivered[static_cast<size_t>(y)];
    }));
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), 1), whole.rows);
    EXPECT_EQ(cv::norm(banded, whole, cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Enlarge,
                         ::testing::Values(EnlargeCase{"OneRow", 1, 1, 2}, EnlargeCase{"FewRows", 5, 3, 4},
                                           EnlargeCase{"OneBandAndABit", 33, 1, 3},
                                           EnlargeCase{"SeveralBands", 130, 3, 2},
                                           EnlargeCase{"SeveralBandsByThree", 130, 1, 3},
                                           EnlargeCase{"SeveralBandsByFour", 100, 3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnlargeTest, ACancelStopsTheRowsAndReportsFalse)
{
    cv::Mat picture(200, 20, CV_8UC1, cv::Scalar(90));
    std::atomic<bool> cancel{false};
    std::atomic<int32_t> delivered{0};
    EXPECT_FALSE(enlargeRowsCubic(picture, 2, cancel, [&](int32_t, int32_t, const unsigned char*) {
        if (++delivered == 10)
            cancel = true;
    }));
    // Each half stops after the row it is handing over when the flag is seen.
    EXPECT_LT(delivered.load(), 200 * 2);
}

} // namespace
