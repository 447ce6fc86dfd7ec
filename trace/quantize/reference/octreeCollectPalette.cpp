/*
 * Reads out the mean colours of a tree's leaves, and returns a tree's nodes to their pool.
 */
#include "quantize/reference/Octree.h"

void octreeCollectPalette(const Ocnode_def* node, unsigned char (*entries)[3], int32_t& count)
{
    if (node->nchild == 0) {
        // The division truncates: a red sum of 5 over weight 2 gives 2. A leaf's weight must not
        // be zero.
        entries[count][0] = static_cast<unsigned char>(node->rsum / node->weight);
        entries[count][1] = static_cast<unsigned char>(node->gsum / node->weight);
        entries[count][2] = static_cast<unsigned char>(node->bsum / node->weight);
        ++count;
        return;
    }
    for (const Ocnode_def* c : node->child) {
        if (c) {
            octreeCollectPalette(c, entries, count);
        }
    }
}

void octreeRelease(pool<Ocnode_def>& p, Ocnode_def* node)
{
    for (Ocnode_def* c : node->child) {
        if (c) {
            octreeRelease(p, c);
        }
    }
    poolGiveBack(p, node);
}
