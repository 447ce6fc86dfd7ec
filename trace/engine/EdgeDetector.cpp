// The Edge-mode edge detector: gradients in a ring of three rows, local maxima, then hysteresis.
#include "engine/EdgeDetector.h"

#include "Core.h"
#include "support/TwoThreads.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// The marks of the edge map while it is made; the finished map holds only kNoEdge and kEdge.
constexpr unsigned char kNoEdge = 0;
constexpr unsigned char kWeak = 1;   // a maximum between the thresholds: an edge only when joined to one above
constexpr unsigned char kStrong = 2; // a maximum above the high threshold, not yet grown from
constexpr unsigned char kEdge = 255;

// tan 22.5° in units of 2^-15, as the library's detector rounds it.
constexpr int kTan22 = 13573;

// The gradients of one picture row. The magnitude has a zero on either side of the row, so that the
// pixels at the picture's left and right edges compare with nothing stronger than 0.
struct GradientRow {
    std::vector<int16_t> dx;
    std::vector<int16_t> dy;
    std::vector<int32_t> magnitude; // width + 2 entries, pixel x at x + 1

    explicit GradientRow(int width)
        : dx(static_cast<size_t>(width)),
          dy(static_cast<size_t>(width)),
          magnitude(static_cast<size_t>(width) + 2, 0)
    {
    }
};

// Gradient row y of grey: the 3 × 3 Sobel derivatives with the picture's border rows and columns
// repeated outwards, and |dx| + |dy|. `columns` holds 2 × (width + 2) ints of scratch.
void computeGradientRow(const cv::Mat& grey, int y, GradientRow& row, int* columns)
{
    const int width = grey.cols;
    const unsigned char* above = grey.ptr<unsigned char>(std::max(y - 1, 0));
    const unsigned char* middle = grey.ptr<unsigned char>(y);
    const unsigned char* below = grey.ptr<unsigned char>(std::min(y + 1, grey.rows - 1));
    // Each column smoothed (1 2 1) and differenced (−1 0 1) downwards, one repeated column on each side.
    int* smoothed = columns;
    int* differenced = columns + width + 2;
    for (int x = 0; x < width; ++x) {
        smoothed[x + 1] = above[x] + 2 * middle[x] + below[x];
        differenced[x + 1] = below[x] - above[x];
    }
    smoothed[0] = smoothed[1];
    smoothed[width + 1] = smoothed[width];
    differenced[0] = differenced[1];
    differenced[width + 1] = differenced[width];
    int32_t* magnitude = row.magnitude.data() + 1;
    for (int x = 0; x < width; ++x) {
        const int dx = smoothed[x + 2] - smoothed[x];
        const int dy = differenced[x] + 2 * differenced[x + 1] + differenced[x + 2];
        row.dx[static_cast<size_t>(x)] = static_cast<int16_t>(dx);
        row.dy[static_cast<size_t>(x)] = static_cast<int16_t>(dy);
        magnitude[x] = std::abs(dx) + std::abs(dy);
    }
}

// Marks row `current` of the edge map: a pixel whose magnitude is above low and a maximum along its
// gradient's direction (horizontal, vertical or one of the diagonals, split at 22.5° and 67.5°) is
// kStrong above high and kWeak otherwise; every other pixel is kNoEdge. Along a horizontal or
// vertical direction the pixel must beat the neighbour before it and at least equal the one after;
// along a diagonal it must beat both. above and below are the magnitudes of the rows around, all
// zero beyond the picture.
void markMaxima(const GradientRow& above, const GradientRow& current, const GradientRow& below, int low, int high,
                unsigned char* marks)
{
    const int width = static_cast<int>(current.dx.size());
    const int32_t* up = above.magnitude.data() + 1;
    const int32_t* here = current.magnitude.data() + 1;
    const int32_t* down = below.magnitude.data() + 1;
    for (int x = 0; x < width; ++x) {
        const int m = here[x];
        unsigned char mark = kNoEdge;
        if (m > low) {
            const int xs = current.dx[static_cast<size_t>(x)];
            const int ys = current.dy[static_cast<size_t>(x)];
            const int ax = std::abs(xs);
            const int ay = std::abs(ys) << 15;
            const int tan22x = ax * kTan22;
            bool maximum;
            if (ay < tan22x) {
                maximum = m > here[x - 1] && m >= here[x + 1];
            } else if (ay > tan22x + (ax << 16)) {
                maximum = m > up[x] && m >= down[x];
            } else {
                const int s = (xs ^ ys) < 0 ? -1 : 1;
                maximum = m > up[x - s] && m > down[x + s];
            }
            if (maximum)
                mark = m > high ? kStrong : kWeak;
        }
        marks[x] = mark;
    }
}

// Marks rows [first, end) of the edge map (markMaxima), the gradients of three rows at a time.
// False when cancelled (tested after every row).
bool markRows(const cv::Mat& grey, cv::Mat& edges, int first, int end, int low, int high,
              const std::atomic<bool>* cancel)
{
    if (first >= end)
        return true;
    const int width = grey.cols;
    std::vector<int> columns(2 * (static_cast<size_t>(width) + 2));
    GradientRow rows[3] = {GradientRow(width), GradientRow(width), GradientRow(width)};
    GradientRow* above = &rows[0];
    GradientRow* current = &rows[1];
    GradientRow* below = &rows[2];
    // Rows beyond the picture keep the zero magnitudes they were made with.
    if (first > 0)
        computeGradientRow(grey, first - 1, *above, columns.data());
    computeGradientRow(grey, first, *current, columns.data());
    for (int y = first; y < end; ++y) {
        if (y + 1 < grey.rows)
            computeGradientRow(grey, y + 1, *below, columns.data());
        else
            std::fill(below->magnitude.begin(), below->magnitude.end(), 0);
        markMaxima(*above, *current, *below, low, high, edges.ptr<unsigned char>(y));
        if (isCancelled(cancel))
            return false;
        std::swap(above, current);
        std::swap(current, below);
    }
    return true;
}

struct Pixel {
    int x;
    int y;
};

// Marks the pixel `from` as kEdge, and every kWeak or kStrong pixel joined to it through the 8
// neighbours of such pixels. `stack` is scratch, left empty.
void growEdgeFrom(cv::Mat& edges, Pixel from, std::vector<Pixel>& stack)
{
    const int lastX = edges.cols - 1;
    const int lastY = edges.rows - 1;
    edges.at<unsigned char>(from.y, from.x) = kEdge;
    stack.push_back(from);
    while (!stack.empty()) {
        const Pixel p = stack.back();
        stack.pop_back();
        for (int y = std::max(p.y - 1, 0); y <= std::min(p.y + 1, lastY); ++y) {
            unsigned char* row = edges.ptr<unsigned char>(y);
            for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, lastX); ++x) {
                if (row[x] == kWeak || row[x] == kStrong) {
                    row[x] = kEdge;
                    stack.push_back({x, y});
                }
            }
        }
    }
}

// Hysteresis: every kStrong mark becomes kEdge, and so does every kWeak mark joined to one through
// the 8 neighbours of marked pixels; which order the marks are grown in does not change the result.
// False when cancelled (tested after every row).
bool growEdges(cv::Mat& edges, const std::atomic<bool>* cancel)
{
    std::vector<Pixel> stack;
    for (int y = 0; y < edges.rows; ++y) {
        unsigned char* row = edges.ptr<unsigned char>(y);
        unsigned char* const end = row + edges.cols;
        for (unsigned char* strong = row;
             (strong = static_cast<unsigned char*>(std::memchr(strong, kStrong, static_cast<size_t>(end - strong))));
             ++strong)
            growEdgeFrom(edges, {static_cast<int>(strong - row), y}, stack);
        if (isCancelled(cancel))
            return false;
    }
    return true;
}

// The weak marks that no edge reached become kNoEdge, in two halves of rows on two threads.
bool dropWeakMarks(cv::Mat& edges, const std::atomic<bool>* cancel)
{
    return splitInTwoHalves(edges.rows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* row = edges.ptr<unsigned char>(y);
            for (int x = 0; x < edges.cols; ++x)
                row[x] = row[x] == kEdge ? kEdge : kNoEdge;
            if (isCancelled(cancel))
                return false;
        }
        return true;
    });
}

} // namespace

bool detectEdges(const cv::Mat& grey, cv::Mat& edges, int low, int high, const std::atomic<bool>* cancel)
{
    CV_Assert(grey.type() == CV_8UC1 && &edges != &grey);
    if (low > high)
        std::swap(low, high);
    try {
        edges.create(grey.size(), CV_8UC1);
    } catch (const cv::Exception&) {
        return false;
    }
    const bool marked = splitInTwoHalves(grey.rows, [&](int first, int end) {
        // An error may not leave the second thread; it ends the half as a failure instead.
        try {
            return markRows(grey, edges, first, end, low, high, cancel);
        } catch (const std::bad_alloc&) {
            return false;
        }
    });
    if (!marked || isCancelled(cancel))
        return false;
    try {
        if (!growEdges(edges, cancel))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return dropWeakMarks(edges, cancel);
}
