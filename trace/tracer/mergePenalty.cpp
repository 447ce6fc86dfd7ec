/*
 * Tests whether one Bézier curve can stand in for a run of smoothed segments, and what that costs.
 * The run must first bend one way throughout; then a curve is built that keeps the end points, the
 * end tangents and the enclosed area of the run. That curve is compared with the polygon edges and
 * with the old curves, and both comparisons add to one penalty. The prefix sums and convexities
 * must be filled beforehand. Indices are cyclic, so a run may pass the last segment and end at
 * segment 0.
 */
#include "tracer/outlineCurves.h"

#include <cmath>

namespace {

constexpr double kCosine179 = -0.999847695156;

// The stretch of segments i + 1 … j must be free of corners, convex in one direction and turn by
// less than 179°.
bool stretchIsMergeable(const OutlinePath* outline, int32_t i, int32_t j, int conv)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    const OutlineDPoint first = seg[(i + 1) % m].ptVertex - seg[i].ptVertex;
    const double d = pointLength(first);
    for (int32_t k = (i + 1) % m; k != j;) {
        const int32_t k1 = (k + 1) % m;
        const int32_t k2 = (k + 2) % m;
        const OutlineDPoint step = seg[k2].ptVertex - seg[k1].ptVertex;
        // Corners have convexity 0 and conv is not 0, so they fail the first test. Segment i + 1
        // supplied conv itself, so the loop checks i + 2 … j. Each later edge is compared with the
        // first one, not with its predecessor, which limits the total turn.
        if (outline->pConvexity[k1] != conv || tracerSign(crossProduct(first, step)) != conv
            || dotProduct(first, step) < d * pointLength(step) * kCosine179) {
            return false;
        }
        k = k1;
    }
    return true;
}

// The curve must pass within the tolerance of every polygon edge it replaces. Adds the squared
// distances to the penalty.
bool edgesFit(const OutlinePath* outline, int32_t i, int32_t j, const OutlineDPoint bezier[4], double tolerance,
              double& penalty)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    // Covers the edges between vertices i + 1 … j. The curve is measured where it runs parallel to
    // the edge, since its distance from the edge's line has an extremum there.
    for (int32_t k = (i + 1) % m; k != j;) {
        const int32_t k1 = (k + 1) % m;
        const OutlineDPoint vk = seg[k].ptVertex;
        const OutlineDPoint vk1 = seg[k1].ptVertex;
        const double tau = bezierTangent(bezier[0], bezier[1], bezier[2], bezier[3], vk, vk1);
        // bezierTangent returns either −1 or a value in 0 … 1, so any threshold between them
        // detects a missing tangent point.
        if (tau < -0.5) {
            return false;
        }
        const OutlineDPoint b = bezierPoint(bezier[0], bezier[1], bezier[2], bezier[3], tau);
        const double e = pointLength(vk1 - vk);
        if (e == 0) {
            return false;
        }
        const double d1 = crossProduct(vk1 - vk, b - vk) / e;
        if (std::fabs(d1) > tolerance) {
            return false;
        }
        // Both products are non-negative only when the foot of the perpendicular from b lies
        // between the edge's ends; closeness to the extended line is not enough.
        if (dotProduct(vk1 - vk, b - vk) < 0 || dotProduct(vk - vk1, b - vk1) < 0) {
            return false;
        }
        penalty += d1 * d1;
        k = k1;
    }
    return true;
}

// The curve must not cut the replaced segments' corners by more than the tolerance. Adds the squared
// shortfalls to the penalty.
bool cornersFit(const OutlinePath* outline, int32_t i, int32_t j, const OutlineDPoint bezier[4], double tolerance,
                double& penalty)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    for (int32_t k = i; k != j;) {
        const int32_t k1 = (k + 1) % m;
        const OutlineDPoint ek = seg[k].ptEnd;
        const OutlineDPoint ek1 = seg[k1].ptEnd;
        const double tau = bezierTangent(bezier[0], bezier[1], bezier[2], bezier[3], ek, ek1);
        if (tau < -0.5) {
            return false;
        }
        const OutlineDPoint b = bezierPoint(bezier[0], bezier[1], bezier[2], bezier[3], tau);
        const double e = pointLength(ek1 - ek);
        if (e == 0) {
            return false;
        }
        double d1 = crossProduct(ek1 - ek, b - ek) / e;
        // The replaced curve rises above its chord by 0.75·alpha times the height of its vertex.
        // With alpha 0.8 and height 5, d2 is 3; at tolerance 0.2 a new curve at 2.9 passes and
        // adds 0.01, while one at 2.7 fails.
        double d2 = 0.75 * seg[k1].dAlpha * crossProduct(ek1 - ek, seg[k1].ptVertex - ek) / e;
        // Flips both signs so that the bulge counts as positive whichever way the outline turns.
        if (d2 < 0) {
            d1 = -d1;
            d2 = -d2;
        }
        if (d1 < d2 - tolerance) {
            return false;
        }
        if (d1 < d2) {
            penalty += (d1 - d2) * (d1 - d2);
        }
        k = k1;
    }
    return true;
}

} // namespace

bool mergePenalty(const OutlinePath* outline, int32_t i, int32_t j, double tolerance, CurveMerge& merge)
{
    const int32_t m = outline->nVertices;
    const OutlineSegment* seg = outline->pSegments;
    // chooseMerges passes j % m, so a merge of the whole outline arrives as i = j = 0 and is
    // refused here.
    if (i == j) {
        return false;
    }
    const int conv = outline->pConvexity[(i + 1) % m];
    if (conv == 0 || !stretchIsMergeable(outline, i, j, conv)) {
        return false;
    }
    const OutlineDPoint p0 = seg[i].ptEnd;
    const OutlineDPoint p1 = seg[(i + 1) % m].ptVertex;
    const OutlineDPoint p2 = seg[j].ptVertex;
    const OutlineDPoint p3 = seg[j].ptEnd;
    const OutlineDPoint v0 = seg[0].ptVertex;
    // The sums give the area of segments i + 1 … j as seen from v0. Taking away the triangle v0,
    // p0, p3 leaves the area between the run and its chord.
    double area = outline->pAreaSums[j] - outline->pAreaSums[i] - crossProduct(p0 - v0, p3 - v0) / 2;
    // The run wraps past the last segment, so the difference of the sums lacks one full outline.
    if (i >= j) {
        area += outline->pAreaSums[m];
    }
    // Twice the signed areas of the triangles p0p1p2, p0p1p3 and p0p2p3; a4 is that of p1p2p3.
    const double a1 = crossProduct(p1 - p0, p2 - p0);
    const double a2 = crossProduct(p1 - p0, p3 - p0);
    const double a3 = crossProduct(p2 - p0, p3 - p0);
    const double a4 = a1 + a3 - a2;
    // Equal values mean parallel end tangents, which have no apex. Since a3 − a4 equals a2 − a1,
    // this one test guards both divisions below.
    if (a2 == a1) {
        return false;
    }
    // t and s scale p0→p1 and p3→p2 up to the apex where the two lines meet, and a is the area of
    // the triangle p0, apex, p3. For (0, 0), (1, 1), (3, 1), (4, 0) both are 2 and the apex is (2,
    // 2).
    const double t = a3 / (a3 - a4);
    const double s = a2 / (a2 - a1);
    const double a = a2 * t / 2;
    if (a == 0) {
        return false;
    }
    // Solves area / a = 0.3·alpha·(4 − alpha) for the smaller root; a ratio of 0.9 gives alpha 1.
    // A ratio above 1.2 gives NaN, for which bezierTangent returns −1, so the merge is refused.
    const double alpha = 2 - std::sqrt(4 - (area / a) / 0.3);
    const OutlineDPoint bezier[4] = {p0, pointBetween(p0, p1, t * alpha), pointBetween(p3, p2, s * alpha), p3};
    double penalty = 0;
    if (!edgesFit(outline, i, j, bezier, tolerance, penalty)
        || !cornersFit(outline, i, j, bezier, tolerance, penalty)) {
        return false;
    }
    merge.dPenalty = penalty;
    merge.ptControl1 = bezier[1];
    merge.ptControl2 = bezier[2];
    merge.dT = t;
    merge.dS = s;
    merge.dAlpha = alpha;
    return true;
}

double bezierTangent(OutlineDPoint p0, OutlineDPoint p1, OutlineDPoint p2, OutlineDPoint p3, OutlineDPoint q0,
                     OutlineDPoint q1)
{
    const OutlineDPoint q = q1 - q0;
    const double g0 = crossProduct(p1 - p0, q);
    const double g1 = crossProduct(p2 - p1, q);
    const double g2 = crossProduct(p3 - p2, q);
    // The direction of the curve is parallel to q where (1 − t)²·g0 + 2t(1 − t)·g1 + t²·g2 is 0;
    // these are the coefficients of that equation in powers of t.
    const double qa = g0 - 2 * g1 + g2;
    const double qb = -2 * g0 + 2 * g1;
    const double qc = g0;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0) {
        return -1;
    }
    const double r1 = (-qb + std::sqrt(disc)) / (2 * qa);
    const double r2 = (-qb - std::sqrt(disc)) / (2 * qa);
    if (r1 >= 0 && r1 <= 1) {
        return r1;
    }
    if (r2 >= 0 && r2 <= 1) {
        return r2;
    }
    return -1;
}

OutlineDPoint bezierPoint(OutlineDPoint p0, OutlineDPoint p1, OutlineDPoint p2, OutlineDPoint p3, double t)
{
    const double s = 1 - t;
    const double b0 = s * s * s;
    const double b1 = 3 * (s * s) * t;
    const double b2 = 3 * s * (t * t);
    const double b3 = t * t * t;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}
