// The optimal polygon of an outline: the fewest vertices on outline points such that every edge
// may replace the stretch of outline it spans, and among those the smallest total penalty.
#pragma once

#include "tracer/OutlinePath.h"

#include <cstdint>

// Fills the origin and the five prefix sums of the outline's points. False on allocation failure.
// Runs on the calling thread, like every function below.
bool computeSums(OutlinePath* outline);

// Fills pLongest: for each point, the index up to which the outline may be replaced by one straight
// edge. False on allocation failure.
bool computeLongest(OutlinePath* outline);

// The cost of replacing points i … j (0 ≤ i < j ≤ n) by the edge from point i to point j: the root
// mean square distance of the points from the edge's line times the edge's length.
double segmentPenalty(const OutlinePath* outline, int32_t i, int32_t j);

// Fills nVertices and pPolygon with the optimal polygon's point indices, ascending from 0. False on
// allocation failure.
bool bestPolygon(OutlinePath* outline);
