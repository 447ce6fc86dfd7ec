// Distance maps against OpenCV's exact distance transform: the same distances on drawn shapes, noise,
// ink that reaches the picture's edge, and pictures one pixel thin; squared distances whole.
#include "support/DistanceMap.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// One picture of the comparison: draw receives a mask of this size with every pixel unset and sets
// its ink to 255. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct DistanceCase {
    const char* name;
    cv::Size size;
    std::function<void(cv::Mat&)> draw;
};

// Sets each pixel independently with probability inkShare. The fixed seed gives the same picture
// on every run, so a failing coordinate can be found again.
cv::Mat noise(cv::Size size, double inkShare, int seed)
{
    cv::RNG random(static_cast<uint64_t>(seed));
    cv::Mat mask(size, CV_8U);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            mask.at<unsigned char>(y, x) = random.uniform(0.0, 1.0) < inkShare ? 255 : 0;
    return mask;
}

// The widest picture has 3000 columns, and 3000 squared is 9,000,000, below the 16,777,216 up to
// which a float holds every whole number. OpenCV's result can therefore be demanded exactly.
const DistanceCase kCases[] = {
    {"Lines",
     {140, 90},
     [](cv::Mat& m) {
         cv::line(m, {5, 5}, {130, 80}, 255, 7);
         cv::line(m, {10, 80}, {120, 10}, 255, 2);
     }},
    {"FilledDiscAndRing",
     {160, 120},
     [](cv::Mat& m) {
         cv::circle(m, {60, 60}, 45, 255, cv::FILLED);
         cv::circle(m, {120, 60}, 30, 255, 9);
     }},
    {"InkAcrossTheEdges",
     {100, 70},
     [](cv::Mat& m) {
         m.setTo(255);
         cv::circle(m, {70, 30}, 6, 0, cv::FILLED);
     }},
    {"OneUnsetPixel",
     {61, 47},
     [](cv::Mat& m) {
         // The only unset pixel is the bottom left corner, so distances grow across the whole
         // picture, up to a squared 60 * 60 + 46 * 46 = 5716 at the top right.
         m.setTo(255);
         m.at<unsigned char>(46, 0) = 0;
     }},
    {"SparseNoise", {123, 77}, [](cv::Mat& m) { noise(m.size(), 0.2, 1).copyTo(m); }},
    {"DenseNoise", {123, 77}, [](cv::Mat& m) { noise(m.size(), 0.9, 2).copyTo(m); }},
    {"VeryDenseNoise", {200, 150}, [](cv::Mat& m) { noise(m.size(), 0.995, 3).copyTo(m); }},
    {"OneRow", {90, 1}, [](cv::Mat& m) { noise(m.size(), 0.7, 4).copyTo(m); }},
    {"OneColumn", {1, 90}, [](cv::Mat& m) { noise(m.size(), 0.7, 5).copyTo(m); }},
    {"OnePixelPicture", {1, 1}, [](cv::Mat& m) { m.setTo(0); }},
    {"NoInk", {40, 30}, [](cv::Mat& m) { m.setTo(0); }},
    {"WideRowsOfBlankAndInk",
     {3000, 12},
     [](cv::Mat& m) {
         // Rows 4 to 8 are ink. On row 6 the blank rows 3 and 9 are 3 away, so the single unset
         // pixel in the last column shortens distances only in the columns close to it.
         m.rowRange(4, 9).setTo(255);
         m.at<unsigned char>(6, 2999) = 0;
     }},
};

class DistanceMapTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceMapTest, SameAsOpenCvsExactTransform)
{
    cv::Mat mask(GetParam().size, CV_8U, cv::Scalar(0));
    GetParam().draw(mask);
    cv::Mat expected;
    cv::distanceTransform(mask, expected, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    const cv::Mat distance = distanceMap(mask);
    ASSERT_EQ(distance.type(), CV_32F);
    ASSERT_EQ(distance.size(), mask.size());
    const cv::Mat squared = squaredDistanceMap(mask);
    ASSERT_EQ(squared.type(), CV_32S);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            ASSERT_EQ(distance.at<float>(y, x), expected.at<float>(y, x)) << "at " << x << ", " << y;
            // The root is taken in double and rounded to float once, which ties the two maps
            // together without a tolerance.
            const double root = std::sqrt(static_cast<double>(squared.at<int32_t>(y, x)));
            ASSERT_EQ(static_cast<float>(root), distance.at<float>(y, x)) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Masks, DistanceMapTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

// Beyond 4096 pixels a float no longer holds every squared distance: OpenCV's transform then picks
// wrong parabolas and gives distances above 1 even on unset pixels of a picture 9000 wide. Here every
// distance is the nearest unset pixel's, found by trying them all.
TEST(DistanceMap, WidePicturesStayExact)
{
    // Squared distances here can reach 8999 * 8999 + 4 * 4 = 80,982,017, too large for a float to
    // hold each one but well within int32_t.
    cv::Mat mask(5, 9000, CV_8U, cv::Scalar(255));
    cv::RNG random(7);
    std::vector<cv::Point> unset;
    for (int k = 0; k < 300; ++k) {
        // The upper bounds are exclusive, so the point lies inside the mask. A point drawn twice
        // does not change the minimum.
        const cv::Point p(random.uniform(0, mask.cols), random.uniform(0, mask.rows));
        mask.at<unsigned char>(p) = 0;
        unset.push_back(p);
    }
    const cv::Mat squared = squaredDistanceMap(mask);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            int64_t nearest = INT64_MAX;
            for (const cv::Point& p : unset)
                nearest = std::min<int64_t>(nearest, int64_t{p.x - x} * (p.x - x) + int64_t{p.y - y} * (p.y - y));
            ASSERT_EQ(squared.at<int32_t>(y, x), nearest) << "at " << x << ", " << y;
        }
}

TEST(DistanceMap, PictureWithoutUnsetPixelCountsItsEdgeAsFar)
{
    const cv::Mat mask(20, 30, CV_8U, cv::Scalar(255));
    const cv::Mat squared = squaredDistanceMap(mask);
    double least = 0.0;
    cv::minMaxLoc(squared, &least);
    // 50 is the height plus the width, more than the picture's diagonal of about 35, so no pixel
    // may look as if an unset one were inside the picture.
    EXPECT_GE(least, 50.0 * 50.0);
}

TEST(DistanceMap, EmptyPictureGivesEmptyMap)
{
    EXPECT_TRUE(distanceMap(cv::Mat(0, 0, CV_8U)).empty());
}

} // namespace
