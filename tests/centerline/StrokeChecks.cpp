// What the centreline tests measure on traced strokes.
#include "StrokeChecks.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Turns traced strokes into things a test can measure: end points, sample points, ink widths and
// painted masks. Both expectNoDoubledLines and rendered build on the points of sampled, so a
// change in its spacing shifts their results. No function keeps state. A stroke must hold at least
// one curve, because its first or last curve is read directly.
TracePoint endOf(const CenterlineStroke& stroke)
{
    const TraceCurve& last = stroke.curves.back();
    return last.nType == 3 ? last.pt3 : last.pt2;
}

// An index names a pixel by its centre: index 10 becomes 10.5, the middle of the pixel spanning 10
// to 11.
cv::Point2f corner(cv::Point2f p)
{
    return p + cv::Point2f(0.5f, 0.5f);
}

float distance(TracePoint a, cv::Point2f b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<cv::Point2f> sampled(const CenterlineStroke& stroke)
{
    std::vector<cv::Point2f> points;
    // A cubic's pt1 is a control point, so its start is carried over from the previous curve's
    // end.
    TracePoint at = stroke.curves.front().pt1;
    for (const TraceCurve& c : stroke.curves) {
        if (c.nType == 2) {
            // Seventeen points include both ends, spaced a sixteenth of the line: 2 pixels apart
            // on a 32-pixel line.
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
void expectNoDoubledLines(const std::vector<CenterlineStroke>& strokes)
{
    for (size_t a = 0; a < strokes.size(); ++a) {
        for (size_t b = a + 1; b < strokes.size(); ++b) {
            const std::vector<cv::Point2f> pa = sampled(strokes[a]);
            const std::vector<cv::Point2f> pb = sampled(strokes[b]);
            // Counts points of a near b, each once. A two-curve stroke has 34 points, so at most 8
            // may be close.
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
float inkWidthBetween(const cv::Mat& mask, cv::Point2f from, cv::Point2f to)
{
    // The two points must differ, since the length is divided by. All ink beside the middle half
    // counts, so other strokes there widen the result.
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
    // A 100-pixel stroke with 150 ink pixels in its middle half measures 150 / 50 = 3.
    return static_cast<float>(count) / (0.5f * length);
}
cv::Mat rendered(const std::vector<CenterlineStroke>& strokes, cv::Size size)
{
    constexpr int kScale = 4;
    cv::Mat large(size * kScale, CV_8U, cv::Scalar(0));
    for (const CenterlineStroke& stroke : strokes) {
        const std::vector<cv::Point2f> points = sampled(stroke);
        // A width of 0.1 scales to 0.4 and rounds to 0, so it is raised to 1.
        const int thickness = std::max(1, static_cast<int>(std::lround(stroke.width * kScale)));
        auto at = [](cv::Point2f p) {
            return cv::Point(static_cast<int>(std::lround(p.x * kScale - 0.5f)),
                             static_cast<int>(std::lround(p.y * kScale - 0.5f)));
        };
        // The last point pairs with itself, so even a lone point leaves a dot.
        for (size_t i = 0; i < points.size(); ++i)
            cv::line(large, at(points[i]), at(points[i + 1 < points.size() ? i + 1 : i]), 255, thickness);
    }
    cv::Mat small;
    cv::resize(large, small, size, 0, 0, cv::INTER_AREA);
    // Eight set pixels of sixteen average 127.5, which rounds to 128 and counts.
    return small >= 128;
}
