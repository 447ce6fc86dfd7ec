// Pruning driven by a queue of leaves ordered by importance, with the same result as running
// ocnodeStrip passes at the root's importance until enough leaves are gone.
//
// After one full pass every importance is known and an inner node's importance is the least of its
// leaves', so a pass at the root's level removes exactly the leaves of least importance. Removing
// them changes only their parents: a parent left without children becomes a leaf, one left with a
// single child collapses into it. Neither changes the number of occupied slots of the grandparent,
// and a new leaf is always more important than the level that made it, so a pass needs nothing but
// those parents, handled children before parents (a child is always narrower than its parent).
#include "quantize/Octree.h"
#include "quantize/LeafQueue.h"
#include "Core.h"
#include "support/ReadAhead.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <cstddef>
#include <new>
#include <vector>

namespace {

using QueuedLeaf = QueuedLeafOf<Ocnode_def*>;

// Marks, in the child count, a node parked in a pass's list of changed parents; the count sits next
// to the child slots that the removal writes anyway.
constexpr int32_t kChangedMark = 0x100;

// Leaves of the tree and the pass state. All storage is reserved before the first removal.
struct LeafQueue {
    std::vector<QueuedLeaf> sorted;   // the leaves after the first pass, least important first
    std::vector<QueuedLeaf> spare;    // room for sorting them
    size_t next = 0;
    std::vector<QueuedLeaf> fresh;    // min-heap of leaves made during pruning
    std::vector<Ocnode_def*> batch;   // leaves of the current pass, given-back ones included
    std::vector<Ocnode_def*> changed; // parents that lost a child in the current pass
    std::vector<Ocnode_def*> settling; // the changed parents ordered by width, narrowest first
};

// The first pass over a tree fresh from merging, where no leaf can be removed: computes every
// importance, as ocnodeStrip does, and collects the leaves in depth-first order.
void firstPassCollect(Ocnode_def* node, std::vector<QueuedLeaf>& leaves)
{
    // Nodes lie in the pool about in the order this pass visits them.
    readAhead(node);
    if (node->nchild == 0) {
        if (node->mi == 0) {
            node->mi = ocnodeLeafImportance(node);
        }
        leaves.push_back({node->mi, node});
        return;
    }
    CORE_ASSERT(node->nchild >= 2, "node->nchild >= 2");
    node->nleaf = 0;
    node->mi = 0;
    for (Ocnode_def* c : node->child) {
        if (c) {
            firstPassCollect(c, leaves);
            node->nleaf += c->nleaf;
            if (node->mi == 0 || c->mi < node->mi) {
                node->mi = c->mi;
            }
        }
    }
}

// Below this many leaves the first pass runs on the calling thread alone.
constexpr int32_t kTwoThreadLeaves = 1 << 15;

// The first pass with the root's children shared out between the calling thread and a second one:
// the leaves under the first children, about half of them, are collected here, the others there and
// appended after them, and the root is summed up as the pass would. False, with the tree untouched,
// when the second thread or its list cannot be had.
bool firstPassCollectOnTwoThreads(Ocnode_def* root, std::vector<QueuedLeaf>& leaves)
{
    if (root->nchild < 2 || root->nleaf < kTwoThreadLeaves) {
        return false;
    }
    int32_t firstSecondChild = 8;
    int32_t counted = 0;
    for (int32_t i = 0; i < 8; ++i) {
        if (root->child[i] && counted > 0 && 2 * counted >= root->nleaf - root->child[i]->nleaf) {
            firstSecondChild = i;
            break;
        }
        counted += root->child[i] ? root->child[i]->nleaf : 0;
    }
    if (firstSecondChild == 8) {
        return false;
    }
    std::vector<QueuedLeaf> secondLeaves;
    std::thread second;
    try {
        secondLeaves.reserve(static_cast<size_t>(root->nleaf - counted));
        second = std::thread([&] {
            for (int32_t i = firstSecondChild; i < 8; ++i) {
                if (root->child[i]) {
                    firstPassCollect(root->child[i], secondLeaves);
                }
            }
        });
    } catch (const std::exception&) {
        return false;
    }
    for (int32_t i = 0; i < firstSecondChild; ++i) {
        if (root->child[i]) {
            firstPassCollect(root->child[i], leaves);
        }
    }
    second.join();
    leaves.insert(leaves.end(), secondLeaves.begin(), secondLeaves.end());
    root->nleaf = 0;
    root->mi = 0;
    for (const Ocnode_def* c : root->child) {
        if (c) {
            root->nleaf += c->nleaf;
            if (root->mi == 0 || c->mi < root->mi) {
                root->mi = c->mi;
            }
        }
    }
    return true;
}

// A leaf given back to the pool while still queued: its ref is cleared so the queue skips it.
void releaseQueuedLeaf(pool<Ocnode_def>& p, Ocnode_def* leaf)
{
    leaf->ref = nullptr;
    poolGiveBack(p, leaf);
}

// Drops given-back leaves from the heads of both queues; returns false when no leaf is left.
bool leafQueueLeast(LeafQueue& q, uint64_t& least)
{
    while (q.next < q.sorted.size() && !q.sorted[q.next].node->ref) {
        ++q.next;
    }
    while (!q.fresh.empty() && !q.fresh.front().node->ref) {
        std::pop_heap(q.fresh.begin(), q.fresh.end(), MoreImportant{});
        q.fresh.pop_back();
    }
    const bool haveSorted = q.next < q.sorted.size();
    const bool haveFresh = !q.fresh.empty();
    if (!haveSorted && !haveFresh) {
        return false;
    }
    least = haveSorted ? q.sorted[q.next].mi : UINT64_MAX;
    if (haveFresh && q.fresh.front().mi < least) {
        least = q.fresh.front().mi;
    }
    return true;
}

// Takes a leaf out of the tree and notes its parent as changed.
void removeLeaf(pool<Ocnode_def>& p, LeafQueue& q, Ocnode_def* leaf, int64_t& n)
{
    Ocnode_def* parent = leaf->parent;
    CORE_ASSERT(parent, "parent");
    *leaf->ref = nullptr;
    poolGiveBack(p, leaf);
    --n;
    if (!(parent->nchild & kChangedMark)) {
        parent->nchild |= kChangedMark;
        q.changed.push_back(parent);
    }
    --parent->nchild;
}

// A changed parent after its pass: becomes a leaf without children, collapses with one.
void settleParent(pool<Ocnode_def>& p, LeafQueue& q, Ocnode_def* node, int64_t& n)
{
    node->nchild &= ~kChangedMark;
    if (node->nchild > 1) {
        return;
    }
    if (node->nchild == 1) {
        Ocnode_def** survivor = nullptr;
        for (Ocnode_def*& slot : node->child) {
            if (slot) {
                survivor = &slot;
            }
        }
        Ocnode_def* only = *survivor;
        if (only->nchild != 0) {
            only->parent = node->parent;
            only->ref = node->ref;
            *node->ref = only;
            poolGiveBack(p, node);
            return;
        }
        releaseQueuedLeaf(p, only);
        *survivor = nullptr;
    } else {
        ++n;
    }
    node->nchild = 0;
    node->nleaf = 1;
    node->mi = ocnodeLeafImportance(node);
    if (node->parent) {
        q.fresh.push_back({node->mi, node});
        std::push_heap(q.fresh.begin(), q.fresh.end(), MoreImportant{});
    }
}

// The leaves of a pass lie scattered over the pool: each is asked for well ahead of its turn, and
// its parent once the leaf itself has had time to arrive.
void prefetchLeaf(const std::vector<Ocnode_def*>& batch, size_t i)
{
    constexpr size_t kLeafDistance = 16;
    constexpr size_t kParentDistance = 8;
    if (i + kLeafDistance < batch.size()) {
        __builtin_prefetch(batch[i + kLeafDistance], 1);
    }
    if (i + kParentDistance < batch.size()) {
        const auto* parent = reinterpret_cast<const char*>(batch[i + kParentDistance]->parent);
        if (parent) {
            __builtin_prefetch(parent + offsetof(Ocnode_def, child), 1);
            __builtin_prefetch(parent + offsetof(Ocnode_def, nchild), 1);
        }
    }
}

// The only child of a changed parent a few places ahead, which its settling reads.
void prefetchSurvivor(const std::vector<Ocnode_def*>& changed, size_t i)
{
    constexpr size_t kDistance = 8;
    if (i + kDistance >= changed.size()) {
        return;
    }
    const Ocnode_def* node = changed[i + kDistance];
    if ((node->nchild & ~kChangedMark) != 1) {
        return;
    }
    for (const Ocnode_def* c : node->child) {
        if (c) {
            __builtin_prefetch(reinterpret_cast<const char*>(c) + offsetof(Ocnode_def, nchild), 1);
        }
    }
}

// Moves every queued leaf of importance level into the batch.
void takeLevel(LeafQueue& q, uint64_t level)
{
    q.batch.clear();
    const size_t size = q.sorted.size();
    while (q.next < size && q.sorted[q.next].mi == level) {
        q.batch.push_back(q.sorted[q.next++].node);
    }
    while (!q.fresh.empty() && q.fresh.front().mi == level) {
        q.batch.push_back(q.fresh.front().node);
        std::pop_heap(q.fresh.begin(), q.fresh.end(), MoreImportant{});
        q.fresh.pop_back();
    }
}

// One pass at level: removes every queued leaf of that importance, then settles their parents,
// narrowest first.
void queuedPass(pool<Ocnode_def>& p, LeafQueue& q, uint64_t level, int64_t& n)
{
    takeLevel(q, level);
    q.changed.clear();
    for (size_t i = 0; i < q.batch.size(); ++i) {
        prefetchLeaf(q.batch, i);
        Ocnode_def* leaf = q.batch[i];
        if (leaf->ref) {
            removeLeaf(p, q, leaf, n);
        }
    }
    orderByWidth(q.changed, q.settling, [](const Ocnode_def* node) { return node->width; });
    for (size_t i = 0; i < q.settling.size(); ++i) {
        prefetchSurvivor(q.settling, i);
        settleParent(p, q, q.settling[i], n);
    }
}

// Leaf counts and importances of the inner nodes, as the passes leave them.
void recountInner(Ocnode_def* node)
{
    if (node->nchild == 0) {
        return;
    }
    node->nleaf = 0;
    node->mi = 0;
    for (Ocnode_def* c : node->child) {
        if (c) {
            recountInner(c);
            node->nleaf += c->nleaf;
            if (node->mi == 0 || c->mi < node->mi) {
                node->mi = c->mi;
            }
        }
    }
}

// Reserves every list the queue can need; false without the memory. Fewer leaves are made than
// there are inner nodes, so a pass's batch, given-back leaves included, holds fewer than twice the
// leaves of the start.
bool leafQueueReserve(LeafQueue& q, size_t leaves)
{
    try {
        q.sorted.reserve(leaves);
        q.spare.reserve(leaves);
        q.fresh.reserve(leaves);
        q.batch.reserve(2 * leaves);
        q.changed.reserve(leaves);
        q.settling.reserve(leaves);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool octreePruneQueued(pool<Ocnode_def>& p, Ocnode_def** ref, int64_t& n)
{
    LeafQueue q;
    if (!leafQueueReserve(q, static_cast<size_t>((*ref)->nleaf))) {
        return false;
    }
    if (!firstPassCollectOnTwoThreads(*ref, q.sorted)) {
        firstPassCollect(*ref, q.sorted);
    }
    sortByImportance(q.sorted, q.spare);
    uint64_t level = 0;
    while (n > 0 && (*ref)->nchild != 0 && leafQueueLeast(q, level)) {
        queuedPass(p, q, level, n);
    }
    recountInner(*ref);
    return true;
}
