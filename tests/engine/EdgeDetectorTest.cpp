// The Edge-mode edge detector gives cv::Canny(grey, edges, low, high, 3, false)'s bytes: pictures that
// hit each of its rules, compared byte for byte with the library's detector.
#include "engine/EdgeDetector.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Painter = std::function<unsigned char(int x, int y)>;

cv::Mat picture(int width, int height, const Painter& paint)
{
    cv::Mat grey(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.at<unsigned char>(y, x) = paint(x, y);
    return grey;
}

cv::Mat noise(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    return picture(width, height, [&](int, int) { return static_cast<unsigned char>(byte(random)); });
}

// Noise smoothed as the Edge preview smooths its grey picture: long chains of weak maxima.
cv::Mat smoothNoise(int width, int height, unsigned seed)
{
    cv::Mat smoothed;
    cv::blur(noise(width, height, seed), smoothed, cv::Size(3, 3));
    return smoothed;
}

// A picture drawn in ASCII: '.' is 0, '#' is 255, a digit d is 25 × d.
cv::Mat drawn(const std::vector<std::string>& rows)
{
    return picture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), [&](int x, int y) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        return static_cast<unsigned char>(c == '.' ? 0 : c == '#' ? 255 : 25 * (c - '0'));
    });
}

// Where two edge maps first differ, for the failure message.
std::string firstDifference(const cv::Mat& ours, const cv::Mat& library)
{
    for (int y = 0; y < ours.rows; ++y)
        for (int x = 0; x < ours.cols; ++x)
            if (ours.at<unsigned char>(y, x) != library.at<unsigned char>(y, x))
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): ours "
                    + std::to_string(ours.at<unsigned char>(y, x)) + ", library "
                    + std::to_string(library.at<unsigned char>(y, x));
    return "none";
}

struct Case {
    const char* name;
    cv::Mat grey;
    int low;
    int high;
};

// A vertical step of d grey levels gives one maximum of magnitude exactly 4 × d, on the column left of
// the step; rows below change d to make strong and weak parts of one edge.
cv::Mat step(int width, int height, const std::function<int(int y)>& levels)
{
    return picture(width, height,
                   [&](int x, int y) { return static_cast<unsigned char>(x < width / 2 ? 0 : levels(y)); });
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto add = [&](const char* name, const cv::Mat& grey, std::vector<std::pair<int, int>> thresholds) {
        for (const auto& [low, high] : thresholds)
            all.push_back({name, grey, low, high});
    };
    const std::vector<std::pair<int, int>> engine = {{1, 3}, {60, 180}, {255, 765}, {0, 0}};
    add("flat", picture(20, 15, [](int, int) { return 128; }), engine);
    add("vertical step", step(21, 17, [](int) { return 200; }), engine);
    add("horizontal step", picture(17, 21, [](int, int y) { return y < 9 ? 30 : 220; }), engine);
    add("diagonal ramp down-right", picture(23, 19, [](int x, int y) { return 5 * (x + y); }), engine);
    add("diagonal ramp up-right", picture(23, 19, [](int x, int y) { return 100 + 5 * (x - y); }), engine);
    add("steep ramp", picture(19, 23, [](int x, int y) { return 7 * y + x; }), engine);
    add("shallow ramp", picture(23, 19, [](int x, int y) { return 7 * x + y; }), engine);
    add("checkerboard", picture(16, 16, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }), engine);
    add("noise", noise(37, 29, 1), engine);
    add("smooth noise", smoothNoise(64, 48, 2), {{1, 3}, {10, 30}, {20, 60}, {60, 180}});
    add("one pixel", noise(1, 1, 3), engine);
    add("one row", noise(31, 1, 4), engine);
    add("one column", noise(1, 31, 5), engine);
    add("two rows", noise(31, 2, 6), engine);
    add("two columns", noise(2, 31, 7), engine);
    add("three rows", noise(31, 3, 8), engine);
    add("five rows", noise(17, 5, 9), engine);
    add("tall and narrow", smoothNoise(3, 101, 10), {{1, 3}, {20, 60}});
    // Magnitude 60 at the step: above low 59, not above low 60; above high 59, not above high 60.
    const cv::Mat step15 = step(12, 9, [](int) { return 15; });
    add("magnitude at the thresholds", step15, {{60, 180}, {59, 60}, {59, 59}, {60, 60}, {59, 177}});
    // Magnitude 100 on the upper rows, 60 on the lower: the weak part is an edge only through the strong.
    add("weak edge joined to a strong one", step(12, 40, [](int y) { return y < 5 ? 25 : 15; }), {{59, 99}, {59, 100}});
    // The same across the middle row, where the two threads' halves meet.
    add("edge grown across the halves", step(9, 200, [](int y) { return y < 190 ? 15 : 25; }), {{59, 99}, {59, 100}});
    add("thresholds given high first", noise(25, 25, 11), {{180, 60}});
    add("large smooth noise", smoothNoise(301, 211, 12), {{1, 3}, {10, 30}, {60, 180}});
    add("ties and diagonals",
        drawn({"..........", "..#.......", "...#......", "....##....", "....##....", "......#...", ".5.....#..",
               ".55.......", ".555......", ".........."}),
        engine);
    return all;
}

TEST(EdgeDetector, GivesTheLibraryDetectorsBytes)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", thresholds " + std::to_string(c.low) + " / " + std::to_string(c.high));
        cv::Mat library;
        cv::Canny(c.grey, library, c.low, c.high, 3, false);
        cv::Mat ours;
        ASSERT_TRUE(detectEdges(c.grey, ours, c.low, c.high, nullptr));
        ASSERT_EQ(ours.size(), c.grey.size());
        ASSERT_EQ(ours.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero(ours != library), 0) << firstDifference(ours, library);
    }
}

TEST(EdgeDetector, ReadsTheRowsOfARegionOnly)
{
    // A picture inside a larger one, rows with gaps between them: its own borders are repeated.
    const cv::Mat whole = smoothNoise(80, 60, 13);
    const cv::Mat region = whole(cv::Rect(7, 5, 50, 40));
    cv::Mat library;
    cv::Canny(region.clone(), library, 10, 30, 3, false);
    cv::Mat ours;
    ASSERT_TRUE(detectEdges(region, ours, 10, 30, nullptr));
    EXPECT_EQ(cv::countNonZero(ours != library), 0) << firstDifference(ours, library);
}

TEST(EdgeDetector, CancelledRunReportsFalse)
{
    const std::atomic<bool> cancel{true};
    cv::Mat edges;
    EXPECT_FALSE(detectEdges(smoothNoise(40, 30, 14), edges, 10, 30, &cancel));
}

} // namespace
