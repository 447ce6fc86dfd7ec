/*
 * Builds a colour tree from an image by halving the picture down to single pixels, turning each
 * into a leaf and merging the subtrees on the way back up. Pruning starts only once the whole tree
 * stands. A cancel flag is polled on entering and leaving each region, and a cancelled build
 * yields no tree.
 */
#include "quantize/Octree.h"
#include "quantize/QuantizeAssert.h"

namespace {

bool cancelRequested(const std::atomic<bool>* cancel)
{
    // Relaxed order is enough because the flag only asks for a stop and no other data is read on
    // the strength of it.
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

void ocnodeLeaf(pool<Ocnode_def>& p, Ocnode_def** ref, uint32_t rgb)
{
    QUANTIZE_ASSERT(ref);
    Ocnode_def* node = poolTake(p);
    node->parent = nullptr;
    node->ref = nullptr;
    for (Ocnode_def*& c : node->child) {
        c = nullptr;
    }
    node->nchild = 0;
    node->width = 0;
    node->rgb[0] = static_cast<unsigned char>(rgb & 0xFF);
    node->rgb[1] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
    node->rgb[2] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
    // With a weight of one pixel, the sums are the colour itself, so their mean is exact.
    node->rsum = node->rgb[0];
    node->gsum = node->rgb[1];
    node->bsum = node->rgb[2];
    node->weight = 1;
    node->nleaf = 1;
    node->mi = 0;
    *ref = node;
    node->ref = ref;
}

// The region excludes x2 and y2 and must hold at least one pixel, or the halving would not end.
// The longer side is cut, rows on a tie: 3 by 2 splits into columns 0 and 1-2, and 2 by 2 into two
// rows.
bool octreeFromRegion(pool<Ocnode_def>& p, const RgbMap* map, Ocnode_def** ref, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, const std::atomic<bool>* cancel)
{
    if (cancelRequested(cancel)) {
        return false;
    }
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    if (dx == 1 && dy == 1) {
        ocnodeLeaf(p, ref, map->getPacked(map, x1, y1) & 0x00FFFFFFu);
    } else {
        Ocnode_def* first = nullptr;
        Ocnode_def* second = nullptr;
        if (dx > dy) {
            const int32_t xm = x1 + dx / 2;
            if (!octreeFromRegion(p, map, &first, x1, y1, xm, y2, cancel)
                || !octreeFromRegion(p, map, &second, xm, y1, x2, y2, cancel)) {
                return false;
            }
        } else {
            const int32_t ym = y1 + dy / 2;
            if (!octreeFromRegion(p, map, &first, x1, y1, x2, ym, cancel)
                || !octreeFromRegion(p, map, &second, x1, ym, x2, y2, cancel)) {
                return false;
            }
        }
        octreeMerge(p, nullptr, ref, first, second);
    }
    return !cancelRequested(cancel);
}

Ocnode_def* octreeFromRgbMap(pool<Ocnode_def>& p, const RgbMap* map, int32_t ncolor,
                             const std::atomic<bool>* cancel)
{
    Ocnode_def* root = nullptr;
    if (!octreeFromRegion(p, map, &root, 0, 0, map->width, map->height, cancel)) {
        // The root is set here only if the cancel was noticed after the last merge; an earlier
        // stop leaves it null.
        if (root) {
            octreeRelease(p, root);
        }
        return nullptr;
    }
    octreePrune(p, &root, ncolor);
    return root;
}
