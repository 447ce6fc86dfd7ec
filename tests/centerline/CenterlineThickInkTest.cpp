// Thick ink: sharp corners that thin into forks, dense hatching, ragged and tapering strokes, and
// filled areas with lines running into them.
#include "StrokeChecks.h"
#include "centerline/Centerline.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A thick pen's sharp corners (w, V, M, W) thin into forks whose ink the line between two corners
// is handed: it stays a stroke, never a blob twice as wide as the pen.
TEST(CenterlineTest, ThickSharpLettersGiveNoBlobs)
{
    cv::Mat mask(150, 420, CV_8U, cv::Scalar(0));
    cv::putText(mask, "wVMW", {15, 120}, cv::FONT_HERSHEY_SIMPLEX, 2.8, 255, 9, cv::LINE_8);
    cv::Mat pen(60, 100, CV_8U, cv::Scalar(0));
    cv::line(pen, {10, 30}, {90, 30}, 255, 9);
    const float inkWidth = inkWidthBetween(pen, {10, 30}, {90, 30});
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    for (const CenterlineStroke& stroke : strokes)
        EXPECT_LE(stroke.width, 1.5f * inkWidth) << "stroke of length " << stroke.length;
}

// The top corners of a small M: a stem and a diagonal at about 20 degrees thin into a fork a pen or
// two below the corner, whose stub runs on past where the two lines cross. Each diagonal runs from
// its top corner to the middle foot, not from the fork. (At pen 11 the middle of so small an M is
// one blot of ink.)
TEST(CenterlineTest, DiagonalsRunFromTheTopCornersOfAnM)
{
    for (const int pen : {3, 5, 7, 9}) {
        cv::Mat mask(130, 110, CV_8U, cv::Scalar(0));
        cv::putText(mask, "M", {10, 100}, cv::FONT_HERSHEY_SIMPLEX, 2.8, 255, pen, cv::LINE_8);
        const cv::Rect ink = cv::boundingRect(mask);
        std::vector<CenterlineStroke> strokes;
        ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
        std::vector<std::vector<cv::Point2f>> lines;
        for (const CenterlineStroke& stroke : strokes)
            lines.push_back(sampled(stroke));
        // The highest point of each outer third and the lowest of the middle third.
        cv::Point2f corners[2] = {{0, 1e9f}, {0, 1e9f}};
        cv::Point2f foot(0, -1e9f);
        for (const std::vector<cv::Point2f>& line : lines)
            for (const cv::Point2f& p : line) {
                const int third = std::clamp(static_cast<int>(3.0f * (p.x - ink.x) / ink.width), 0, 2);
                if (third == 1 && p.y > foot.y)
                    foot = p;
                if (third != 1 && p.y < corners[third / 2].y)
                    corners[third / 2] = p;
            }
        auto passes = [](const std::vector<cv::Point2f>& line, cv::Point2f by) {
            return std::any_of(line.begin(), line.end(), [&](cv::Point2f p) { return cv::norm(p - by) <= 1.0; });
        };
        for (const cv::Point2f& corner : corners)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const auto& line) { return passes(line, corner) && passes(line, foot); }))
                << "pen " << pen << ": no stroke from " << corner << " to " << foot;
    }
}

// The foot of a V in a thick pen thins into a fork, the two strokes meeting above the corner and a
// stub running on into it. The strokes meet at the corner instead, half a pen above the ink's foot.
class CenterlineSharpCornerTest : public testing::TestWithParam<int> {
protected:
    // The letter drawn with the case's pen.
    cv::Mat letter(const char* text) const
    {
        cv::Mat mask(150, 120, CV_8U, cv::Scalar(0));
        cv::putText(mask, text, {15, 120}, cv::FONT_HERSHEY_SIMPLEX, 3.5, 255, GetParam(), cv::LINE_8);
        return mask;
    }
};

TEST_P(CenterlineSharpCornerTest, StrokesMeetAtTheCornerWithoutAStub)
{
    const cv::Mat mask = letter("V");
    const cv::Rect ink = cv::boundingRect(mask);
    const int foot = ink.y + ink.height - 1;
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_EQ(strokes.size(), 2u);
    // The lower end of each stroke.
    auto lowerEnd = [](const CenterlineStroke& stroke) {
        const TracePoint a = stroke.curves.front().pt1;
        const TracePoint b = endOf(stroke);
        return a.y > b.y ? cv::Point2f(a.x, a.y) : cv::Point2f(b.x, b.y);
    };
    const cv::Point2f left = lowerEnd(strokes[0]);
    const cv::Point2f right = lowerEnd(strokes[1]);
    EXPECT_LE(cv::norm(left - right), 1.0);
    const float pen = strokes[0].width;
    EXPECT_NEAR(left.y, static_cast<float>(foot) + 1.0f - pen / 2.0f, 0.25f * pen) << "pen " << pen;
}

// The apex of an A: a fork whose stub is shorter than the pen is wide, pruned. The strokes meet at
// the apex, half a pen below the ink's top, instead of short of it with their ends bent together.
TEST_P(CenterlineSharpCornerTest, StrokesMeetAtTheApexOfAnA)
{
    const cv::Mat mask = letter("A");
    const int top = cv::boundingRect(mask).y;
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    float highest = 1e9f;
    float pen = 0.0f;
    for (const CenterlineStroke& stroke : strokes)
        for (const cv::Point2f& p : sampled(stroke))
            if (p.y < highest) {
                highest = p.y;
                pen = stroke.width;
            }
    EXPECT_NEAR(highest, static_cast<float>(top) + pen / 2.0f, 0.25f * pen) << "pen " << pen;
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineSharpCornerTest, testing::Values(3, 5, 7, 9, 11),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Thickness" + std::to_string(info.param);
                         });

// Cross-hatching denser than its lines are wide is a known limit: the strokes need not follow the
// drawn lines, but the trace finishes and every stroke stays on the ink.
TEST(CenterlineTest, DenseCrossHatchingGivesStrokesOnTheInk)
{
    cv::Mat mask(160, 160, CV_8U, cv::Scalar(0));
    for (int i = -160; i < 320; i += 5) {
        cv::line(mask, {i, 0}, {i + 160, 160}, 255, 2);
        cv::line(mask, {i, 160}, {i + 160, 0}, 255, 2);
    }
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_FALSE(strokes.empty());
    cv::Mat nearInk;
    cv::dilate(mask, nearInk, cv::Mat());
    int offInk = 0;
    for (const CenterlineStroke& stroke : strokes)
        for (const cv::Point2f& p : sampled(stroke)) {
            const int x = std::clamp(static_cast<int>(p.x), 0, mask.cols - 1);
            const int y = std::clamp(static_cast<int>(p.y), 0, mask.rows - 1);
            offInk += nearInk.at<unsigned char>(y, x) == 0;
        }
    EXPECT_EQ(offInk, 0);
}

// Ragged ink, as a scan leaves it: the width is the ink's mean width, not its narrowest.
TEST(CenterlineTest, RaggedStrokeIsAsWideAsItsInkOnAverage)
{
    cv::Mat mask(40, 140, CV_8U, cv::Scalar(0));
    cv::rectangle(mask, cv::Rect(20, 18, 100, 4), 255, cv::FILLED);
    // Every other column has a pixel more on top: 4.5 pixels of ink per column.
    for (int x = 20; x < 120; x += 2)
        mask.at<unsigned char>(17, x) = 255;
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].width, 4.5f, 0.2f);
}

// A stroke that widens along its length comes as pieces of growing width that share their ends.
TEST(CenterlineTest, TaperingStrokeComesAsPiecesOfTheirOwnWidths)
{
    cv::Mat mask(80, 160, CV_8U, cv::Scalar(0));
    // Discs along the line from radius 1 at the left to 12 at the right: a pen pressed ever harder.
    for (int x = 20; x <= 130; ++x)
        cv::circle(mask, {x, 40}, 1 + (x - 20) / 10, 255, cv::FILLED, cv::LINE_8);
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_GE(strokes.size(), 2u);
    std::sort(strokes.begin(), strokes.end(), [](const CenterlineStroke& a, const CenterlineStroke& b) {
        return std::min(a.curves.front().pt1.x, endOf(a).x) < std::min(b.curves.front().pt1.x, endOf(b).x);
    });
    for (size_t i = 0; i + 1 < strokes.size(); ++i) {
        const TracePoint right
            = strokes[i].curves.front().pt1.x > endOf(strokes[i]).x ? strokes[i].curves.front().pt1 : endOf(strokes[i]);
        const TracePoint left = strokes[i + 1].curves.front().pt1.x < endOf(strokes[i + 1]).x
            ? strokes[i + 1].curves.front().pt1
            : endOf(strokes[i + 1]);
        EXPECT_NEAR(right.x, left.x, 0.01f) << "pieces " << i << " and " << i + 1 << " do not meet";
        EXPECT_NEAR(right.y, left.y, 0.01f) << "pieces " << i << " and " << i + 1 << " do not meet";
        EXPECT_LT(strokes[i].width, strokes[i + 1].width);
    }
    EXPECT_LT(strokes.front().width, 8.0f);
    EXPECT_GT(strokes.back().width, 14.0f);
}

struct FilledAreaCase {
    const char* name;
    std::function<void(cv::Mat&)> drawArea;
    cv::Point lineFrom; // inside the area
    cv::Point lineTo;   // the line's free end
};

// A filled area with a line leaving it: the area is covered by strokes that stay on its ink, and the
// line is one stroke from its free end to the area's border, not a medial axis through the area.
class CenterlineFilledAreaTest : public testing::TestWithParam<std::tuple<FilledAreaCase, int>> {};

TEST_P(CenterlineFilledAreaTest, AreaCoveredAndLineEndsAtItsBorder)
{
    const auto& [c, thickness] = GetParam();
    cv::Mat area(160, 220, CV_8U, cv::Scalar(0));
    c.drawArea(area);
    cv::Mat mask = area.clone();
    cv::line(mask, c.lineFrom, c.lineTo, 255, thickness);
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));

    const cv::Mat drawn = rendered(strokes, mask.size());
    const int ink = cv::countNonZero(mask);
    // The area's corners are rounded off by about the pen's width, and a thin line leaving it may lie
    // half a pixel to one side.
    EXPECT_LE(cv::countNonZero(mask & ~drawn), ink / 25) << "ink the strokes leave uncovered";
    cv::Mat nearInk;
    cv::dilate(mask, nearInk, cv::Mat());
    EXPECT_LE(cv::countNonZero(drawn & ~nearInk), ink / 100) << "strokes drawn off the ink";

    // Distances of each pixel to the area and to the paper around it: the area's border is where both
    // are small.
    cv::Mat toArea;
    cv::Mat toOutside;
    cv::distanceTransform(area == 0, toArea, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::distanceTransform(area, toOutside, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const cv::Point2f freeEnd = corner(cv::Point2f(c.lineTo));
    cv::Mat line(mask.size(), CV_8U, cv::Scalar(0));
    cv::line(line, c.lineFrom, c.lineTo, 255, thickness);
    const float pen = inkWidthBetween(line, c.lineFrom, c.lineTo);
    int lines = 0;
    for (const CenterlineStroke& stroke : strokes) {
        const TracePoint ends[2] = {stroke.curves.front().pt1, endOf(stroke)};
        // The line's free end is placed as a lone line's, within a pixel and a half here where the line
        // leaves the area at 45 degrees.
        const int atFree = distance(ends[0], freeEnd) <= 1.5f ? 0 : distance(ends[1], freeEnd) <= 1.5f ? 1 : -1;
        if (atFree < 0)
            continue;
        ++lines;
        EXPECT_NEAR(stroke.width, pen, 0.1f * pen);
        const TracePoint border = ends[1 - atFree];
        const cv::Point pixel(static_cast<int>(border.x), static_cast<int>(border.y));
        // Where a line flares into the area, or meets it at a sharp angle, the ink in the corner is
        // the area's.
        EXPECT_LE(toArea.at<float>(pixel), std::max(3.0f, 0.5f * pen)) << "line ends short of the area at " << pixel;
        EXPECT_LE(toOutside.at<float>(pixel), 2.0f) << "line runs into the area to " << pixel;
    }
    EXPECT_EQ(lines, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drawn, CenterlineFilledAreaTest,
    testing::Combine(
        testing::Values(FilledAreaCase{"Rectangle",
                                       [](cv::Mat& m) { cv::rectangle(m, cv::Rect(30, 40, 60, 60), 255, cv::FILLED); },
                                       {80, 70},
                                       {180, 70}},
                        FilledAreaCase{"Disc",
                                       [](cv::Mat& m) {
                                           cv::circle(m, {60, 70}, 30, 255, cv::FILLED);
                                       },
                                       {70, 80},
                                       {150, 150}},
                        FilledAreaCase{"RunningOffThePicture",
                                       [](cv::Mat& m) { cv::rectangle(m, cv::Rect(0, 0, 70, 160), 255, cv::FILLED); },
                                       {60, 100},
                                       {170, 20}}),
        testing::Values(2, 4, 8)),
    [](const testing::TestParamInfo<std::tuple<FilledAreaCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) + "Thickness" + std::to_string(std::get<1>(info.param));
    });

} // namespace
