// The tree of a colour list in one sweep: the colours come in key order, so the tree grows only
// along its rightmost path, which a stack holds. It is the tree that merging the colours one by one
// gives: a leaf per colour, and an inner node for each smallest cube where colours part.
#include "quantize/Octree.h"
#include "quantize/LeafQueue.h"
#include "Core.h"
#include "support/ReadAhead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace {

void ocnodeLink(Ocnode_def* node, Ocnode_def** ref, Ocnode_def* parent)
{
    *ref = node;
    node->ref = ref;
    node->parent = parent;
}

// An inner node of cube width w holding the colour of key, with no children and no pixels yet.
Ocnode_def* takeInner(pool<Ocnode_def>& p, uint32_t key, int32_t w)
{
    Ocnode_def* n = ocnodeTakeEmpty(p);
    n->width = w;
    const uint32_t rgb = colourOfKey(key);
    for (int c = 0; c < 3; ++c) {
        n->rgb[c] = static_cast<unsigned char>(((rgb >> (8 * c)) & 0xFF) >> w);
    }
    n->weight = n->rsum = n->gsum = n->bsum = 0;
    n->nleaf = 0;
    n->mi = 0;
    return n;
}

void addPixels(Ocnode_def* to, const Ocnode_def* from)
{
    to->weight += from->weight;
    to->rsum += from->rsum;
    to->gsum += from->gsum;
    to->bsum += from->bsum;
    to->nleaf += from->nleaf;
}

Ocnode_def*& childSlot(Ocnode_def* node, uint32_t key)
{
    return node->child[(key >> (3 * (node->width - 1))) & 7];
}

} // namespace

bool octreeFromSortedColours(pool<Ocnode_def>& p, const ColourCount* colours, size_t size, Ocnode_def** ref,
                             const std::atomic<bool>* cancel)
{
    CORE_ASSERT(ref && size > 0, "ref && size > 0");
    // The rightmost path, root first; depth is at most one inner node per width and the last leaf.
    Ocnode_def* path[10];
    int32_t depth = 0;
    for (size_t i = 0; i < size; ++i) {
        if ((i & 4095) == 0 && isCancelled(cancel)) {
            return false;
        }
        if ((i & 15) == 0) {
            readAhead(colours + i);
            writeAhead(p.untaken);
        }
        const uint32_t key = colours[i].key;
        Ocnode_def* leaf = nullptr;
        ocnodeLeaf(p, &leaf, colourOfKey(key), colours[i].count);
        if (depth == 0) {
            ocnodeLink(leaf, ref, nullptr);
            path[depth++] = leaf;
            continue;
        }
        CORE_ASSERT(colours[i - 1].key < key, "colours[i - 1].key < key");
        const int32_t w = octreePartingWidth(colours[i - 1].key, key);
        Ocnode_def* below = nullptr;
        while (depth > 0 && path[depth - 1]->width < w) {
            below = path[--depth];
        }
        Ocnode_def* parent = depth > 0 ? path[depth - 1] : nullptr;
        if (!parent || parent->width > w) {
            Ocnode_def* n = takeInner(p, key, w);
            ocnodeLink(n, below->ref, parent);
            addPixels(n, below);
            ocnodeLink(below, &childSlot(n, colours[i - 1].key), n);
            n->nchild = 1;
            path[depth++] = n;
            parent = n;
        }
        ocnodeLink(leaf, &childSlot(parent, key), parent);
        ++parent->nchild;
        for (int32_t d = 0; d < depth; ++d) {
            addPixels(path[d], leaf);
        }
        path[depth++] = leaf;
    }
    return !(isCancelled(cancel));
}

namespace {

// Below this many colours a second thread is not worth its start.
constexpr size_t kTwoThreadColours = size_t{1} << 15;

// Index in [1, size) where the colours of one child of the root end and those of the next begin,
// nearest to the middle of the list. The root's cube has width w; keys ascend.
size_t splitBetweenChildren(const ColourCount* colours, size_t size, int32_t w)
{
    const int32_t shift = 3 * (w - 1);
    const uint32_t middleGroup = colours[size / 2].key >> shift;
    auto groupStart = [&](uint32_t group) {
        return static_cast<size_t>(std::lower_bound(colours, colours + size, group,
                                                    [shift](const ColourCount& c, uint32_t g) { return (c.key >> shift) < g; })
                                   - colours);
    };
    const size_t below = groupStart(middleGroup);
    const size_t above = groupStart(middleGroup + 1);
    if (below == 0) {
        return above;
    }
    if (above == size) {
        return below;
    }
    return size / 2 - below <= above - size / 2 ? below : above;
}

// Hangs `part` (a subtree of the root's cube) into `root`, which has the root's width: a part of the
// same width gives its children and is given back, a narrower one becomes a child. `key` is a colour
// of the part.
void hangInto(pool<Ocnode_def>& p, Ocnode_def* root, Ocnode_def* part, uint32_t key)
{
    if (part->width == root->width) {
        for (Ocnode_def*& c : part->child) {
            if (c) {
                Ocnode_def*& slot = root->child[&c - part->child];
                CORE_ASSERT(!slot, "!slot");
                ocnodeLink(c, &slot, root);
                ++root->nchild;
            }
        }
        addPixels(root, part);
        poolGiveBack(p, part);
        return;
    }
    Ocnode_def*& slot = childSlot(root, key);
    CORE_ASSERT(!slot, "!slot");
    ocnodeLink(part, &slot, root);
    ++root->nchild;
    addPixels(root, part);
}

} // namespace

bool octreeFromSortedColoursOnTwoThreads(pool<Ocnode_def>& p, const ColourCount* colours, size_t size,
                                         Ocnode_def** ref, const std::atomic<bool>* cancel)
{
    CORE_ASSERT(ref && size > 0, "ref && size > 0");
    if (size < kTwoThreadColours) {
        return octreeFromSortedColours(p, colours, size, ref, cancel);
    }
    const int32_t w = octreePartingWidth(colours[0].key, colours[size - 1].key);
    const size_t split = splitBetweenChildren(colours, size, w);
    // Each part needs at most two nodes per colour; both pools' blocks must fit into `p`.
    pool<Ocnode_def> second;
    if (p.nblock + 1 + poolBlocksFor(2 * split) + poolBlocksFor(2 * (size - split)) > 64) {
        return octreeFromSortedColours(p, colours, size, ref, cancel);
    }
    Ocnode_def* upper = nullptr;
    bool upperBuilt = false;
    bool upperOutOfMemory = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                upperBuilt = octreeFromSortedColours(second, colours + split, size - split, &upper, cancel);
            } catch (const std::bad_alloc&) {
                upperOutOfMemory = true;
            }
        });
    } catch (const std::system_error&) {
        return octreeFromSortedColours(p, colours, size, ref, cancel);
    }
    Ocnode_def* lower = nullptr;
    bool lowerBuilt = false;
    bool lowerOutOfMemory = false;
    try {
        lowerBuilt = octreeFromSortedColours(p, colours, split, &lower, cancel);
    } catch (const std::bad_alloc&) {
        lowerOutOfMemory = true;
    }
    worker.join();
    // The second pool's nodes join `p`, so every node of the tree can go back to `p`.
    const bool adopted = poolAdopt(p, second);
    CORE_ASSERT(adopted, "adopted");
    if (!lowerBuilt || !upperBuilt) {
        for (Ocnode_def* part : {lower, upper}) {
            if (part) {
                octreeRelease(p, part);
            }
        }
        if (lowerOutOfMemory || upperOutOfMemory) {
            throw std::bad_alloc();
        }
        return false;
    }
    Ocnode_def* root = nullptr;
    if (lower->width == w) {
        root = lower;
    } else if (upper->width == w) {
        root = upper;
    } else {
        root = takeInner(p, colours[0].key, w);
    }
    ocnodeLink(root, ref, nullptr);
    if (root != lower) {
        hangInto(p, root, lower, colours[0].key);
    }
    if (root != upper) {
        hangInto(p, root, upper, colours[split].key);
    }
    return !(isCancelled(cancel));
}
