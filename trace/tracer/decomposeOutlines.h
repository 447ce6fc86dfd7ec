// Decomposition of a bitmap into closed outlines along the boundaries between set and unset pixels,
// ordered so that every outline comes after the one that directly contains it.
#pragma once

#include "tracer/OutlinePath.h"
#include "tracer/TraceBitmap.h"
#include "tracer/TraceParams.h"

#include <atomic>
#include <cstdint>

// Decomposes the bitmap (whose excess bits it zeroes; otherwise only read) into the ordered outline
// list in first (null when there is no outline); outlines whose area (the pixels within them, those
// of their holes included) is minArea or less are dropped. Returns 0, or −1 on allocation failure or
// cancellation with everything released. The cancel flag may be null. Runs on the calling thread.
int decomposeOutlines(TraceBitmap* bitmap, const std::atomic<bool>* cancel, OutlineList& first,
                      int32_t minArea = kDefaultTraceParams.nMinArea);

// Follows the boundary starting at corner (x0, y0) upwards, the enclosed pixels on the side of
// (−dy, dx), ambiguous turns by the minority rule. Returns a new outline with its points, area and
// sign; null on allocation failure. Runs on the calling thread.
OutlinePath* followOutline(const TraceBitmap* bitmap, int32_t x0, int32_t y0, int32_t sign);

// 1 when set pixels are the majority around corner (x, y) on the first ring (radius 2, 3, 4) that
// is not balanced, else 0.
int majorityAt(const TraceBitmap* bitmap, int32_t x, int32_t y);

// Inverts every pixel that the outline encloses.
void invertOutlineInterior(TraceBitmap* bitmap, const OutlinePath* outline);

// Reorders the list (given in discovery order) by nesting: top-level shapes each followed by their
// holes, then breadth first the shapes inside those holes, each followed by its holes. The working
// bitmap, of the traced size, is cleared and used as scratch. Cannot fail.
void orderOutlinesByNesting(TraceBitmap* work, OutlinePath*& first);
