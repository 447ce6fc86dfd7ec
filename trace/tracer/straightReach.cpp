#include "tracer/straightReach.h"

#include "tracer/TracerAllocation.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Staircases of slope 1/k or k (k ≤ 7) and mixed steps such as 2/5 repeat within eight points;
// each longer period would cost one more pass over every outline for staircases that are rare.
constexpr int32_t kLongestPeriod = 8;

// The reach when neither constraint bounds the last step.
constexpr int64_t kUnboundedReach = 10000000;

// How many points on from point `from` to point `to` of an outline of n points (both in 0 … n − 1):
// a subtraction where a remainder would cost a division on every step of a walk.
int64_t pointsOn(int64_t from, int64_t to, int64_t n)
{
    return to >= from ? to - from : to - from + n;
}

// The point q (0 … n) points after point y of an outline of n points.
int64_t pointAfter(int64_t y, int64_t q, int64_t n)
{
    return y + q < n ? y + q : y + q - n;
}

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

int directionCode(IntPoint step)
{
    return static_cast<int>((3 + 3 * step.x + step.y) / 2);
}

// Moves the two constraint vectors so that later points must keep within one pixel of the line.
void tightenConstraints(IntPoint cur, IntPoint& c0, IntPoint& c1)
{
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

// nextCorner[i], found from the last point down: i + 1 where point i lies on neither axis line through
// the next point's corner, else the next point's corner (point 0 after the last point).
void findNextCorners(const OutlinePath* outline, int32_t* nextCorner)
{
    int32_t k = 0;
    for (int32_t i = outline->nPoints - 1; i >= 0; --i) {
        if (outline->pPoints[i].x != outline->pPoints[k].x && outline->pPoints[i].y != outline->pPoints[k].y) {
            k = i + 1;
        }
        nextCorner[i] = k;
    }
}

// A walk from a point along the corners after it, about to try corner k. Everything in it but the
// two indices is relative to the walk's first point.
struct ReachWalk {
    int64_t k;
    int64_t k1;                // the last corner within reach
    std::array<int, 4> counts; // the step directions met so far
    IntPoint c0;
    IntPoint c1;
};

// A walk's state at its last corner within keepWithin points of its start; valid is false when the
// walk kept none.
struct KeptWalk {
    bool valid = false;
    ReachWalk walk{};
};

ReachWalk walkStart(const OutlinePath* outline, const int32_t* nextCorner, int64_t i)
{
    ReachWalk walk{nextCorner[i], i, {0, 0, 0, 0}, {0, 0}, {0, 0}};
    walk.counts[directionCode(difference(pointAt(outline, pointAfter(i, 1, outline->nPoints)), pointAt(outline, i)))]++;
    return walk;
}

// The last point reachable from point i when the walk stopped at corner k: how far the line may go
// on along the step from k1 to k.
int32_t reachAlongLastStep(const OutlinePath* outline, int64_t i, const ReachWalk& walk)
{
    IntPoint dk = stepSign(pointAt(outline, walk.k), pointAt(outline, walk.k1));
    IntPoint cur = difference(pointAt(outline, walk.k1), pointAt(outline, i));
    int64_t a0 = cross(walk.c0, cur);
    int64_t b0 = cross(walk.c0, dk);
    int64_t a1 = cross(walk.c1, cur);
    int64_t b1 = cross(walk.c1, dk);
    int64_t j = kUnboundedReach;
    if (b0 < 0) {
        j = tracerFloorDiv(a0, -b0);
    }
    if (b1 > 0) {
        int64_t j1 = tracerFloorDiv(-a1, b1);
        j = j1 < j ? j1 : j;
    }
    return static_cast<int32_t>(tracerMod(walk.k1 + j, outline->nPoints));
}

// Walks on from the given state to the last point reachable straight from point i, keeping the state
// at the last corner within keepWithin points of i.
int32_t walkOn(const OutlinePath* outline, const int32_t* nextCorner, int64_t i, ReachWalk walk, int64_t keepWithin,
               KeptWalk& kept)
{
    const int64_t n = outline->nPoints;
    while (true) {
        if (pointsOn(i, walk.k, n) <= keepWithin) {
            kept = {true, walk};
        }
        walk.counts[directionCode(stepSign(pointAt(outline, walk.k), pointAt(outline, walk.k1)))]++;
        if (walk.counts[0] != 0 && walk.counts[1] != 0 && walk.counts[2] != 0 && walk.counts[3] != 0) {
            return static_cast<int32_t>(walk.k1);
        }
        IntPoint cur = difference(pointAt(outline, walk.k), pointAt(outline, i));
        if (cross(walk.c0, cur) < 0 || cross(walk.c1, cur) > 0) {
            break;
        }
        if (!(std::abs(cur.x) <= 1 && std::abs(cur.y) <= 1)) {
            tightenConstraints(cur, walk.c0, walk.c1);
        }
        walk.k1 = walk.k;
        walk.k = nextCorner[walk.k1];
        if (!tracerCyclic(walk.k, i, walk.k1)) {
            break;
        }
    }
    return reachAlongLastStep(outline, i, walk);
}

// True when the step from point y and its next corner's distance equal those of the point q later.
bool repeatsAfter(const OutlinePath* outline, const int32_t* nextCorner, int64_t y, int64_t q)
{
    const int64_t n = outline->nPoints;
    const int64_t z = pointAfter(y, q, n);
    const OutlinePoint* p = outline->pPoints;
    const OutlinePoint& y1 = p[pointAfter(y, 1, n)];
    const OutlinePoint& z1 = p[pointAfter(z, 1, n)];
    return y1.x - p[y].x == z1.x - p[z].x && y1.y - p[y].y == z1.y - p[z].y
        && pointsOn(y, nextCorner[y], n) == pointsOn(z, nextCorner[z], n);
}

// Where the outline repeats itself: period[y] is the shortest q in 2 … kLongestPeriod (and below n)
// such that the points y, y + 1, … repeat q points later for at least q points, length[y] how many
// points do so (at most n); period[y] is 0 where no q does.
void findRepeats(const OutlinePath* outline, const int32_t* nextCorner, uint8_t* period, int32_t* length)
{
    const int32_t n = outline->nPoints;
    for (int32_t y = 0; y < n; ++y) {
        period[y] = 0;
    }
    // A period as long as the outline would compare points with themselves.
    for (int32_t q = 2; q <= kLongestPeriod && q < n; ++q) {
        // The run through the last point goes on at point 0: start with the run that begins there.
        int32_t run = 0;
        while (run < n && repeatsAfter(outline, nextCorner, run, q)) {
            ++run;
        }
        for (int32_t y = n - 1; y >= 0; --y) {
            run = repeatsAfter(outline, nextCorner, y, q) ? std::min(run + 1, n) : 0;
            if (period[y] == 0 && run >= q) {
                period[y] = static_cast<uint8_t>(q);
                length[y] = run;
            }
        }
    }
}

} // namespace

// The walk from point i and the walk from point i + q see the same steps and corners, shifted by q,
// as far as the repeat from i reaches, and hold the same counts and constraints at every corner
// there. So the walk from i may start, shifted back by q, from any state that the walk from i + q
// reached at a corner within that reach. Each walk keeps its state at its last corner within its own
// repeat plus q: the reach of the walk q points earlier when the repeat goes on there.
bool findStraightReaches(const OutlinePath* outline, int32_t* pivot)
{
    const int32_t n = outline->nPoints;
    TracerArray<int32_t> nextCorner(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    TracerArray<uint8_t> period(tracerNewArray<uint8_t>(static_cast<size_t>(n)));
    TracerArray<int32_t> length(tracerNewArray<int32_t>(static_cast<size_t>(n)));
    if (!nextCorner || !period || !length) {
        return false;
    }
    findNextCorners(outline, nextCorner.get());
    findRepeats(outline, nextCorner.get(), period.get(), length.get());
    std::array<KeptWalk, kLongestPeriod + 1> kept;
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t q = period[i];
        ReachWalk walk = walkStart(outline, nextCorner.get(), i);
        // The walks run from the last point down: the walk from i + q has run unless it wraps round.
        if (q != 0 && i + q < n) {
            const KeptWalk& later = kept[(i + q) % kept.size()];
            if (later.valid && pointsOn(i + q, later.walk.k, n) <= length[i]) {
                walk = later.walk;
                walk.k = pointAfter(walk.k, n - q, n);
                walk.k1 = pointAfter(walk.k1, n - q, n);
            }
        }
        KeptWalk& mine = kept[i % kept.size()];
        mine.valid = false;
        pivot[i] = walkOn(outline, nextCorner.get(), i, walk, q != 0 ? length[i] + q : -1, mine);
    }
    return true;
}
