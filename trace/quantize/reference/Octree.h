// The reference octree of the colour quantizer: nodes, and the plain operations that build, prune
// and read it. The product does not run it: it computes the same palette without nodes
// (quantize/OctreePalette.h), and that is where a fix to the quantizer goes. The tests build this
// tree (merging halves of the colour list, pruning by whole passes, collecting the leaves) and
// require the product's palette to equal it; a change of behaviour is made in both, the reference
// first.
//
// A node stands for a cube of colours given by a common prefix of the components' bits; nodes with
// a single child are skipped, so a child may be several levels finer than its parent. Every node's
// weight and sums cover its whole subtree, so any node can become a leaf whose colour is the mean
// of its pixels. All nodes of one tree come from one pool and live on one thread.
#pragma once

#include "quantize/OctreePalette.h"
#include "quantize/reference/NodePool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct Ocnode_def {
    Ocnode_def* parent; // none for a root
    Ocnode_def** ref;   // the slot that holds this node
    Ocnode_def* child[8];
    int32_t nchild;       // occupied child slots; 0 marks a leaf
    int32_t width;        // low bits dropped from each component (0-8)
    unsigned char rgb[3]; // the cube's prefix: components shifted right by width
    uint64_t weight;      // pixels in the subtree
    uint64_t rsum;
    uint64_t gsum;
    uint64_t bsum;
    int32_t nleaf; // leaves in the subtree
    uint64_t mi;   // pruning importance; 0 means not yet computed
};

// Child slot of the colour prefix rgb at bit position shift.
inline int32_t ocnodeChildIndex(const unsigned char rgb[3], int32_t shift)
{
    return ((rgb[0] >> shift) & 1) * 4 + ((rgb[1] >> shift) & 1) * 2 + ((rgb[2] >> shift) & 1);
}

// Importance of a leaf: its weight times 4 to the power of its parent's width; 0 without parent.
inline uint64_t ocnodeLeafImportance(const Ocnode_def* node)
{
    return node->parent ? node->weight << (2 * node->parent->width) : 0;
}

// Takes a node from the pool with no parent, no slot and no children; every other field is the
// caller's to set. Throws std::bad_alloc when the pool cannot grow.
inline Ocnode_def* ocnodeTakeEmpty(pool<Ocnode_def>& p)
{
    Ocnode_def* node = poolTake(p);
    node->parent = nullptr;
    node->ref = nullptr;
    for (Ocnode_def*& c : node->child) {
        c = nullptr;
    }
    node->nchild = 0;
    return node;
}

// Stores in ref a new leaf of `count` pixels of colour rgb (red bits 0-7, green 8-15, blue 16-23).
// Throws std::bad_alloc when the pool cannot grow.
void ocnodeLeaf(pool<Ocnode_def>& p, Ocnode_def** ref, uint32_t rgb, uint64_t count = 1);

// Merges the subtrees node1 and node2 (either may be none, their cubes may overlap) into one subtree
// stored in ref under parent (none for a root) and returns its number of leaves. Nodes made
// redundant go back to the pool. Throws std::bad_alloc when the pool cannot grow.
int32_t octreeMerge(pool<Ocnode_def>& p, Ocnode_def* parent, Ocnode_def** ref, Ocnode_def* node1, Ocnode_def* node2);

// Builds into ref the tree of `size` colours sorted by key, by halving the list down to single
// colours and merging on the way back. Returns false when cancel (may be null) was set; the partial
// subtrees are then left to the pool. Throws std::bad_alloc.
bool octreeFromColours(pool<Ocnode_def>& p, const ColourCount* colours, size_t size, Ocnode_def** ref,
                       const std::atomic<bool>* cancel);

// Removes leaves of least importance, whole passes of ocnodeStrip at the root's importance, until
// at most ncolor remain.
void octreePrune(pool<Ocnode_def>& p, Ocnode_def** ref, int32_t ncolor);

// One pruning pass over the subtree in ref: computes missing importances and removes every leaf
// whose importance is at or below level. n, the leaves still to remove, follows the leaf count.
void ocnodeStrip(pool<Ocnode_def>& p, Ocnode_def** ref, int64_t& n, uint64_t level);

// Appends the mean colour of every leaf, depth first in child order, to entries and counts them.
// entries must have room for every leaf of the tree.
void octreeCollectPalette(const Ocnode_def* node, unsigned char (*entries)[3], int32_t& count);

// Gives the subtree back to the pool, children first.
void octreeRelease(pool<Ocnode_def>& p, Ocnode_def* node);
