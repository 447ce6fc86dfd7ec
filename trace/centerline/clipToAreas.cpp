// Lines that run into a filled area cut at its border: the area's hatching covers its ink.
#include "centerline/CenterlineGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool insideArea(const cv::Mat& area, cv::Point2f p)
{
    const cv::Point at = pixelOf(p);
    return at.x >= 0 && at.y >= 0 && at.x < area.cols && at.y < area.rows && area.at<unsigned char>(at) != 0;
}

// The last point on the way from `from` (outside the area) to `to` before the area begins, in steps
// of a quarter pixel; `to` itself when the way does not enter the area.
cv::Point2f borderBetween(const cv::Mat& area, cv::Point2f from, cv::Point2f to)
{
    const int steps = static_cast<int>(std::ceil(cv::norm(to - from) * kSamplesPerPixel));
    cv::Point2f last = from;
    for (int k = 1; k <= steps; ++k) {
        const cv::Point2f p = from + (to - from) * (static_cast<float>(k) / static_cast<float>(steps));
        if (insideArea(area, p))
            return last;
        last = p;
    }
    return to;
}

// Where the line `points`, running on straight from its last point, meets the area; `next` is the
// line's following point, inside the area. The straight run ahead, not the way to `next`: a
// junction inside the area can be far off the line's own course.
cv::Point2f borderAhead(const cv::Mat& area, const std::vector<cv::Point2f>& points, cv::Point2f next)
{
    const cv::Point2f last = points.back();
    const cv::Point2f back = points[points.size() - std::min<size_t>(points.size(), kBorderRunPoints)];
    const double run = cv::norm(last - back);
    const double gap = cv::norm(next - last);
    if (run < kLeastBorderRun)
        return borderBetween(area, last, next);
    const cv::Point2f ahead = last + (last - back) * static_cast<float>((gap + kBorderOvershoot) / run);
    const cv::Point2f border = borderBetween(area, last, ahead);
    return border == ahead ? borderBetween(area, last, next) : border;
}

// A closed line turned to start at point `start`, as an open line that ends where it starts.
StrokeLine openedAt(const StrokeLine& line, int start)
{
    const int n = static_cast<int>(line.points.size());
    StrokeLine open;
    for (int k = 0; k <= n; ++k) {
        open.points.push_back(line.points[static_cast<size_t>((start + k) % n)]);
        open.widths.push_back(line.widths[static_cast<size_t>((start + k) % n)]);
    }
    for (int junction : line.junctions)
        open.junctions.push_back((junction - start + n) % n);
    std::sort(open.junctions.begin(), open.junctions.end());
    open.freeStart = open.freeEnd = false;
    return open;
}

} // namespace

std::vector<StrokeLine> clipToAreas(std::vector<StrokeLine> lines, const cv::Mat& area)
{
    std::vector<StrokeLine> clipped;
    for (StrokeLine& line : lines) {
        const int n = static_cast<int>(line.points.size());
        int inside = -1;
        for (int i = 0; i < n && inside < 0; ++i)
            if (insideArea(area, line.points[static_cast<size_t>(i)]))
                inside = i;
        if (inside < 0) {
            clipped.push_back(std::move(line));
            continue;
        }
        const StrokeLine open = line.closed ? openedAt(line, inside) : std::move(line);
        const int m = static_cast<int>(open.points.size());
        for (int i = 0; i < m;) {
            if (insideArea(area, open.points[static_cast<size_t>(i)])) {
                ++i;
                continue;
            }
            const int first = i;
            while (i < m && !insideArea(area, open.points[static_cast<size_t>(i)]))
                ++i;
            // A piece is taken up to the area's border.
            StrokeLine piece = pieceOfLine(open, first, i - 1);
            if (first > 0) {
                piece.points.insert(piece.points.begin(),
                                    borderAhead(area,
                                                std::vector<cv::Point2f>(piece.points.rbegin(), piece.points.rend()),
                                                open.points[static_cast<size_t>(first - 1)]));
                piece.widths.insert(piece.widths.begin(), piece.widths.front());
                for (int& junction : piece.junctions)
                    ++junction;
            }
            if (i < m) {
                piece.points.push_back(borderAhead(area, piece.points, open.points[static_cast<size_t>(i)]));
                piece.widths.push_back(piece.widths.back());
            }
            if (polylineLength(piece.points, false) >= kLeastClippedPiece)
                clipped.push_back(std::move(piece));
        }
    }
    return clipped;
}
