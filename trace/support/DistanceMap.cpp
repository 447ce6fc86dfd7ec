#include "support/DistanceMap.h"

#include "support/TwoThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

// The cancel flag is read every 64 rows: well under a millisecond of work on the widest picture.
constexpr int kRowsPerPoll = 64;

// Down each column, the distance to the nearest unset pixel in that column, capped at `far`; the
// columns [first, end) only. Rows are read whole, so that the two halves of the columns each stream
// through the picture in order. False when cancelled.
bool columnDistances(const cv::Mat& mask, cv::Mat& out, int first, int end, int32_t far, const CancelPoll& poll)
{
    const int rows = mask.rows;
    {
        const unsigned char* in = mask.ptr<unsigned char>(0);
        int32_t* g = out.ptr<int32_t>(0);
        for (int x = first; x < end; ++x)
            g[x] = in[x] ? far : 0;
    }
    for (int y = 1; y < rows; ++y) {
        if (y % kRowsPerPoll == 0 && poll.cancelled())
            return false;
        const unsigned char* in = mask.ptr<unsigned char>(y);
        const int32_t* above = out.ptr<int32_t>(y - 1);
        int32_t* g = out.ptr<int32_t>(y);
        for (int x = first; x < end; ++x)
            g[x] = in[x] ? std::min(above[x] + 1, far) : 0;
    }
    for (int y = rows - 2; y >= 0; --y) {
        if (y % kRowsPerPoll == 0 && poll.cancelled())
            return false;
        const int32_t* below = out.ptr<int32_t>(y + 1);
        int32_t* g = out.ptr<int32_t>(y);
        for (int x = first; x < end; ++x)
            g[x] = std::min(g[x], below[x] + 1);
    }
    return true;
}

// Along one row whose column distances are `g`, the least (x − i)² + g(i)² over all i for each x,
// each passed to write(x, squared). The lower envelope of the parabolas: `s` holds their columns,
// `t` where each begins to be the lowest.
template <typename Write>
void rowEnvelope(const std::vector<int64_t>& g, std::vector<int>& s, std::vector<int>& t, const Write& write)
{
    const int n = static_cast<int>(g.size());
    auto f
        = [&](int64_t x, int i) { return (x - i) * (x - i) + g[static_cast<size_t>(i)] * g[static_cast<size_t>(i)]; };
    // The first column from which the parabola of u lies at or below that of i (i < u).
    auto separation = [&](int i, int u) {
        const int64_t numerator = static_cast<int64_t>(u) * u - static_cast<int64_t>(i) * i
            + g[static_cast<size_t>(u)] * g[static_cast<size_t>(u)]
            - g[static_cast<size_t>(i)] * g[static_cast<size_t>(i)];
        const int64_t denominator = 2 * static_cast<int64_t>(u - i);
        // Rounded down, also for a negative numerator.
        return numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    };
    int q = 0;
    s[0] = 0;
    t[0] = 0;
    for (int u = 1; u < n; ++u) {
        while (q >= 0 && f(t[static_cast<size_t>(q)], s[static_cast<size_t>(q)]) > f(t[static_cast<size_t>(q)], u))
            --q;
        if (q < 0) {
            q = 0;
            s[0] = u;
        } else {
            const int64_t w = 1 + separation(s[static_cast<size_t>(q)], u);
            if (w < n) {
                ++q;
                s[static_cast<size_t>(q)] = u;
                t[static_cast<size_t>(q)] = static_cast<int>(w);
            }
        }
    }
    for (int u = n - 1; u >= 0; --u) {
        write(u, f(u, s[static_cast<size_t>(q)]));
        if (u == t[static_cast<size_t>(q)])
            --q;
    }
}

// The distances of `mask` in a new matrix of `type` (four bytes a pixel, the mask's size): each pixel
// of a row with a set pixel is handed to finish(row, x, squared), which writes it over the column
// distance the matrix held there as a whole number; rows without one hold four zero bytes a pixel.
// An empty matrix when cancelled.
template <typename Finish>
cv::Mat squaredDistances(const cv::Mat& mask, int type, const CancelPoll& poll, const Finish& finish)
{
    CV_Assert(mask.type() == CV_8UC1);
    cv::Mat out(mask.size(), type);
    if (mask.empty())
        return out;
    const int32_t far = mask.rows + mask.cols;
    bool columnsDone[2] = {false, false};
    runInTwoHalves([&](int half) {
        const int middle = mask.cols / 2;
        columnsDone[half]
            = columnDistances(mask, out, half == 0 ? 0 : middle, half == 0 ? middle : mask.cols, far, poll);
    });
    if (!columnsDone[0] || !columnsDone[1])
        return cv::Mat();
    bool outOfMemory = false;
    const bool rowsDone = splitInTwoHalves(mask.rows, [&](int first, int end) {
        try {
            std::vector<int64_t> g(static_cast<size_t>(mask.cols));
            std::vector<int> s(static_cast<size_t>(mask.cols));
            std::vector<int> t(static_cast<size_t>(mask.cols));
            for (int y = first; y < end; ++y) {
                if ((y - first) % kRowsPerPoll == 0 && poll.cancelled())
                    return false;
                int32_t* row = out.ptr<int32_t>(y);
                if (std::all_of(row, row + mask.cols, [](int32_t d) { return d == 0; }))
                    continue;
                std::copy(row, row + mask.cols, g.begin());
                rowEnvelope(g, s, t, [&](int x, int64_t squared) { finish(row, x, squared); });
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        return true;
    });
    if (outOfMemory)
        throw std::bad_alloc();
    return rowsDone ? out : cv::Mat();
}

} // namespace

cv::Mat squaredDistanceMap(const cv::Mat& mask)
{
    return squaredDistances(mask, CV_32S, CancelPoll(), [](int32_t* row, int x, int64_t squared) {
        row[x] = static_cast<int32_t>(std::min<int64_t>(squared, std::numeric_limits<int32_t>::max()));
    });
}

cv::Mat distanceMap(const cv::Mat& mask, const CancelPoll& poll)
{
    // A row's column distances are copied out before its first distance is written over them.
    return squaredDistances(mask, CV_32F, poll, [](int32_t* row, int x, int64_t squared) {
        reinterpret_cast<float*>(row)[x] = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    });
}
