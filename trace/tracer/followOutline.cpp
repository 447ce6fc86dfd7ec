/*
 * Walks along pixel corners one unit at a time, from the starting corner back to it, and records
 * each corner passed. At each corner the two pixels ahead decide the turn, and a vote over growing
 * rings settles the case where set pixels touch only diagonally. The area is summed on the way,
 * and the points are handed to the new outline at the end.
 */
#include "tracer/decomposeOutlines.h"

#include "tracer/TracerAllocation.h"

namespace {

// The point array grows by this many points whenever it is full.
constexpr int64_t kPointGrowth = 100;

// Owns the points during the walk, so the early returns in followOutline free them through the
// destructor.
struct PointArray {
    OutlinePoint* pPoints = nullptr;
    int64_t nCount = 0;
    int64_t nCapacity = 0;
    ~PointArray() { tracerFree(pPoints); }

    bool append(int64_t x, int64_t y)
    {
        if (nCount == nCapacity) {
            OutlinePoint* grown = tracerResizeArray(pPoints, static_cast<size_t>(nCapacity + kPointGrowth));
            if (grown == nullptr) {
                return false;
            }
            pPoints = grown;
            nCapacity += kPointGrowth;
        }
        pPoints[nCount++] = OutlinePoint{x, y};
        return true;
    }
};

int pixelVote(const TraceBitmap* bitmap, int32_t x, int32_t y)
{
    return bitmapPixelIsSet(bitmap, x, y) ? 1 : -1;
}

} // namespace

int majorityAt(const TraceBitmap* bitmap, int32_t x, int32_t y)
{
    for (int32_t r = 2; r < 5; ++r) {
        int count = 0;
        // Each side contributes 2r − 1 pixels and no pixel votes twice: r = 2 gives the 12 border
        // pixels of the 4 × 4 block around the corner.
        for (int32_t a = -r + 1; a <= r - 1; ++a) {
            count += pixelVote(bitmap, x + a, y + r - 1);
            count += pixelVote(bitmap, x + r - 1, y + a - 1);
            count += pixelVote(bitmap, x + a - 1, y - r);
            count += pixelVote(bitmap, x - r, y + a);
        }
        if (count > 0) {
            return 1;
        }
        if (count < 0) {
            return 0;
        }
    }
    return 0;
}

OutlinePath* followOutline(const TraceBitmap* bitmap, int32_t x0, int32_t y0, int32_t sign)
{
    int32_t x = x0;
    int32_t y = y0;
    int32_t dx = 0;
    int32_t dy = -1;
    int32_t area = 0;
    PointArray points;
    while (true) {
        if (!points.append(x, y)) {
            return nullptr;
        }
        x += dx;
        y += dy;
        // Only vertical steps add to the area. Around the single pixel (2, 0), going down at x = 2
        // adds −2 and going up at x = 3 adds 3, which gives 1.
        area += x * dy;
        if (x == x0 && y == y0) {
            break;
        }
        // Here a is the pixel ahead on the outer side and b the one ahead on the enclosed side.
        // Going down, with (dx, dy) = (0, −1), they are (x − 1, y − 1) and (x, y − 1). The
        // numerators are even, so the halving is exact.
        bool a = bitmapPixelIsSet(bitmap, x + (dx + dy - 1) / 2, y + (dy - dx - 1) / 2);
        bool b = bitmapPixelIsSet(bitmap, x + (dx - dy - 1) / 2, y + (dy + dx - 1) / 2);
        bool turnRight = a && b;
        bool turnLeft = !a && !b;
        // Turning right joins the two diagonal set pixels into one outline, turning left separates
        // them; they are joined when set pixels are not the majority.
        if (a && !b) {
            turnRight = majorityAt(bitmap, x, y) == 0;
            turnLeft = !turnRight;
        }
        int32_t t = dx;
        if (turnRight) {
            dx = dy;
            dy = -t;
        } else if (turnLeft) {
            dx = -dy;
            dy = t;
        }
    }
    OutlinePath* outline = newOutlinePath();
    if (outline == nullptr) {
        return nullptr;
    }
    outline->pPoints = points.pPoints;
    outline->nPoints = static_cast<int32_t>(points.nCount);
    // The outline now holds the array, so the pointer is cleared to keep the destructor from
    // freeing it.
    points.pPoints = nullptr;
    outline->nArea = area;
    outline->nSign = sign;
    return outline;
}
