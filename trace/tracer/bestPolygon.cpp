#include "tracer/optimalPolygon.h"

#include "tracer/TracerAllocation.h"

#include <cmath>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* block) const { tracerFree(block); }
};

template <typename T> using TracerArray = std::unique_ptr<T[], FreeDeleter>;

// Larger than any number of polygon edges.
constexpr int32_t kNoSegmentCount = 10000000;

} // namespace

double segmentPenalty(const OutlinePath* outline, int32_t i, int32_t j)
{
    const int32_t n = outline->nPoints;
    int64_t r = 0;
    if (j >= n) {
        j -= n;
        r = 1;
    }
    const double sx = static_cast<double>(outline->pSumX[j + 1] - outline->pSumX[i] + r * outline->pSumX[n]);
    const double sy = static_cast<double>(outline->pSumY[j + 1] - outline->pSumY[i] + r * outline->pSumY[n]);
    const double sxx = static_cast<double>(outline->pSumXX[j + 1] - outline->pSumXX[i] + r * outline->pSumXX[n]);
    const double sxy = static_cast<double>(outline->pSumXY[j + 1] - outline->pSumXY[i] + r * outline->pSumXY[n]);
    const double syy = static_cast<double>(outline->pSumYY[j + 1] - outline->pSumYY[i] + r * outline->pSumYY[n]);
    const double k = static_cast<double>(j + 1 - i + r * n);
    const OutlinePoint& pi = outline->pPoints[i];
    const OutlinePoint& pj = outline->pPoints[j];
    const double px = static_cast<double>(pi.x + pj.x) / 2.0 - outline->nOriginX;
    const double py = static_cast<double>(pi.y + pj.y) / 2.0 - outline->nOriginY;
    const double ey = static_cast<double>(pj.x - pi.x);
    const double ex = static_cast<double>(-(pj.y - pi.y));
    const double mXX = (sxx - 2 * sx * px) / k + px * px;
    const double mXY = (sxy - sx * py - sy * px) / k + px * py;
    const double mYY = (syy - 2 * sy * py) / k + py * py;
    return std::sqrt(ex * ex * mXX + 2 * ex * ey * mXY + ey * ey * mYY);
}

bool bestPolygon(OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    TracerArray<int32_t> clip(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    TracerArray<int32_t> len(tracerNewArray<int32_t>(static_cast<size_t>(n) + 1));
    TracerArray<double> pen(tracerNewArray<double>(static_cast<size_t>(n) + 1));
    TracerArray<int32_t> prev(tracerNewArray<int32_t>(static_cast<size_t>(n) + 1));
    if (!clip || !len || !pen || !prev) {
        return false;
    }
    // clip[i] holds how far an edge from point i may reach, (clip − i) mod n, computed once.
    for (int32_t i = 0; i < n; ++i) {
        int32_t e = static_cast<int32_t>(tracerMod(outline->pLongest[tracerMod(i - 1, n)] - 1, n));
        clip[i] = static_cast<int32_t>(tracerMod((e == i ? i + 1 : e) - i, n));
    }
    len[0] = 0;
    pen[0] = 0;
    prev[0] = 0;
    for (int32_t j = 1; j <= n; ++j) {
        len[j] = kNoSegmentCount;
        int32_t lo = j - 1;
        for (int32_t i = j - 1; i >= 0 && j - i <= clip[i]; --i) {
            if (len[i] + 1 < len[j]) {
                len[j] = len[i] + 1;
            }
            lo = i;
        }
        pen[j] = -1;
        for (int32_t i = j - 1; i >= lo; --i) {
            if (len[i] + 1 == len[j]) {
                double t = segmentPenalty(outline, i, j) + pen[i];
                if (pen[j] < 0 || t < pen[j]) {
                    prev[j] = i;
                    pen[j] = t;
                }
            }
        }
    }
    int32_t m = 0;
    for (int32_t j = n; j > 0; j = prev[j]) {
        ++m;
    }
    outline->pPolygon = tracerNewArray<int32_t>(static_cast<size_t>(m));
    if (outline->pPolygon == nullptr) {
        return false;
    }
    outline->nVertices = m;
    for (int32_t j = n, i = m - 1; j > 0; --i) {
        j = prev[j];
        outline->pPolygon[i] = j;
    }
    return true;
}
