/*
 * Prepares what bestPolygon needs from an outline: prefix sums, from which segmentPenalty gets the
 * sums over a run of points by subtraction, and the limit of a straight edge from each point. The
 * arrays belong to the outline, so freeOutlinePath also releases those left by a failed call.
 */
#include "tracer/optimalPolygon.h"

#include "tracer/TracerAllocation.h"
#include "tracer/straightReach.h"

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
    // segmentPenalty subtracts this same origin from its midpoint, so both must keep using one
    // origin.
    const int64_t x0 = outline->pPoints[0].x;
    const int64_t y0 = outline->pPoints[0].y;
    outline->nOriginX = static_cast<int32_t>(x0);
    outline->nOriginY = static_cast<int32_t>(y0);
    outline->pSumX[0] = outline->pSumY[0] = outline->pSumXX[0] = outline->pSumXY[0] = outline->pSumYY[0] = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Products in 64 bits: exact where 32-bit products would overflow.
        int64_t x = outline->pPoints[k].x - x0;
        int64_t y = outline->pPoints[k].y - y0;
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
    TracerArray<int32_t> pivot(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    if (outline->pLongest == nullptr || !pivot || !findStraightReaches(outline, pivot.get())) {
        return false;
    }
    int32_t* longest = outline->pLongest;
    int32_t j = pivot[n - 1];
    longest[n - 1] = j;
    // A point may reach no further than its successor does. With i = 8, j = 4 and pivot[8] = 2,
    // the cyclic test 9 … 4 contains 2, so j drops to 2.
    for (int32_t i = n - 2; i >= 0; --i) {
        if (tracerCyclic(i + 1, pivot[i], j)) {
            j = pivot[i];
        }
        longest[i] = j;
    }
    // The first pass began at n − 1 without knowing the limit of point 0; this carries it back
    // across the wrap until it no longer shortens a reach.
    for (int32_t i = n - 1; i >= 0 && tracerCyclic(tracerMod(i + 1, n), j, longest[i]); --i) {
        longest[i] = j;
    }
    return true;
}
