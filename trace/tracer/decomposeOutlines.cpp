/*
 * Takes a working copy of the bitmap apart one outline at a time. The next set pixel, searched
 * from the top row down, gives a starting corner; the boundary is followed from there and its
 * interior inverted, so that holes turn into set pixels and are found in their turn. The caller's
 * bitmap keeps the original pixels, which tell a shape from a hole. Once the copy is used up, it
 * becomes scratch space for the nesting order.
 */
#include "tracer/decomposeOutlines.h"

#include "tracer/TracerMath.h"

namespace {

} // namespace

void invertOutlineInterior(TraceBitmap* bitmap, const OutlinePath* outline)
{
    if (outline->nPoints <= 0) {
        return;
    }
    int32_t xa = static_cast<int32_t>(outline->pPoints[0].x) & ~63;
    int32_t previousY = static_cast<int32_t>(outline->pPoints[outline->nPoints - 1].y);
    for (int32_t k = 0; k < outline->nPoints; ++k) {
        int32_t x = static_cast<int32_t>(outline->pPoints[k].x);
        int32_t y = static_cast<int32_t>(outline->pPoints[k].y);
        // Only vertical steps count. Each flips its row between x and the common column xa, so
        // pixels outside the outline are flipped an even number of times and end unchanged.
        if (y != previousY) {
            invertToColumn(bitmap, x, y < previousY ? y : previousY, xa);
            previousY = y;
        }
    }
}

int decomposeOutlines(TraceBitmap* bitmap, const std::atomic<bool>* cancel, OutlineList& first, int32_t minArea)
{
    first.reset();
    clearExcessBits(bitmap, cancel);
    if (isCancelled(cancel)) {
        return -1;
    }
    BitmapOwner work(copyBitmap(bitmap));
    if (!work) {
        return -1;
    }
    OutlineList list;
    OutlinePath* last = nullptr;
    int32_t x = 0;
    int32_t y = bitmap->nHeight - 1;
    while (findNextSet(work.get(), x, y)) {
        int32_t sign = bitmapPixelIsSet(bitmap, x, y) ? kOutlineShape : kOutlineHole;
        OutlinePath* outline = followOutline(work.get(), x, y + 1, sign);
        if (outline == nullptr) {
            return -1;
        }
        // This comes before the area test because a dropped outline left in the copy would be
        // found again by the next search.
        invertOutlineInterior(work.get(), outline);
        if (outline->nArea > minArea) {
            if (last == nullptr) {
                list.reset(outline);
            } else {
                last->pNext = outline;
            }
            last = outline;
        } else {
            freeOutlinePath(outline);
        }
        if (isCancelled(cancel)) {
            return -1;
        }
    }
    OutlinePath* ordered = list.release();
    orderOutlinesByNesting(work.get(), ordered);
    first.reset(ordered);
    return 0;
}
