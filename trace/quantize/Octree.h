// The octree of the colour quantizer: nodes, and the operations that build, prune and read it.
//
// A node stands for a cube of colours given by a common prefix of the components' bits; nodes with
// a single child are skipped, so a child may be several levels finer than its parent. Every node's
// weight and sums cover its whole subtree, so any node can become a leaf whose colour is the mean
// of its pixels. All nodes of one tree come from one pool and live on one thread.
#pragma once

#include "quantize/ImageMaps.h"
#include "quantize/NodePool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Ocnode_def {
    Ocnode_def* parent;      // none for a root
    Ocnode_def** ref;        // the slot that holds this node
    Ocnode_def* child[8];
    int32_t nchild;          // occupied child slots; 0 marks a leaf
    int32_t width;           // low bits dropped from each component (0-8)
    unsigned char rgb[3];    // the cube's prefix: components shifted right by width
    uint64_t weight;         // pixels in the subtree
    uint64_t rsum;
    uint64_t gsum;
    uint64_t bsum;
    int32_t nleaf;           // leaves in the subtree
    uint64_t mi;             // pruning importance; 0 means not yet computed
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
int32_t octreeMerge(pool<Ocnode_def>& p, Ocnode_def* parent, Ocnode_def** ref, Ocnode_def* node1,
                    Ocnode_def* node2);

// A colour of the map and its number of pixels. key interleaves the components' bits from the top
// (red, green, blue at each bit), so ascending keys follow the tree's child slots depth first.
struct ColourCount {
    uint32_t key;
    uint32_t count;
};

// Builds into ref the tree of `size` colours sorted by key, by halving the list down to single
// colours and merging on the way back. Returns false when cancel (may be null) was set; the partial
// subtrees are then left to the pool. Throws std::bad_alloc.
bool octreeFromColours(pool<Ocnode_def>& p, const ColourCount* colours, size_t size, Ocnode_def** ref,
                       const std::atomic<bool>* cancel);

// Counts the pixels of every colour of the map into `colours`, in key order. While it counts, a
// second thread warms memory for bytesPerColour bytes per colour found, which the next steps take
// from the block cache. False when cancelled or the map is empty. Throws std::bad_alloc.
bool octreeCountColours(const RgbMap* map, std::vector<ColourCount>& colours, const std::atomic<bool>* cancel,
                        size_t bytesPerColour);

// The palette that building the tree of `size` colours (in strictly ascending key order), pruning
// it to at most ncolor leaves and collecting the leaves' mean colours gives, in the same order;
// computed without the tree's nodes. count receives the number of entries. Throws std::bad_alloc.
// Its arrays take about kOctreePaletteBytesPerColour bytes per colour.
void octreePaletteOfColours(const ColourCount* colours, size_t size, int32_t ncolor, unsigned char (*entries)[3],
                            int32_t& count);

// Per colour: twice (parent, children's exclusive or, width, child count, gone and marked flags), the
// inner nodes' runs, the weights, and the sorted, spare and fresh queue entries with the lists of
// changed parents.
constexpr size_t kOctreePaletteBytesPerColour = 96;

// The colour (red bits 0-7, green 8-15, blue 16-23) of a key of ColourCount, a byte of the key at
// a time.
inline uint32_t colourOfKey(uint32_t key)
{
    static const struct KeyBytes {
        uint32_t colour[3][256];
        KeyBytes()
        {
            for (uint32_t b = 0; b < 3; ++b) {
                for (uint32_t v = 0; v < 256; ++v) {
                    const uint32_t bits = v << (8 * b);
                    uint32_t rgb = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        rgb |= ((bits >> (3 * bit + 2)) & 1u) << bit | ((bits >> (3 * bit + 1)) & 1u) << (bit + 8)
                            | ((bits >> (3 * bit)) & 1u) << (bit + 16);
                    }
                    colour[b][v] = rgb;
                }
            }
        }
    } keyBytes;
    return keyBytes.colour[0][key & 0xFF] | keyBytes.colour[1][(key >> 8) & 0xFF] | keyBytes.colour[2][(key >> 16) & 0xFF];
}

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
