/*
 * Prunes a tree in repeated passes. ocnodeStrip works from the leaves up: it removes leaves,
 * rebuilds a visited inner node's counts and minimum importance from the surviving children, then
 * collapses the node if one child or none is left.
 */
#include "quantize/reference/Octree.h"
#include "Core.h"

namespace {

// Turns an inner node whose children are gone (or absorbed) into a leaf.
void ocnodeBecomeLeaf(Ocnode_def* node)
{
    node->nchild = 0;
    node->nleaf = 1;
    node->mi = ocnodeLeafImportance(node);
}

// An inner node left with one child: an inner child takes its place, a leaf child is absorbed.
void ocnodeCollapse(pool<Ocnode_def>& p, Ocnode_def** ref, Ocnode_def* node, Ocnode_def** survivor)
{
    Ocnode_def* only = *survivor;
    if (only->nchild != 0) {
        only->parent = node->parent;
        only->ref = ref;
        *ref = only;
        // Only after parent was read: giving back overwrites the node's first field, which is
        // parent.
        poolGiveBack(p, node);
        return;
    }
    ocnodeBecomeLeaf(node);
    poolGiveBack(p, only);
    *survivor = nullptr;
}

} // namespace

void ocnodeStrip(pool<Ocnode_def>& p, Ocnode_def** ref, int64_t& n, uint64_t level)
{
    Ocnode_def* node = *ref;
    if (!node) {
        return;
    }
    CORE_ASSERT(ref == node->ref, "ref == node->ref");
    if (node->nchild == 0) {
        if (node->mi == 0) {
            node->mi = ocnodeLeafImportance(node);
        }
        if (node->mi > level) {
            return;
        }
        poolGiveBack(p, node);
        *ref = nullptr;
        --n;
        return;
    }
    // An inner node's computed mi is the minimum over its leaves, so above level nothing below it
    // can go.
    if (node->mi != 0 && node->mi > level) {
        return;
    }
    node->nchild = 0;
    node->nleaf = 0;
    node->mi = 0;
    Ocnode_def** survivor = nullptr;
    for (Ocnode_def*& slot : node->child) {
        if (!slot) {
            continue;
        }
        ocnodeStrip(p, &slot, n, level);
        if (Ocnode_def* kept = slot) {
            ++node->nchild;
            node->nleaf += kept->nleaf;
            if (node->mi == 0 || kept->mi < node->mi) {
                node->mi = kept->mi;
            }
            survivor = &slot;
        }
    }
    if (node->nchild == 1) {
        ocnodeCollapse(p, ref, node, survivor);
    } else if (node->nchild == 0) {
        ocnodeBecomeLeaf(node);
        // The node itself is now a leaf: losing three leaf children lowers n by 3, and this makes
        // the net change 2.
        ++n;
    }
}

void octreePrune(pool<Ocnode_def>& p, Ocnode_def** ref, int32_t ncolor)
{
    CORE_ASSERT(ref, "ref");
    CORE_ASSERT(ncolor > 0, "ncolor > 0");
    if (!*ref) {
        return;
    }
    int64_t n = static_cast<int64_t>((*ref)->nleaf) - ncolor;
    while (n > 0) {
        // Here n > 0 means at least two leaves, so the root is an inner node and is not removed.
        // On a freshly merged tree its mi is 0, so the first pass runs at level 0 and computes the
        // importances.
        ocnodeStrip(p, ref, n, (*ref)->mi);
    }
}
