/*
 * Builds the tree bottom-up: the recursion ends in one leaf for each list entry, and octreeMerge
 * joins the two halves on the way back, with cancel polled before and after.
 */
#include "quantize/reference/Octree.h"
#include "Core.h"

void ocnodeLeaf(pool<Ocnode_def>& p, Ocnode_def** ref, uint32_t rgb, uint64_t count)
{
    CORE_ASSERT(ref, "ref");
    Ocnode_def* node = ocnodeTakeEmpty(p);
    node->width = 0;
    node->rgb[0] = static_cast<unsigned char>(rgb & 0xFF);
    node->rgb[1] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
    node->rgb[2] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
    node->rsum = node->rgb[0] * count;
    node->gsum = node->rgb[1] * count;
    node->bsum = node->rgb[2] * count;
    node->weight = count;
    node->nleaf = 1;
    // Left uncomputed because importance depends on the parent's width, which merging has yet to
    // settle.
    node->mi = 0;
    *ref = node;
    node->ref = ref;
}

bool octreeFromColours(pool<Ocnode_def>& p, const ColourCount* colours, size_t size, Ocnode_def** ref,
                       const std::atomic<bool>* cancel)
{
    if (isCancelled(cancel)) {
        return false;
    }
    if (size == 1) {
        ocnodeLeaf(p, ref, colourOfKey(colours[0].key), colours[0].count);
        return true;
    }
    Ocnode_def* first = nullptr;
    Ocnode_def* second = nullptr;
    // Five colours split into 2 and 3. Both halves are non-empty from size 2 up, so callers must
    // pass at least 1.
    const size_t half = size / 2;
    if (!octreeFromColours(p, colours, half, &first, cancel)
        || !octreeFromColours(p, colours + half, size - half, &second, cancel)) {
        return false;
    }
    octreeMerge(p, nullptr, ref, first, second);
    return !isCancelled(cancel);
}
