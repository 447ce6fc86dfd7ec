#include "tracer/optimalPolygon.h"

#include "tracer/TracerAllocation.h"

#include <cmath>
#include <memory>

namespace {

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

// The fewest edges up to each point j, and among those the smallest penalty, found as a scan from
// j − 1 down to the first point whose edge to j is not admissible would find them, without the scan:
//  - An edge from i reaches at most to i + clip[i]. The scan from j stops below the largest i whose
//    reach is short of j, so its lowest admissible point lo follows from the reaches seen so far.
//  - len never decreases from one point to the next (an edge from p to i + 1 may end at i too), so
//    the fewest edges over lo … j − 1 is len[lo], and the points with that count are lo up to the last
//    point with it. Only they are candidates for the penalty, met in the scan's order, j − 1 downwards,
//    so ties go to the same point.
bool bestPolygon(OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    TracerArray<int32_t> clip(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    TracerArray<int32_t> len(tracerNewArray<int32_t>(static_cast<size_t>(n) + 1));
    TracerArray<double> pen(tracerNewArray<double>(static_cast<size_t>(n) + 1));
    TracerArray<int32_t> prev(tracerNewArray<int32_t>(static_cast<size_t>(n) + 1));
    // lastAtReach[r]: the largest point whose edges reach exactly to r; lastWithLen[k]: the last
    // point so far whose fewest edges are k.
    TracerArray<int32_t> lastAtReach(tracerNewArray<int32_t>(2 * static_cast<size_t>(n) + 1));
    TracerArray<int32_t> lastWithLen(tracerNewArray<int32_t>(static_cast<size_t>(n) + 1));
    if (!clip || !len || !pen || !prev || !lastAtReach || !lastWithLen) {
        return false;
    }
    // clip[i] holds how far an edge from point i may reach, (clip − i) mod n, computed once; it lies
    // in 1 … n − 1.
    for (int32_t r = 0; r <= 2 * n; ++r) {
        lastAtReach[r] = -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t e = static_cast<int32_t>(tracerMod(outline->pLongest[tracerMod(i - 1, n)] - 1, n));
        clip[i] = static_cast<int32_t>(tracerMod((e == i ? i + 1 : e) - i, n));
        lastAtReach[i + clip[i]] = i;
    }
    len[0] = 0;
    pen[0] = 0;
    prev[0] = 0;
    lastWithLen[0] = 0;
    int32_t lastShort = -1; // the largest point whose edges end before j
    for (int32_t j = 1; j <= n; ++j) {
        if (lastAtReach[j - 1] > lastShort) {
            lastShort = lastAtReach[j - 1];
        }
        const int32_t lo = lastShort + 1;
        len[j] = len[lo] + 1;
        pen[j] = -1;
        for (int32_t i = lastWithLen[len[lo]]; i >= lo; --i) {
            double t = segmentPenalty(outline, i, j) + pen[i];
            if (pen[j] < 0 || t < pen[j]) {
                prev[j] = i;
                pen[j] = t;
            }
        }
        lastWithLen[len[j]] = j;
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
