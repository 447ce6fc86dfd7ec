// Line art drawn with known strokes comes back as those strokes: their number, ends, widths, and no
// doubled lines; the length filter.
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

// No two strokes run side by side: away from their junctions, no point of one stroke lies within a
// stroke width of another stroke.
void expectNoDoubledLines(const std::vector<CenterlineStroke>& strokes)
{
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

// The ink's own width in the middle half of a straight stroke drawn from `from` to `to`: the ink
// pixels whose centres project there, per pixel of length.
float inkWidthBetween(const cv::Mat& mask, cv::Point2f from, cv::Point2f to)
{
    const cv::Point2f along = to - from;
    const float length = std::hypot(along.x, along.y);
    const cv::Point2f unitAlong = along / length;
    int count = 0;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            const float t = (cv::Point2f(static_cast<float>(x), static_cast<float>(y)) - from).dot(unitAlong);
            if (mask.at<unsigned char>(y, x) != 0 && t >= 0.25f * length && t < 0.75f * length)
                ++count;
        }
    return static_cast<float>(count) / (0.5f * length);
}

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

// The strokes drawn at their widths with round ends and joins, as a mask of `size`: drawn four times
// larger and scaled down, a pixel counting as drawn when half of it is.
cv::Mat rendered(const std::vector<CenterlineStroke>& strokes, cv::Size size)
{
    constexpr int kScale = 4;
    cv::Mat large(size * kScale, CV_8U, cv::Scalar(0));
    for (const CenterlineStroke& stroke : strokes) {
        const std::vector<cv::Point2f> points = sampled(stroke);
        const int thickness = std::max(1, static_cast<int>(std::lround(stroke.width * kScale)));
        auto at = [](cv::Point2f p) {
            return cv::Point(static_cast<int>(std::lround(p.x * kScale - 0.5f)),
                             static_cast<int>(std::lround(p.y * kScale - 0.5f)));
        };
        for (size_t i = 0; i < points.size(); ++i)
            cv::line(large, at(points[i]), at(points[i + 1 < points.size() ? i + 1 : i]), 255, thickness);
    }
    cv::Mat small;
    cv::resize(large, small, size, 0, 0, cv::INTER_AREA);
    return small >= 128;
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
