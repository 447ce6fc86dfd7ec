// Stroke widths taken from the ink each stroke stands for, so that the strokes drawn at their widths
// cover as much as the ink does.
#include "centerline/CenterlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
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
// through the junction, not to one. Kept by squares of the picture, so that a point finds the few
// discs near it.
class JunctionDiscs {
public:
    explicit JunctionDiscs(const std::vector<StrokeLine>& lines)
    {
        for (const StrokeLine& line : lines) {
            const int radius = static_cast<int>(std::lround(medianOf(line.widths) / 2.0f)) + kJunctionDiscMargin;
            for (const cv::Point2f& p : junctionsOf(line)) {
                const cv::Point centre = pixelOf(p);
                m_discs.push_back({centre, radius});
                for (int y = (centre.y - radius) >> kShift; y <= (centre.y + radius) >> kShift; ++y)
                    for (int x = (centre.x - radius) >> kShift; x <= (centre.x + radius) >> kShift; ++x)
                        m_bySquare[key(x, y)].push_back(m_discs.size() - 1);
            }
        }
    }

    bool contains(cv::Point p) const
    {
        const auto square = m_bySquare.find(key(p.x >> kShift, p.y >> kShift));
        if (square == m_bySquare.end())
            return false;
        for (size_t index : square->second) {
            const Disc& disc = m_discs[index];
            const cv::Point offset = p - disc.centre;
            if (offset.dot(offset) <= disc.radius * disc.radius)
                return true;
        }
        return false;
    }

private:
    struct Disc {
        cv::Point centre;
        int radius;
    };
    static constexpr int kShift = 6; // squares of 64 pixels
    static int64_t key(int x, int y) { return (static_cast<int64_t>(y) << 32) ^ static_cast<uint32_t>(x); }

    std::vector<Disc> m_discs;
    std::unordered_map<int64_t, std::vector<size_t>> m_bySquare;
};

// The strokes' middle lines drawn into `label` (CV_32S, all 0), stroke i as i + 1, and `junction`
// where they run inside a junction's disc; `seeds` gets the offset of every pixel drawn. False when
// cancelled.
bool drawMiddleLines(const std::vector<StrokeLine>& lines, const JunctionDiscs& discs, int junction, cv::Mat& label,
                     std::vector<ptrdiff_t>& seeds, const CancelPoll& poll)
{
    auto draw = [&](cv::Point from, cv::Point to, int stroke) {
        cv::LineIterator pixel(label, from, to, 8);
        for (int k = 0; k < pixel.count; ++k, ++pixel) {
            int* at = reinterpret_cast<int*>(pixel.ptr);
            if (*at == 0)
                seeds.push_back((pixel.ptr - label.data) / static_cast<ptrdiff_t>(sizeof(int)));
            *at = discs.contains(pixel.pos()) ? junction : stroke;
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % kItemsPerCancelPoll == 0 && poll.cancelled())
            return false;
        const std::vector<cv::Point2f>& points = lines[i].points;
        const int stroke = static_cast<int>(i) + 1;
        if (points.size() == 1)
            draw(pixelOf(points[0]), pixelOf(points[0]), stroke);
        for (size_t k = 1; k < points.size(); ++k)
            draw(pixelOf(points[k - 1]), pixelOf(points[k]), stroke);
        if (lines[i].closed && points.size() > 2)
            draw(pixelOf(points.back()), pixelOf(points.front()), stroke);
    }
    return true;
}

// The ink pixels each stroke stands for: the middle lines of `label`, starting at `seeds`, grow
// through the ink of `mask` a ring of pixels at a time, each ink pixel going to the line that reaches
// it first. Ink cut off from every line counts for none. No area at all when cancelled.
std::vector<double> inkAreas(cv::Mat& label, std::vector<ptrdiff_t>& seeds, const cv::Mat& mask, size_t strokes,
                             const CancelPoll& poll)
{
    const int columns = label.cols;
    const int rows = label.rows;
    int* labels = label.ptr<int>(0);
    const unsigned char* ink = mask.ptr<unsigned char>(0);
    std::vector<ptrdiff_t>& queue = seeds;
    for (size_t head = 0; head < queue.size(); ++head) {
        if (head % kPixelsPerCancelPoll == 0 && poll.cancelled())
            return {};
        const ptrdiff_t at = queue[head];
        const int x = static_cast<int>(at % columns);
        const int y = static_cast<int>(at / columns);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (x + dx < 0 || x + dx >= columns || y + dy < 0 || y + dy >= rows)
                    continue;
                const ptrdiff_t next = at + static_cast<ptrdiff_t>(dy) * columns + dx;
                if (ink[next] != 0 && labels[next] == 0) {
                    labels[next] = labels[at];
                    queue.push_back(next);
                }
            }
        }
    }
    std::vector<double> area(strokes, 0.0);
    for (ptrdiff_t at : queue)
        if (ink[at] != 0 && labels[at] > 0 && static_cast<size_t>(labels[at]) <= strokes)
            area[static_cast<size_t>(labels[at] - 1)] += 1.0;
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
double lengthOutside(const StrokeLine& line, const JunctionDiscs& discs)
{
    const std::vector<cv::Point2f> points
        = steadied(line,
                   std::clamp(static_cast<int>(std::lround(medianOf(line.widths) / 2.0f)), kSteadyLengthLeastReach,
                              kSteadyLengthMostReach));
    const size_t n = points.size();
    const size_t segments = line.closed ? n : n - 1;
    double length = 0.0;
    for (size_t i = 0; i < segments && n > 1; ++i) {
        const cv::Point2f a = points[i];
        const cv::Point2f b = points[(i + 1) % n];
        const double span = cv::norm(b - a);
        const int steps = std::max(1, static_cast<int>(std::ceil(span * kSamplesPerPixel)));
        for (int k = 0; k < steps; ++k) {
            const cv::Point p = pixelOf(a + (b - a) * ((static_cast<float>(k) + 0.5f) / static_cast<float>(steps)));
            if (!discs.contains(p))
                length += span / steps;
        }
    }
    return length;
}

} // namespace

std::vector<float> inkWidths(const std::vector<StrokeLine>& lines, const cv::Mat& mask, cv::Mat& workspace,
                             const CancelPoll& poll)
{
    const cv::Mat ink = mask.isContinuous() ? mask : mask.clone();
    const int junction = static_cast<int>(lines.size()) + 1;
    const JunctionDiscs discs(lines);
    cv::Mat label;
    if (workspace.size() == mask.size() && workspace.elemSize() == sizeof(int) && workspace.isContinuous())
        label = cv::Mat(mask.size(), CV_32S, workspace.data);
    else
        label.create(mask.size(), CV_32S);
    label.setTo(cv::Scalar(0));
    std::vector<ptrdiff_t> seeds;
    if (!drawMiddleLines(lines, discs, junction, label, seeds, poll))
        return {};
    const std::vector<double> area = inkAreas(label, seeds, ink, lines.size(), poll);
    if (area.size() != lines.size()) // cancelled
        return {};
    std::vector<float> widths(lines.size(), 0.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % kItemsPerCancelPoll == 0 && poll.cancelled())
            return {};
        const StrokeLine& line = lines[i];
        const int freeEnds = line.closed ? 0 : static_cast<int>(line.freeStart) + static_cast<int>(line.freeEnd);
        widths[i] = widthCovering(area[i], lengthOutside(line, discs), freeEnds);
        // A line between two junctions that has shrunk to nothing keeps the width across it.
        if (!(widths[i] > 0.0f))
            widths[i] = medianOf(line.widths);
        // A line between two sharp corners of a thick pen can be handed the ink the thinning drew
        // into them too, and would swell into a blob.
        if (!line.widths.empty())
            widths[i]
                = std::min(widths[i], kMostWidthOverSkeleton * medianOf(line.widths) + kMostWidthOverSkeletonPixels);
    }
    return widths;
}
