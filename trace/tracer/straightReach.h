// The straight reach of every outline point: the last point up to which one straight edge from the
// point may replace the outline.
#pragma once

#include "tracer/OutlinePath.h"

#include <cstdint>

// Fills pivot (nPoints entries) with the last point reachable straight from each point. Walks over a
// staircase that repeats itself resume from the walk one repetition further on, so a long staircase
// costs its length rather than its square. False on allocation failure. Runs on the calling thread.
bool findStraightReaches(const OutlinePath* outline, int32_t* pivot);
