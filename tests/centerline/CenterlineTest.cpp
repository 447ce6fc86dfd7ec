// Line art drawn with known strokes comes back as those strokes: their number, ends, widths, and no
// doubled lines; the length filter, dots, bands and straight strokes at an angle, letters.
#include "StrokeChecks.h"
#include "centerline/Centerline.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A drawn stroke in pixel indices, as given to cv::line; an arc or circle has no ends.
struct DrawnStroke {
    cv::Point2f from;
    cv::Point2f to;
    bool closed = false;
};

struct LineArtCase {
    const char* name;
    int thickness; // as given to cv::line: the ink is 2 × ((thickness + 1) / 2) + 1 pixels wide
    std::function<void(cv::Mat&, int)> draw;
    std::vector<DrawnStroke> strokes;
    int junctions;
    std::vector<cv::Point2f> junctionPoints;
};

class CenterlineLineArtTest : public testing::TestWithParam<LineArtCase> {
protected:
    std::vector<CenterlineStroke> trace()
    {
        cv::Mat mask(140, 140, CV_8U, cv::Scalar(0));
        GetParam().draw(mask, GetParam().thickness);
        std::vector<CenterlineStroke> strokes;
        EXPECT_TRUE(traceCenterlines(mask, {}, strokes));
        return strokes;
    }
};

TEST_P(CenterlineLineArtTest, OneStrokePerDrawnStrokeWithItsEndsAndWidth)
{
    const LineArtCase& c = GetParam();
    const std::vector<CenterlineStroke> strokes = trace();
    ASSERT_GE(strokes.size(), c.strokes.size());
    EXPECT_LE(strokes.size(), c.strokes.size() + static_cast<size_t>(c.junctions));
    const float inkWidth = static_cast<float>(2 * ((c.thickness + 1) / 2) + 1);
    for (const DrawnStroke& drawn : c.strokes) {
        const CenterlineStroke* found = nullptr;
        for (const CenterlineStroke& stroke : strokes) {
            if (drawn.closed ? stroke.closed
                             : std::min(std::max(distance(stroke.curves.front().pt1, corner(drawn.from)),
                                                 distance(endOf(stroke), corner(drawn.to))),
                                        std::max(distance(stroke.curves.front().pt1, corner(drawn.to)),
                                                 distance(endOf(stroke), corner(drawn.from))))
                        <= 1.0f)
                found = &stroke;
        }
        ASSERT_NE(found, nullptr) << "no stroke from " << drawn.from << " to " << drawn.to;
        EXPECT_NEAR(found->width, inkWidth, 0.1f * inkWidth);
    }
    for (cv::Point2f junction : c.junctionPoints) {
        int meeting = 0;
        for (const CenterlineStroke& stroke : strokes)
            for (const cv::Point2f& p : sampled(stroke))
                if (std::hypot(p.x - corner(junction).x, p.y - corner(junction).y) <= 1.0f) {
                    ++meeting;
                    break;
                }
        EXPECT_GE(meeting, 2) << "junction " << junction;
    }
}

TEST_P(CenterlineLineArtTest, NoDoubledLines)
{
    expectNoDoubledLines(trace());
}

std::vector<LineArtCase> lineArtCases()
{
    std::vector<LineArtCase> cases;
    for (int t : {2, 4, 5, 8}) {
        const std::string w = std::to_string(t);
        cases.push_back({"Horizontal",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::line(m, {20, 70}, {120, 70}, 255, th);
                         },
                         {{{20, 70}, {120, 70}}},
                         0,
                         {}});
        cases.push_back({"Vertical",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::line(m, {70, 20}, {70, 120}, 255, th);
                         },
                         {{{70, 20}, {70, 120}}},
                         0,
                         {}});
        cases.push_back({"Circle",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::circle(m, {70, 70}, 45, 255, th);
                         },
                         {{{}, {}, true}},
                         0,
                         {}});
        // A third of a circle and more, open at the top; its ends where cv::ellipse puts them.
        cases.push_back({"Arc",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::ellipse(m, {70, 70}, {45, 45}, 0, 200, 340, 255, th);
                         },
                         {{{70 + 45 * std::cos(200 * CV_PI / 180), 70 + 45 * std::sin(200 * CV_PI / 180)},
                           {70 + 45 * std::cos(340 * CV_PI / 180), 70 + 45 * std::sin(340 * CV_PI / 180)}}},
                         0,
                         {}});
        cases.push_back({"X",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::line(m, {20, 70}, {120, 70}, 255, th);
                             cv::line(m, {70, 20}, {70, 120}, 255, th);
                         },
                         {{{20, 70}, {120, 70}}, {{70, 20}, {70, 120}}},
                         1,
                         {{70, 70}}});
        cases.push_back({"T",
                         t,
                         [](cv::Mat& m, int th) {
                             cv::line(m, {20, 30}, {120, 30}, 255, th);
                             cv::line(m, {70, 30}, {70, 120}, 255, th);
                         },
                         {{{20, 30}, {120, 30}}, {{70, 30}, {70, 120}}},
                         1,
                         {{70, 30}}});
        cases.push_back(
            {"Grid",
             t,
             [](cv::Mat& m, int th) {
                 for (int i = 30; i <= 110; i += 40) {
                     cv::line(m, {i, 20}, {i, 120}, 255, th);
                     cv::line(m, {20, i}, {120, i}, 255, th);
                 }
             },
             {{{30, 20}, {30, 120}},
              {{70, 20}, {70, 120}},
              {{110, 20}, {110, 120}},
              {{20, 30}, {120, 30}},
              {{20, 70}, {120, 70}},
              {{20, 110}, {120, 110}}},
             9,
             {{30, 30}, {70, 30}, {110, 30}, {30, 70}, {70, 70}, {110, 70}, {30, 110}, {70, 110}, {110, 110}}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineLineArtTest, testing::ValuesIn(lineArtCases()),
                         [](const testing::TestParamInfo<LineArtCase>& info) {
                             return std::string(info.param.name) + "Thickness" + std::to_string(info.param.thickness);
                         });

// Curves stay on the drawn curve: every point of the strokes of a circle and of an arc within a pixel
// of their radius, at every pen.
TEST(CenterlineTest, CirclesAndArcsKeepTheirRadius)
{
    for (int thickness : {2, 4, 5, 8}) {
        for (const bool whole : {true, false}) {
            cv::Mat mask(140, 140, CV_8U, cv::Scalar(0));
            cv::ellipse(mask, {70, 70}, {45, 45}, 0, whole ? 0 : 200, whole ? 360 : 340, 255, thickness);
            std::vector<CenterlineStroke> strokes;
            ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
            ASSERT_EQ(strokes.size(), 1u) << "pen " << thickness;
            EXPECT_EQ(strokes[0].closed, whole);
            for (const cv::Point2f& p : sampled(strokes[0]))
                ASSERT_NEAR(cv::norm(p - corner({70, 70})), 45.0, 1.0) << "pen " << thickness << " at " << p;
        }
    }
}

// Any ink at all, from noise to solid, in pictures down to one pixel: the trace finishes, and every
// stroke has a start, a finite width and its points on the picture.
TEST(CenterlineTest, RandomInkOfEveryDensityTracesCleanly)
{
    cv::RNG random(11);
    for (const cv::Size size :
         {cv::Size(1, 1), cv::Size(1, 40), cv::Size(40, 1), cv::Size(3, 3), cv::Size(64, 48), cv::Size(180, 140)}) {
        for (const double density : {0.05, 0.3, 0.5, 0.8, 0.97, 1.0}) {
            cv::Mat mask(size, CV_8U, cv::Scalar(0));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    mask.at<unsigned char>(y, x) = random.uniform(0.0, 1.0) < density ? 255 : 0;
            // Some pen lines and blots over the noise.
            for (int k = 0; k < 4; ++k) {
                const cv::Point a(random.uniform(0, size.width), random.uniform(0, size.height));
                const cv::Point b(random.uniform(0, size.width), random.uniform(0, size.height));
                cv::line(mask, a, b, 255, random.uniform(1, 12));
                cv::circle(mask, b, random.uniform(1, 30), random.uniform(0, 2) * 255, cv::FILLED);
            }
            std::vector<CenterlineStroke> strokes;
            ASSERT_TRUE(traceCenterlines(mask, {}, strokes)) << size << " at " << density;
            for (const CenterlineStroke& stroke : strokes) {
                ASSERT_GE(stroke.curves.size(), 2u);
                ASSERT_EQ(stroke.curves.front().nType, 1);
                ASSERT_TRUE(std::isfinite(stroke.width) && stroke.width > 0.0f);
                for (const cv::Point2f& p : sampled(stroke)) {
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                    ASSERT_GE(p.x, -1.0f);
                    ASSERT_GE(p.y, -1.0f)
                        << size << " at " << density << " width " << stroke.width << " curves " << stroke.curves.size();
                    ASSERT_LE(p.x, size.width + 1.0f);
                    ASSERT_LE(p.y, size.height + 1.0f);
                }
            }
        }
    }
}

TEST(CenterlineTest, EmptyMaskGivesNoStroke)
{
    std::vector<CenterlineStroke> strokes;
    EXPECT_TRUE(traceCenterlines(cv::Mat(20, 20, CV_8U, cv::Scalar(0)), {}, strokes));
    EXPECT_TRUE(strokes.empty());
}

TEST(CenterlineTest, MinimumLengthDropsShortStrokesOnly)
{
    cv::Mat mask(60, 100, CV_8U, cv::Scalar(0));
    cv::line(mask, {10, 10}, {90, 10}, 255, 3);
    cv::line(mask, {10, 40}, {18, 40}, 255, 3);
    mask.at<unsigned char>(50, 50) = 255;
    std::vector<CenterlineStroke> all;
    ASSERT_TRUE(traceCenterlines(mask, {}, all));
    EXPECT_EQ(all.size(), 3u);
    std::vector<CenterlineStroke> kept;
    ASSERT_TRUE(traceCenterlines(mask, {1.0, 20.0}, kept));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(kept[0].length, 70.0);
}

// The length limit drops lone specks measured as drawn: a dot as wide as the limit stays, and so does
// a short bar between two strokes, which is no speck.
TEST(CenterlineTest, MinimumLengthKeepsWideDotsAndShortBarsBetweenStrokes)
{
    cv::Mat mask(60, 100, CV_8U, cv::Scalar(0));
    cv::circle(mask, {20, 20}, 3, 255, cv::FILLED);
    mask.at<unsigned char>(20, 60) = 255;
    cv::line(mask, {40, 35}, {40, 55}, 255, 1);
    cv::line(mask, {46, 35}, {46, 55}, 255, 1);
    cv::line(mask, {40, 45}, {46, 45}, 255, 1);
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {1.0, 6.0}, strokes));
    int dots = 0;
    int bars = 0;
    for (const CenterlineStroke& stroke : strokes) {
        const TracePoint start = stroke.curves.front().pt1;
        dots += std::hypot(start.x - 20.5f, start.y - 20.5f) < 3.0f;
        EXPECT_GT(std::hypot(start.x - 60.5f, start.y - 20.5f), 1.0f) << "the single pixel is a speck";
        bars += std::abs(start.y - endOf(stroke).y) < 1.0f && stroke.length < 8.0 && start.y > 30.0f;
    }
    EXPECT_EQ(dots, 1);
    EXPECT_EQ(bars, 1);
}

// A dot of ink is one short stroke at the dot.
TEST(CenterlineTest, DotIsOneShortStroke)
{
    cv::Mat mask(20, 20, CV_8U, cv::Scalar(0));
    cv::circle(mask, {10, 10}, 2, 255, cv::FILLED);
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].curves.front().pt1.x, 10.5f, 2.0f);
    EXPECT_NEAR(strokes[0].curves.front().pt1.y, 10.5f, 2.0f);
    EXPECT_LE(strokes[0].length, 4.0);
}

// A band of ink of an even width has no middle pixel: its stroke runs on the border between the two
// middle rows, not along one of them, and one of odd width along its middle row.
class CenterlineBandTest : public testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(CenterlineBandTest, StrokeRunsDownTheMiddleOfTheInk)
{
    const auto& [vertical, width] = GetParam();
    cv::Mat mask(60, 100, CV_8U, cv::Scalar(0));
    mask(cv::Rect(10, 20, 80, width)).setTo(255);
    if (vertical)
        mask = mask.t();
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_EQ(strokes.size(), 1u);
    const float middle = 20.0f + width / 2.0f;
    for (const cv::Point2f& p : sampled(strokes[0])) {
        const cv::Point2f q = vertical ? cv::Point2f(p.y, p.x) : p;
        if (q.x > 10.0f + width && q.x < 90.0f - width) {
            ASSERT_NEAR(q.y, middle, 0.1f) << "at " << q.x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineBandTest, testing::Combine(testing::Bool(), testing::Values(2, 3, 4, 6)),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Vertical" : "Horizontal") + "Width"
                                 + std::to_string(std::get<1>(info.param));
                         });

struct DiagonalCase {
    const char* name;
    cv::Point from;
    cv::Point to;
};

// A straight stroke at an angle comes back as one stroke as wide as its ink, ending within a pixel of
// the drawn ends (the centres of its round ends).
class CenterlineDiagonalTest : public testing::TestWithParam<std::tuple<DiagonalCase, int>> {};

TEST_P(CenterlineDiagonalTest, WidthAndEndsMatchTheInk)
{
    const auto& [c, thickness] = GetParam();
    cv::Mat mask(140, 140, CV_8U, cv::Scalar(0));
    cv::line(mask, c.from, c.to, 255, thickness);
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_EQ(strokes.size(), 1u);
    const CenterlineStroke& stroke = strokes[0];
    const float inkWidth = inkWidthBetween(mask, c.from, c.to);
    EXPECT_NEAR(stroke.width, inkWidth, 0.1f * inkWidth);
    const TracePoint start = stroke.curves.front().pt1;
    const TracePoint end = endOf(stroke);
    const bool forward = distance(start, corner(c.from)) < distance(start, corner(c.to));
    EXPECT_LE(distance(start, corner(forward ? c.from : c.to)), 1.0f);
    EXPECT_LE(distance(end, corner(forward ? c.to : c.from)), 1.0f);
    // Straight all along: no waves where the thinning left a ladder of side branches, no hooks
    // where it ran into the round ends.
    const cv::Point2f a = corner(c.from);
    const cv::Point2f along = (corner(c.to) - a) / static_cast<float>(cv::norm(corner(c.to) - a));
    float farthest = 0.0f;
    for (const cv::Point2f& p : sampled(stroke))
        farthest = std::max(farthest, static_cast<float>(std::abs((p - a).cross(along))));
    EXPECT_LE(farthest, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineDiagonalTest,
                         testing::Combine(testing::Values(DiagonalCase{"Degrees45", {25, 25}, {115, 115}},
                                                          DiagonalCase{"Degrees30", {15, 100}, {119, 40}},
                                                          DiagonalCase{"Degrees60", {40, 119}, {100, 15}}),
                                          testing::Values(2, 3, 4, 5, 6, 8)),
                         [](const testing::TestParamInfo<std::tuple<DiagonalCase, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Thickness"
                                 + std::to_string(std::get<1>(info.param));
                         });

// Letters of a large font: every stroke as wide as the pen that drew it, and no stroke drawn twice.
class CenterlineLettersTest : public testing::TestWithParam<int> {};

TEST_P(CenterlineLettersTest, StrokesAsWideAsThePenAndNotDoubled)
{
    const int thickness = GetParam();
    cv::Mat mask(150, 420, CV_8U, cv::Scalar(0));
    cv::putText(mask, "BEKRSZ", {15, 120}, cv::FONT_HERSHEY_SIMPLEX, 3.5, 255, thickness, cv::LINE_8);
    // The pen leaves ink of a slightly different width in each direction: the range of straight
    // strokes of the same thickness drawn every 15 degrees.
    float narrowest = 1e9f;
    float widest = 0.0f;
    for (int degrees = 0; degrees < 180; degrees += 15) {
        const float angle = static_cast<float>(degrees) * static_cast<float>(CV_PI) / 180.0f;
        const cv::Point2f centre(80, 80);
        const cv::Point2f half(50.0f * std::cos(angle), 50.0f * std::sin(angle));
        cv::Mat pen(160, 160, CV_8U, cv::Scalar(0));
        cv::line(pen, centre - half, centre + half, 255, thickness);
        const float width = inkWidthBetween(pen, centre - half, centre + half);
        narrowest = std::min(narrowest, width);
        widest = std::max(widest, width);
    }
    std::vector<CenterlineStroke> strokes;
    ASSERT_TRUE(traceCenterlines(mask, {}, strokes));
    ASSERT_GE(strokes.size(), 5u);
    for (const CenterlineStroke& stroke : strokes) {
        // Pieces shorter than the pen is wide are the ink of a junction, not a drawn stroke.
        if (stroke.length < widest)
            continue;
        EXPECT_GE(stroke.width, 0.9f * narrowest) << "stroke of length " << stroke.length;
        EXPECT_LE(stroke.width, 1.1f * widest) << "stroke of length " << stroke.length;
    }
    expectNoDoubledLines(strokes);
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineLettersTest, testing::Values(2, 3, 4, 5, 6, 8),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Thickness" + std::to_string(info.param);
                         });

} // namespace
