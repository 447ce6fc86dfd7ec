// Filled areas: ink much thicker than the page's strokes, covered by an outline and hatching instead
// of strokes down its middle, as a plotter or engraver fills a shape.
#include "centerline/SkeletonGraph.h"
#include "support/DistanceMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// No pen line up to 8 pixels wide, nor the ink where such lines cross, reaches this far from the
// background; only ink that does can be a filled area.
constexpr float kLeastAreaRadius = 14.0f;

// The pixels of `mask` (CV_8U, nonzero set) within `radius` of a set pixel of `seeds`.
cv::Mat grownBy(const cv::Mat& seeds, float radius)
{
    return distanceMap(seeds == 0) <= radius;
}

cv::Point pixelOf(cv::Point2f p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

bool insideArea(const cv::Mat& area, cv::Point2f p)
{
    const cv::Point at = pixelOf(p);
    return at.x >= 0 && at.y >= 0 && at.x < area.cols && at.y < area.rows && area.at<unsigned char>(at) != 0;
}

// The last point on the way from `from` (outside the area) to `to` before the area begins, in steps
// of a quarter pixel; `to` itself when the way does not enter the area.
cv::Point2f borderBetween(const cv::Mat& area, cv::Point2f from, cv::Point2f to)
{
    const int steps = static_cast<int>(std::ceil(cv::norm(to - from) * 4.0));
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
    const cv::Point2f back = points[points.size() - std::min<size_t>(points.size(), 9)];
    const double run = cv::norm(last - back);
    const double gap = cv::norm(next - last);
    if (run < 2.0)
        return borderBetween(area, last, next);
    const cv::Point2f ahead = last + (last - back) * static_cast<float>((gap + 2.0) / run);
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

// The path of the border of `region` (CV_8U) as closed lines of pixel centres.
void addOutlines(const cv::Mat& region, std::vector<StrokeLine>& strokes)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(region, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    for (const std::vector<cv::Point>& contour : contours) {
        StrokeLine outline;
        for (const cv::Point& p : contour)
            outline.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        outline.closed = outline.points.size() >= 3;
        outline.freeStart = outline.freeEnd = false;
        strokes.push_back(std::move(outline));
    }
}

// Straight strokes along every `spacing`-th row of `region`, one per run of set pixels.
void addHatching(const cv::Mat& region, int spacing, std::vector<StrokeLine>& strokes)
{
    for (int y = spacing / 2; y < region.rows; y += spacing) {
        const unsigned char* row = region.ptr<unsigned char>(y);
        for (int x = 0; x < region.cols;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < region.cols && row[x] != 0)
                ++x;
            StrokeLine hatch;
            hatch.points = {cv::Point2f(static_cast<float>(first), static_cast<float>(y)),
                            cv::Point2f(static_cast<float>(x - 1), static_cast<float>(y))};
            hatch.freeStart = hatch.freeEnd = false;
            strokes.push_back(std::move(hatch));
        }
    }
}

} // namespace

float typicalStrokeWidth(const SkeletonGraph& graph)
{
    std::vector<int> count;
    for (const SkeletonEdge& edge : graph.edges)
        for (float width : edge.widths) {
            const auto bin = static_cast<size_t>(std::max(0L, std::lround(width)));
            // The middle line of a filled area is no pen's, however long it runs.
            if (width >= 2.0f * kLeastAreaRadius)
                continue;
            if (bin >= count.size())
                count.resize(bin + 1, 0);
            ++count[bin];
        }
    if (count.size() < 2)
        return 1.0f;
    // Width 0 and 1 are the skeleton's own specks; the most common width from 2 up is the pen's.
    const auto most = std::max_element(count.begin() + std::min<size_t>(2, count.size() - 1), count.end());
    return static_cast<float>(std::distance(count.begin(), most));
}

cv::Mat filledAreas(const cv::Mat& mask, const cv::Mat& distance, float typicalWidth)
{
    const float radius = std::max(kLeastAreaRadius, 1.5f * typicalWidth);
    double deepest = 0.0;
    cv::minMaxLoc(distance, nullptr, &deepest);
    if (deepest <= radius)
        return cv::Mat();
    // Pinholes and one-pixel cracks, as a scan leaves in a dark area, do not break it up: the area
    // is found on the ink with them closed, and its hatching runs over them.
    cv::Mat solid;
    cv::morphologyEx(mask != 0, solid, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
    // The centres of the discs that fit in the ink: of the area's radius, and of a blot's (ink beside
    // the area too thick for a stroke of the page's pen: the ragged border of a shadow, a blot on it).
    // The depth map goes before the discs are grown, which need maps as large.
    const float blobRadius = std::max(2.0f, 1.5f * typicalWidth);
    cv::Mat areaCentres;
    cv::Mat blobCentres;
    {
        const cv::Mat depth = distanceMap(solid);
        areaCentres = depth > radius;
        blobCentres = depth > blobRadius;
    }
    // Every disc of that radius that fits in the ink: the area with its corners rounded off, which
    // the strokes of the ink around it cover.
    const cv::Mat opened = grownBy(areaCentres, radius) & solid;
    areaCentres.release();
    // The blots that touch the area are the area's; the lines leaving it are not.
    const cv::Mat blobs = grownBy(blobCentres, blobRadius) & solid;
    blobCentres.release();
    solid.release();
    return opened | (blobs & grownBy(opened, radius));
}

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
            // A piece is taken up to the area's border; one shorter than a pixel is ink the area's
            // outline already covers.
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
            if (polylineLength(piece.points, false) >= 1.0)
                clipped.push_back(std::move(piece));
        }
    }
    return clipped;
}

std::vector<StrokeLine> areaStrokes(const cv::Mat& area, int width)
{
    std::vector<StrokeLine> strokes;
    if (area.empty() || cv::countNonZero(area) == 0)
        return strokes;
    // Pixel centres at least half a width and half a pixel from the area's border and the picture's
    // edge: a stroke of that width through them, round ends included, stays on the area.
    cv::Mat framed;
    cv::copyMakeBorder(area, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat depth = distanceMap(framed);
    const cv::Mat inner = depth(cv::Rect(1, 1, area.cols, area.rows)) >= 0.5f * static_cast<float>(width) + 0.5f;
    addOutlines(inner, strokes);
    addHatching(inner, width, strokes);
    for (StrokeLine& stroke : strokes)
        stroke.widths.assign(stroke.points.size(), static_cast<float>(width));
    return strokes;
}
