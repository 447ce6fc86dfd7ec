#include "tracer/decomposeOutlines.h"

namespace {

// Appends outline to the chain ending at tail (through pNext or pChildren of the chain's owner).
void appendToChain(OutlinePath*& head, OutlinePath*& tail, OutlinePath* outline)
{
    outline->pNext = nullptr;
    if (head == nullptr) {
        head = outline;
    } else {
        tail->pNext = outline;
    }
    tail = outline;
}

void drawExtentBox(TraceBitmap* work, const OutlinePath* head)
{
    int64_t x0 = head->pPoints[0].x;
    int64_t x1 = x0;
    int64_t y0 = head->pPoints[0].y;
    int64_t y1 = y0;
    for (int32_t k = 1; k < head->nPoints; ++k) {
        const OutlinePoint& p = head->pPoints[k];
        x0 = p.x < x0 ? p.x : x0;
        x1 = p.x > x1 ? p.x : x1;
        y0 = p.y < y0 ? p.y : y0;
        y1 = p.y > y1 ? p.y : y1;
    }
    work->nBoxX0 = static_cast<int32_t>(x0);
    work->nBoxX1 = static_cast<int32_t>(x1);
    work->nBoxY0 = static_cast<int32_t>(y0);
    work->nBoxY1 = static_cast<int32_t>(y1);
}

// Splits the candidates after one head into those inside it (its pChildren chain) and the others
// (its pNext chain); the head's interior is drawn into the working bitmap for the test only.
// Only pixels within the head's extent are drawn, so a first pixel outside it needs no look-up; and
// since candidates keep the discovery order, rows never increase along the chain: once one lies
// above the extent, so do all that follow.
void splitCandidates(TraceBitmap* work, OutlinePath* head, OutlinePath* candidates)
{
    invertOutlineInterior(work, head);
    drawExtentBox(work, head);
    OutlinePath* insideTail = nullptr;
    OutlinePath* outsideTail = nullptr;
    while (candidates != nullptr) {
        const OutlinePoint& start = candidates->pPoints[0];
        const int64_t row = start.y - 1;
        if (row < work->nBoxY0) {
            if (head->pNext == nullptr) {
                head->pNext = candidates;
            } else {
                outsideTail->pNext = candidates;
            }
            break;
        }
        OutlinePath* candidate = candidates;
        candidates = candidates->pNext;
        const bool inExtent = start.x >= work->nBoxX0 && start.x < work->nBoxX1 && row < work->nBoxY1;
        if (inExtent && bitmapPixelIsSet(work, static_cast<int32_t>(start.x), static_cast<int32_t>(row))) {
            appendToChain(head->pChildren, insideTail, candidate);
        } else {
            appendToChain(head->pNext, outsideTail, candidate);
        }
    }
    clearBox(work);
}

// Appends p and its direct children to the list; the children's own children stay queued in their
// pChildren fields until the list walk reaches them.
void appendWithChildren(OutlinePath*& first, OutlinePath*& last, OutlinePath* p)
{
    OutlinePath* child = p->pChildren;
    p->pChildren = nullptr;
    appendToChain(first, last, p);
    for (; child != nullptr; child = child->pSibling) {
        appendToChain(first, last, child);
    }
}

} // namespace

void orderOutlinesByNesting(TraceBitmap* work, OutlinePath*& first)
{
    clearBitmap(work);
    if (first == nullptr) {
        return;
    }
    for (OutlinePath* p = first; p != nullptr; p = p->pNext) {
        p->pSibling = p->pNext;
        p->pChildren = nullptr;
    }
    // A stack of chains, linked through the pChildren field of each chain's first record.
    OutlinePath* stack = first;
    while (stack != nullptr) {
        OutlinePath* head = stack;
        stack = head->pChildren;
        OutlinePath* candidates = head->pNext;
        head->pNext = nullptr;
        head->pChildren = nullptr;
        splitCandidates(work, head, candidates);
        if (head->pNext != nullptr) {
            head->pNext->pChildren = stack;
            stack = head->pNext;
        }
        if (head->pChildren != nullptr) {
            head->pChildren->pChildren = stack;
            stack = head->pChildren;
        }
    }
    for (OutlinePath* p = first; p != nullptr;) {
        OutlinePath* discoveryNext = p->pSibling;
        p->pSibling = p->pNext;
        p = discoveryNext;
    }
    // Breadth first: a chain of children still waiting in q->pChildren is taken when the walk over
    // the growing list reaches q, which keeps the order of a queue of chains.
    OutlinePath* topLevel = first;
    OutlinePath* listFirst = nullptr;
    OutlinePath* listLast = nullptr;
    for (OutlinePath* p = topLevel; p != nullptr; p = p->pSibling) {
        appendWithChildren(listFirst, listLast, p);
    }
    for (OutlinePath* q = listFirst; q != nullptr; q = q->pNext) {
        OutlinePath* chain = q->pChildren;
        q->pChildren = nullptr;
        for (OutlinePath* p = chain; p != nullptr; p = p->pSibling) {
            appendWithChildren(listFirst, listLast, p);
        }
    }
    first = listFirst;
}
