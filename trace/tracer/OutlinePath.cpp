/*
 * Creates outline records and releases them with their arrays, singly or along pNext; pChildren
 * and pSibling are not followed, so a record reachable only through them is not released.
 */
#include "tracer/OutlinePath.h"

#include "tracer/TracerAllocation.h"

OutlinePath* newOutlinePath()
{
    OutlinePath* outline = tracerNewArray<OutlinePath>(1);
    if (outline != nullptr) {
        *outline = OutlinePath{};
    }
    return outline;
}

void freeOutlinePath(OutlinePath* outline)
{
    if (outline == nullptr) {
        return;
    }
    // pFinalSegments is left out because it refers to one of the segment arrays freed here.
    tracerFree(outline->pPoints);
    tracerFree(outline->pLongest);
    tracerFree(outline->pSumXX);
    tracerFree(outline->pSumXY);
    tracerFree(outline->pSumYY);
    tracerFree(outline->pSumX);
    tracerFree(outline->pSumY);
    tracerFree(outline->pPolygon);
    tracerFree(outline->pSegments);
    tracerFree(outline->pConvexity);
    tracerFree(outline->pAreaSums);
    tracerFree(outline->pOptSegments);
    tracerFree(outline);
}

void freeOutlineList(OutlinePath* first)
{
    while (first != nullptr) {
        // Read before the record is freed, since the link lives inside it.
        OutlinePath* next = first->pNext;
        first->pNext = nullptr;
        freeOutlinePath(first);
        first = next;
    }
}
