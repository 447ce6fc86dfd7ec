// Line art drawn with known strokes comes back as those strokes: their number, ends, widths, and no
// doubled lines; cancellation and the length filter.
#include "centerline/Centerline.h"

#include <opencv2/imgproc.hpp>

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

TracePoint endOf(const CenterlineStroke& stroke)
{
    const TraceCurve& last = stroke.curves.back();
    return last.nType == 3 ? last.pt3 : last.pt2;
}

// Pixel indices to the result's pixel-corner coordinates.
cv::Point2f corner(cv::Point2f p)
{
    return p + cv::Point2f(0.5f, 0.5f);
}

float distance(TracePoint a, cv::Point2f b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Points along a stroke's segments, every pixel or so.
std::vector<cv::Point2f> sampled(const CenterlineStroke& stroke)
{
    std::vector<cv::Point2f> points;
    TracePoint at = stroke.curves.front().pt1;
    for (const TraceCurve& c : stroke.curves) {
        if (c.nType == 2) {
            for (int i = 0; i <= 16; ++i)
                points.emplace_back(c.pt1.x + (c.pt2.x - c.pt1.x) * i / 16.0f,
                                    c.pt1.y + (c.pt2.y - c.pt1.y) * i / 16.0f);
            at = c.pt2;
        } else if (c.nType == 3) {
            for (int i = 0; i <= 16; ++i) {
                const float t = i / 16.0f;
                const float s = 1 - t;
                points.emplace_back(
                    s * s * s * at.x + 3 * s * s * t * c.pt1.x + 3 * s * t * t * c.pt2.x + t * t * t * c.pt3.x,
                    s * s * s * at.y + 3 * s * s * t * c.pt1.y + 3 * s * t * t * c.pt2.y + t * t * t * c.pt3.y);
            }
            at = c.pt3;
        }
    }
    return points;
}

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
                             : std::min(distance(stroke.curves.front().pt1, corner(drawn.from))
                                            + distance(endOf(stroke), corner(drawn.to)),
                                        distance(stroke.curves.front().pt1, corner(drawn.to))
                                            + distance(endOf(stroke), corner(drawn.from)))
                        <= 2.0f)
                found = &stroke;
        }
        ASSERT_NE(found, nullptr) << "no stroke from " << drawn.from << " to " << drawn.to;
        EXPECT_NEAR(found->width, inkWidth, 0.1f * inkWidth);
    }
    for (cv::Point2f junction : c.junctionPoints) {
        int meeting = 0;
        for (const CenterlineStroke& stroke : strokes)
            for (const cv::Point2f& p : sampled(stroke))
                if (std::hypot(p.x - corner(junction).x, p.y - corner(junction).y) <= 1.5f) {
                    ++meeting;
                    break;
                }
        EXPECT_GE(meeting, 2) << "junction " << junction;
    }
}

// No two strokes run side by side: away from their junctions, no point of one stroke lies within a
// stroke width of another stroke.
TEST_P(CenterlineLineArtTest, NoDoubledLines)
{
    const std::vector<CenterlineStroke> strokes = trace();
    for (size_t a = 0; a < strokes.size(); ++a) {
        for (size_t b = a + 1; b < strokes.size(); ++b) {
            const std::vector<cv::Point2f> pa = sampled(strokes[a]);
            const std::vector<cv::Point2f> pb = sampled(strokes[b]);
            int close = 0;
            for (const cv::Point2f& p : pa)
                for (const cv::Point2f& q : pb)
                    if (cv::norm(p - q) < strokes[a].width * 0.5f) {
                        ++close;
                        break;
                    }
            // Strokes crossing or meeting share a stretch about one width long.
            EXPECT_LE(close, static_cast<int>(pa.size() / 4)) << "strokes " << a << " and " << b;
        }
    }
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
        cases.push_back({"Grid",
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
                         {{30, 30}, {70, 70}, {110, 110}}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drawn, CenterlineLineArtTest, testing::ValuesIn(lineArtCases()),
                         [](const testing::TestParamInfo<LineArtCase>& info) {
                             return std::string(info.param.name) + "Thickness" + std::to_string(info.param.thickness);
                         });

TEST(CenterlineTest, EmptyMaskGivesNoStroke)
{
    std::vector<CenterlineStroke> strokes;
    EXPECT_TRUE(traceCenterlines(cv::Mat(20, 20, CV_8U, cv::Scalar(0)), {}, strokes));
    EXPECT_TRUE(strokes.empty());
}

TEST(CenterlineTest, CancelledTraceGivesFalseAndNothing)
{
    cv::Mat mask(60, 60, CV_8U, cv::Scalar(0));
    cv::line(mask, {5, 5}, {55, 55}, 255, 5);
    const std::atomic<bool> cancel{true};
    std::vector<CenterlineStroke> strokes(1);
    EXPECT_FALSE(traceCenterlines(mask, {}, strokes, &cancel));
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

} // namespace
