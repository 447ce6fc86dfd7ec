// Stroke widths taken from the ink each stroke stands for, so that the strokes drawn at their widths
// cover as much as the ink does.
#include "centerline/SkeletonGraph.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The width W at which a stroke whose middle line is `length` long covers `area` pixels: a band
// W × length plus a half disc of π W² / 8 at each free end (the caps at junctions lie on other ink).
float widthCovering(double area, double length, int freeEnds)
{
    const double cap = CV_PI / 8.0 * freeEnds;
    if (cap == 0.0)
        return length > 0.0 ? static_cast<float>(area / length) : 0.0f;
    return static_cast<float>((std::sqrt(length * length + 4.0 * cap * area) - length) / (2.0 * cap));
}

cv::Point pixelOf(cv::Point2f p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// The points where a line meets or crosses others.
std::vector<cv::Point2f> junctionsOf(const StrokeLine& line)
{
    std::vector<cv::Point2f> points;
    for (int junction : line.junctions)
        points.push_back(line.points[static_cast<size_t>(junction)]);
    if (!line.closed && !line.freeStart)
        points.push_back(line.points.front());
    if (!line.closed && !line.freeEnd)
        points.push_back(line.points.back());
    return points;
}

// Discs around every junction, as wide as the strokes there: the ink inside belongs to every stroke
// through the junction, not to one.
cv::Mat junctionDiscs(const std::vector<StrokeLine>& lines, cv::Size size)
{
    cv::Mat discs(size, CV_8U, cv::Scalar(0));
    for (const StrokeLine& line : lines) {
        const int radius = static_cast<int>(std::lround(medianOf(line.widths) / 2.0f)) + 1;
        for (const cv::Point2f& p : junctionsOf(line))
            cv::circle(discs, pixelOf(p), radius, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    }
    return discs;
}

// The strokes' middle lines drawn into a label image with a frame of one pixel, stroke i as i + 1, and
// `junction` where they run inside a junction's disc.
cv::Mat drawnMiddleLines(const std::vector<StrokeLine>& lines, const cv::Mat& discs, int junction)
{
    cv::Mat framed(discs.rows + 2, discs.cols + 2, CV_32S, cv::Scalar(0));
    cv::Mat owner = framed(cv::Rect(1, 1, discs.cols, discs.rows));
    std::vector<cv::Point> pixels;
    for (size_t i = 0; i < lines.size(); ++i) {
        pixels.clear();
        for (const cv::Point2f& p : lines[i].points)
            pixels.push_back(pixelOf(p));
        if (pixels.empty())
            continue;
        const cv::Scalar label(static_cast<double>(i + 1));
        if (pixels.size() == 1)
            cv::line(owner, pixels[0], pixels[0], label, 1, cv::LINE_8);
        else
            cv::polylines(owner, pixels, lines[i].closed, label, 1, cv::LINE_8);
    }
    owner.setTo(cv::Scalar(junction), (owner != 0) & discs);
    return framed;
}

// The ink pixels each stroke stands for: the middle lines of `framed` grow through the ink of `mask`,
// a ring of pixels at a time, each ink pixel going to the line that reaches it first. Ink cut off from
// every line counts for none.
std::vector<double> inkAreas(cv::Mat& framed, const cv::Mat& mask, size_t strokes)
{
    cv::Mat ink;
    cv::copyMakeBorder(mask != 0, ink, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const ptrdiff_t step = framed.cols;
    const std::array<ptrdiff_t, 8> around{-step - 1, -step, -step + 1, -1, 1, step - 1, step, step + 1};
    int* label = framed.ptr<int>(0);
    const unsigned char* inkAt = ink.ptr<unsigned char>(0);
    const ptrdiff_t size = static_cast<ptrdiff_t>(framed.total());
    std::vector<ptrdiff_t> queue;
    for (ptrdiff_t i = 0; i < size; ++i)
        if (label[i] != 0)
            queue.push_back(i);
    for (size_t head = 0; head < queue.size(); ++head) {
        const ptrdiff_t at = queue[head];
        for (ptrdiff_t delta : around) {
            const ptrdiff_t next = at + delta;
            if (inkAt[next] != 0 && label[next] == 0) {
                label[next] = label[at];
                queue.push_back(next);
            }
        }
    }
    std::vector<double> area(strokes, 0.0);
    for (ptrdiff_t i = 0; i < size; ++i)
        if (inkAt[i] != 0 && label[i] > 0 && static_cast<size_t>(label[i]) <= strokes)
            area[static_cast<size_t>(label[i] - 1)] += 1.0;
    return area;
}

// The line's points each averaged with those within `reach` of it along the line, the ends held: the
// thinning's pixel steps and side steps make the raw line longer than the stroke it stands for.
std::vector<cv::Point2f> steadied(const StrokeLine& line, int reach)
{
    const int n = static_cast<int>(line.points.size());
    std::vector<cv::Point2f> points(line.points);
    for (int i = 0; i < n; ++i) {
        if (!line.closed && (i == 0 || i == n - 1))
            continue;
        const int span = line.closed ? std::min(reach, (n - 1) / 2) : std::min({reach, i, n - 1 - i});
        cv::Point2f sum(0, 0);
        for (int k = -span; k <= span; ++k)
            sum += line.points[static_cast<size_t>(((i + k) % n + n) % n)];
        points[static_cast<size_t>(i)] = sum / static_cast<float>(2 * span + 1);
    }
    return points;
}

// Length of the line outside the junction discs, measured along its steadied points in steps of a
// quarter pixel.
double lengthOutside(const StrokeLine& line, const cv::Mat& discs)
{
    const std::vector<cv::Point2f> points
        = steadied(line, std::clamp(static_cast<int>(std::lround(medianOf(line.widths) / 2.0f)), 2, 8));
    const size_t n = points.size();
    const size_t segments = line.closed ? n : n - 1;
    double length = 0.0;
    for (size_t i = 0; i < segments && n > 1; ++i) {
        const cv::Point2f a = points[i];
        const cv::Point2f b = points[(i + 1) % n];
        const double span = cv::norm(b - a);
        const int steps = std::max(1, static_cast<int>(std::ceil(span * 4.0)));
        for (int k = 0; k < steps; ++k) {
            const cv::Point p = pixelOf(a + (b - a) * ((static_cast<float>(k) + 0.5f) / static_cast<float>(steps)));
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < discs.cols && p.y < discs.rows;
            if (!inside || discs.at<unsigned char>(p) == 0)
                length += span / steps;
        }
    }
    return length;
}

} // namespace

std::vector<float> inkWidths(const std::vector<StrokeLine>& lines, const cv::Mat& mask)
{
    const int junction = static_cast<int>(lines.size()) + 1;
    const cv::Mat discs = junctionDiscs(lines, mask.size());
    cv::Mat owner = drawnMiddleLines(lines, discs, junction);
    const std::vector<double> area = inkAreas(owner, mask, lines.size());
    std::vector<float> widths(lines.size(), 0.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        const StrokeLine& line = lines[i];
        const int freeEnds = line.closed ? 0 : static_cast<int>(line.freeStart) + static_cast<int>(line.freeEnd);
        widths[i] = widthCovering(area[i], lengthOutside(line, discs), freeEnds);
        // A line between two junctions that has shrunk to nothing keeps the width across it.
        if (!(widths[i] > 0.0f))
            widths[i] = medianOf(line.widths);
        // A short line can be handed the ink of pruned spurs and pinholes around it and swell into a
        // blob; it stays within half as wide again as the ink is anywhere along it, and a pixel.
        if (!line.widths.empty())
            widths[i] = std::min(widths[i], 1.5f * *std::max_element(line.widths.begin(), line.widths.end()) + 1.0f);
    }
    return widths;
}
