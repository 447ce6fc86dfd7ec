/*
 * Prepares an outline for the polygon search: computeSums stores running sums of coordinates and
 * their products, and computeLongest stores how far a straight edge from each point can reach.
 * Neither needs the other's result. computeLongest finds the next corner after each point, gets a
 * limit per start from pivotFrom, then carries nearer limits back to earlier starts around the
 * closed outline. Neighbouring points must be one unit step apart, the last and first included. On
 * failure, arrays already stored stay with the outline.
 */
#include "tracer/optimalPolygon.h"

#include "tracer/TracerAllocation.h"

#include <cstdlib>
#include <memory>

namespace {

struct IntPoint {
    int64_t x;
    int64_t y;
};

IntPoint pointAt(const OutlinePath* outline, int64_t k)
{
    return {outline->pPoints[k].x, outline->pPoints[k].y};
}

// Cross products are formed in 64 bits: 32-bit products overflow on outlines wider than 46340.
int64_t cross(IntPoint u, IntPoint v)
{
    return u.x * v.y - u.y * v.x;
}

IntPoint difference(IntPoint a, IntPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

IntPoint stepSign(IntPoint a, IntPoint b)
{
    return {tracerSign(a.x - b.x), tracerSign(a.y - b.y)};
}

// Maps (−1, 0), (0, −1), (0, 1) and (1, 0) to 0, 1, 2 and 3; other steps have no code of their
// own.
int directionCode(IntPoint step)
{
    return static_cast<int>((3 + 3 * step.x + step.y) / 2);
}

// Moves the two constraint vectors so that later points must keep within one pixel of the line.
void tightenConstraints(IntPoint cur, IntPoint& c0, IntPoint& c1)
{
    // For cur = (5, 0) the candidates are (4, −1) and (4, 1). Each replaces its vector only if
    // that does not widen the wedge between c0 and c1.
    IntPoint off;
    off.x = cur.x + ((cur.y >= 0 && (cur.y > 0 || cur.x < 0)) ? 1 : -1);
    off.y = cur.y + ((cur.x <= 0 && (cur.x < 0 || cur.y < 0)) ? 1 : -1);
    if (cross(c0, off) >= 0) {
        c0 = off;
    }
    off.x = cur.x + ((cur.y <= 0 && (cur.y < 0 || cur.x < 0)) ? 1 : -1);
    off.y = cur.y + ((cur.x >= 0 && (cur.x > 0 || cur.y < 0)) ? 1 : -1);
    if (cross(c1, off) <= 0) {
        c1 = off;
    }
}

// The last point reachable straight from point i, given the next corners.
int32_t pivotFrom(const OutlinePath* outline, const int32_t* nextCorner, int32_t i)
{
    const int64_t n = outline->nPoints;
    int counts[4] = {0, 0, 0, 0};
    counts[directionCode(difference(pointAt(outline, (i + 1) % n), pointAt(outline, i)))]++;
    // Zero vectors give a cross product of 0, so nothing is ruled out before the first tightening.
    IntPoint c0{0, 0};
    IntPoint c1{0, 0};
    int64_t k = nextCorner[i];
    int64_t k1 = i;
    while (true) {
        counts[directionCode(stepSign(pointAt(outline, k), pointAt(outline, k1)))]++;
        // Steps in all four directions rule out a straight edge, whatever the constraints allow.
        if (counts[0] != 0 && counts[1] != 0 && counts[2] != 0 && counts[3] != 0) {
            return static_cast<int32_t>(k1);
        }
        IntPoint cur = difference(pointAt(outline, k), pointAt(outline, i));
        if (cross(c0, cur) < 0 || cross(c1, cur) > 0) {
            break;
        }
        if (!(std::abs(cur.x) <= 1 && std::abs(cur.y) <= 1)) {
            tightenConstraints(cur, c0, c1);
        }
        k1 = k;
        k = nextCorner[k1];
        // Ends the walk once the next corner would pass i again.
        if (!tracerCyclic(k, i, k1)) {
            break;
        }
    }
    IntPoint dk = stepSign(pointAt(outline, k), pointAt(outline, k1));
    IntPoint cur = difference(pointAt(outline, k1), pointAt(outline, i));
    // Points between k1 and k may still fit, so j becomes the largest number of unit steps dk that
    // keeps both constraints. With c1 = (4, 1), cur = (5, 0) and dk = (0, 1), a1 is −5 and b1 is
    // 4, so j is 1 and the edge reaches (5, 1).
    int64_t a0 = cross(c0, cur);
    int64_t b0 = cross(c0, dk);
    int64_t a1 = cross(c1, cur);
    int64_t b1 = cross(c1, dk);
    int64_t j = 10000000;
    if (b0 < 0) {
        j = tracerFloorDiv(a0, -b0);
    }
    if (b1 > 0) {
        int64_t j1 = tracerFloorDiv(-a1, b1);
        j = j1 < j ? j1 : j;
    }
    return static_cast<int32_t>(tracerMod(k1 + j, n));
}

} // namespace

bool computeSums(OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    int64_t** sums[5] = {&outline->pSumX, &outline->pSumY, &outline->pSumXX, &outline->pSumXY, &outline->pSumYY};
    for (int64_t** sum : sums) {
        *sum = tracerNewArray<int64_t>(static_cast<size_t>(n) + 1);
        if (*sum == nullptr) {
            return false;
        }
    }
    const int64_t x0 = outline->pPoints[0].x;
    const int64_t y0 = outline->pPoints[0].y;
    outline->nOriginX = static_cast<int32_t>(x0);
    outline->nOriginY = static_cast<int32_t>(y0);
    outline->pSumX[0] = outline->pSumY[0] = outline->pSumXX[0] = outline->pSumXY[0] = outline->pSumYY[0] = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Products in 64 bits: exact where 32-bit products would overflow.
        int64_t x = outline->pPoints[k].x - x0;
        int64_t y = outline->pPoints[k].y - y0;
        // Entry k + 1 includes point k, so points a … b sum to entry b + 1 minus entry a.
        outline->pSumX[k + 1] = outline->pSumX[k] + x;
        outline->pSumY[k + 1] = outline->pSumY[k] + y;
        outline->pSumXX[k + 1] = outline->pSumXX[k] + x * x;
        outline->pSumXY[k + 1] = outline->pSumXY[k] + x * y;
        outline->pSumYY[k + 1] = outline->pSumYY[k] + y * y;
    }
    return true;
}

bool computeLongest(OutlinePath* outline)
{
    const int32_t n = outline->nPoints;
    outline->pLongest = tracerNewArray<int32_t>(static_cast<size_t>(n));
    TracerArray<int32_t> nextCorner(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    TracerArray<int32_t> pivot(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    if (outline->pLongest == nullptr || !nextCorner || !pivot) {
        return false;
    }
    int32_t k = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        // When i and k share neither coordinate, the outline turned at i + 1. The last point
        // shares one with point 0, so k stays below n.
        if (outline->pPoints[i].x != outline->pPoints[k].x && outline->pPoints[i].y != outline->pPoints[k].y) {
            k = i + 1;
        }
        nextCorner[i] = k;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        pivot[i] = pivotFrom(outline, nextCorner.get(), i);
    }
    int32_t* longest = outline->pLongest;
    int32_t j = pivot[n - 1];
    longest[n - 1] = j;
    for (int32_t i = n - 2; i >= 0; --i) {
        // A start may reach no further than the starts after it, so the nearer limit is kept.
        if (tracerCyclic(i + 1, pivot[i], j)) {
            j = pivot[i];
        }
        longest[i] = j;
    }
    // Limits found for low points also bind the high ones across the wrap; the pass ends at the
    // first entry that is already as near.
    for (int32_t i = n - 1; i >= 0 && tracerCyclic(tracerMod(i + 1, n), j, longest[i]); --i) {
        longest[i] = j;
    }
    return true;
}
