// From the optimal polygon to the final segments: vertex adjustment, corner/curve smoothing and
// merging of curve runs. Every function runs on the calling thread.
#pragma once

#include "tracer/OutlinePath.h"

#include <cstdint>

// The least-squares line through the points i … j (j > i, either may lie outside 0 … n − 1, taken
// cyclically): its centre relative to the origin and its unit direction ((0, 0) when undefined).
void fitLine(const OutlinePath* outline, int64_t i, int64_t j, OutlineDPoint& centre, OutlineDPoint& direction);

// A quadratic form in homogeneous plane coordinates.
using QuadForm = double[3][3];

// The sum over r and k of v[r]·Q[r][k]·v[k] with v = (w.x, w.y, 1).
double quadForm(const QuadForm& q, OutlineDPoint w);

// Allocates pSegments and places every vertex near its pixel corner where it best fits the two
// edges meeting there. False on allocation failure.
bool adjustVertices(OutlinePath* outline);

// Reverses the vertices of a hole outline, then decides at each vertex between a corner (alpha
// greater than the threshold; every vertex when the threshold is 0) and a curve and fills every
// other segment field. With a frame (frameWidth and frameHeight above 0), a vertex that lies on the
// frame's edges is a corner too. Cannot fail.
void smoothOutline(OutlinePath* outline, double cornerThreshold, int32_t frameWidth = 0, int32_t frameHeight = 0);

// Pixel art: makes the outline's final segments its own pixel edges, each straight run one line
// (corners only, a hole's the other way round). False on allocation failure.
bool pixelEdgeSegments(OutlinePath* outline);

// A merge of segments i + 1 … j into one curve from E[i] to E[j], and its cost.
struct CurveMerge {
    double dPenalty = 0;
    OutlineDPoint ptControl1;
    OutlineDPoint ptControl2;
    double dT = 0;
    double dS = 0;
    double dAlpha = 0;
};

// Proposes one curve in place of segments i + 1 … j; false when the stretch cannot be merged within
// the tolerance. Needs pConvexity and pAreaSums.
bool mergePenalty(const OutlinePath* outline, int32_t i, int32_t j, double tolerance, CurveMerge& merge);

// The parameter in 0 … 1 where the Bézier curve p0 … p3 runs parallel to q0→q1, or −1.
double bezierTangent(OutlineDPoint p0, OutlineDPoint p1, OutlineDPoint p2, OutlineDPoint p3, OutlineDPoint q0,
                     OutlineDPoint q1);

// The point of the Bézier curve p0 … p3 at parameter t.
OutlineDPoint bezierPoint(OutlineDPoint p0, OutlineDPoint p1, OutlineDPoint p2, OutlineDPoint p3, double t);

// Fills pConvexity, pAreaSums and pOptSegments and makes the optimized segments the final ones;
// a tolerance of 0 merges nothing, so the final segments are the smoothed ones. False on allocation
// failure.
bool optimizeCurve(OutlinePath* outline, double tolerance);
