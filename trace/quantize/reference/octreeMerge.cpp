/*
 * Merges two subtrees recursively. octreeMerge settles the empty cases first, then compares the
 * two cubes: a cube that holds the other absorbs it, equal cubes are combined child by child into
 * a new node, and disjoint ones become the two children of a new common cube. Absorbing and
 * combining call octreeMerge again for the child slots, and leaf counts are summed from what those
 * calls return.
 */
#include "quantize/reference/Octree.h"
#include "Core.h"

namespace {

void ocnodeLink(Ocnode_def* node, Ocnode_def** ref, Ocnode_def* parent)
{
    *ref = node;
    node->ref = ref;
    node->parent = parent;
}

// True when dropping d more bits from inner's prefix gives outer's: red 13 at width 0 lies in red
// 3 at width 2, as 13 >> 2 is 3.
bool ocnodePrefixInside(const Ocnode_def* inner, const Ocnode_def* outer, int32_t d)
{
    return (inner->rgb[0] >> d) == outer->rgb[0] && (inner->rgb[1] >> d) == outer->rgb[1]
        && (inner->rgb[2] >> d) == outer->rgb[2];
}

// outer's cube holds inner's (d = outer width - inner width > 0): outer keeps its place and takes
// inner into the child slot of inner's prefix.
int32_t ocnodeAbsorb(pool<Ocnode_def>& p, Ocnode_def* parent, Ocnode_def** ref, Ocnode_def* outer, Ocnode_def* inner,
                     int32_t d)
{
    ocnodeLink(outer, ref, parent);
    outer->weight += inner->weight;
    outer->rsum += inner->rsum;
    outer->gsum += inner->gsum;
    outer->bsum += inner->bsum;
    outer->mi = 0;
    // The bit just below outer's width picks the child: for widths 3 and 1, d is 2, and bit 1 of
    // inner's prefix is bit 2 of the colour.
    Ocnode_def** slot = &outer->child[ocnodeChildIndex(inner->rgb, d - 1)];
    Ocnode_def* occupant = *slot;
    if (occupant) {
        // Taken off before the merge, which may return the occupant to the pool and reports a
        // count that includes its leaves.
        outer->nleaf -= occupant->nleaf;
    }
    outer->nleaf += octreeMerge(p, outer, slot, occupant, inner);
    return outer->nleaf;
}

// Leaves width, rgb and nleaf unset; the merge function that follows fills them in.
Ocnode_def* ocnodeTakeSum(pool<Ocnode_def>& p, const Ocnode_def* node1, const Ocnode_def* node2)
{
    Ocnode_def* n = ocnodeTakeEmpty(p);
    n->mi = 0;
    n->weight = node1->weight + node2->weight;
    n->rsum = node1->rsum + node2->rsum;
    n->gsum = node1->gsum + node2->gsum;
    n->bsum = node1->bsum + node2->bsum;
    return n;
}

// node1 and node2 have the same cube: their children merge position by position into n.
int32_t ocnodeMergeSameCube(pool<Ocnode_def>& p, Ocnode_def* n, Ocnode_def* node1, Ocnode_def* node2)
{
    n->width = node1->width;
    for (int32_t c = 0; c < 3; ++c) {
        n->rgb[c] = node1->rgb[c];
    }
    n->nleaf = 0;
    if (node1->nchild == 0 && node2->nchild == 0) {
        n->nleaf = 1;
    } else {
        for (int32_t i = 0; i < 8; ++i) {
            if (node1->child[i] || node2->child[i]) {
                n->nleaf += octreeMerge(p, n, &n->child[i], node1->child[i], node2->child[i]);
            }
        }
    }
    poolGiveBack(p, node1);
    poolGiveBack(p, node2);
    return n->nleaf;
}

// node1 and node2 lie in disjoint cubes: n becomes their smallest common cube with two children.
int32_t ocnodeMergeDisjoint(Ocnode_def* n, Ocnode_def* node1, Ocnode_def* node2)
{
    int32_t w = node1->width > node2->width ? node1->width : node2->width;
    int32_t prefix1[3];
    int32_t prefix2[3];
    for (int32_t c = 0; c < 3; ++c) {
        prefix1[c] = node1->rgb[c] >> (w - node1->width);
        prefix2[c] = node2->rgb[c] >> (w - node2->width);
    }
    // Equal and nested cubes were handled earlier, so this runs at least once and the children get
    // different slots. Reds 5 and 6 at width 0, with green and blue 0, go 5/6, 2/3, 1/1: width 2,
    // slots 0 and 4.
    while (prefix1[0] != prefix2[0] || prefix1[1] != prefix2[1] || prefix1[2] != prefix2[2]) {
        for (int32_t c = 0; c < 3; ++c) {
            prefix1[c] >>= 1;
            prefix2[c] >>= 1;
        }
        ++w;
    }
    n->width = w;
    for (int32_t c = 0; c < 3; ++c) {
        n->rgb[c] = static_cast<unsigned char>(prefix1[c]);
    }
    // Set by hand, since ocnodeLink does not count children.
    n->nchild = 2;
    n->nleaf = node1->nleaf + node2->nleaf;
    ocnodeLink(node1, &n->child[ocnodeChildIndex(node1->rgb, w - 1 - node1->width)], n);
    ocnodeLink(node2, &n->child[ocnodeChildIndex(node2->rgb, w - 1 - node2->width)], n);
    return n->nleaf;
}

} // namespace

int32_t octreeMerge(pool<Ocnode_def>& p, Ocnode_def* parent, Ocnode_def** ref, Ocnode_def* node1, Ocnode_def* node2)
{
    CORE_ASSERT(ref, "ref");
    if (!node1 && !node2) {
        return 0;
    }
    CORE_ASSERT(node1 != node2, "node1 != node2");
    // Tested before the slot is filled: replacing an occupant must leave the parent's child count
    // unchanged.
    if (parent && !*ref) {
        ++parent->nchild;
    }
    if (!node1 || !node2) {
        Ocnode_def* only = node1 ? node1 : node2;
        ocnodeLink(only, ref, parent);
        return only->nleaf;
    }
    const int32_t d = node1->width - node2->width;
    if (d > 0 && ocnodePrefixInside(node2, node1, d)) {
        return ocnodeAbsorb(p, parent, ref, node1, node2, d);
    }
    if (d < 0 && ocnodePrefixInside(node1, node2, -d)) {
        return ocnodeAbsorb(p, parent, ref, node2, node1, -d);
    }
    Ocnode_def* n = ocnodeTakeSum(p, node1, node2);
    ocnodeLink(n, ref, parent);
    const bool sameCube = node1->width == node2->width && node1->rgb[0] == node2->rgb[0]
        && node1->rgb[1] == node2->rgb[1] && node1->rgb[2] == node2->rgb[2];
    if (sameCube) {
        return ocnodeMergeSameCube(p, n, node1, node2);
    }
    return ocnodeMergeDisjoint(n, node1, node2);
}
