// The palette of a colour list without the tree of nodes: the tree that merging the colours gives is
// built as a few compact arrays, pruned as the importance passes would prune it, and the surviving
// leaves' mean colours are read off the list.
//
// The colours come in key order, which is the tree's depth-first order, so every node stands for a
// run of the list: a leaf for one colour, an inner node for all colours below it. Its pixel count and
// colour sums are those of its run (a node's sums always cover its whole subtree, pruned leaves
// included). A node keeps the exclusive or of its children's numbers, so when one child is left its
// number is at hand without child slots.
//
// The pruning leaves the tree that whole passes of ocnodeStrip at the root's importance leave
// (octreePrune), without walking the tree once per pass: after the first pass every leaf's
// importance is known; a pass at level L removes every leaf of importance L, and then settles the
// parents that lost a child, narrowest first: one left without children becomes a leaf (its importance
// from its current parent), one left with a single inner child gives it its place, one left with a
// single leaf absorbs it and becomes a leaf.
#include "quantize/OctreePalette.h"
#include "Core.h"

#include "support/BlockCache.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

template <typename T> using Array = std::vector<T, BlockCacheAllocator<T>>;

constexpr int32_t kNone = -1;

// Width of the smallest cube of the colour tree holding two different colour keys.
int32_t partingWidth(uint32_t a, uint32_t b)
{
    const int32_t bits = 32 - __builtin_clz(a ^ b);
    return (bits + 2) / 3;
}

// Nodes 0 to size - 1 are the leaves of the colours, the inner nodes follow. A leaf's run is its
// own colour; an inner node's is [begin, end).
struct CompactTree {
    int32_t colours = 0;
    int32_t nodes = 0; // leaves and inner nodes made
    int32_t root = kNone;
    Array<int32_t> parent;
    Array<int32_t> childXor; // exclusive or of the children's numbers
    Array<int32_t> begin;    // by inner node, counted from the first inner node
    Array<int32_t> end;
    Array<uint8_t> width;         // 0 for leaves
    Array<uint8_t> nchild;        // 0 for leaves
    Array<uint8_t> gone;          // given back: removed, absorbed or collapsed
    Array<uint64_t> weightBefore; // pixels of the colours before each colour, and of all at the end

    bool isInner(int32_t node) const { return node >= colours; }
    int32_t runBegin(int32_t node) const { return isInner(node) ? begin[node - colours] : node; }
    int32_t runEnd(int32_t node) const { return isInner(node) ? end[node - colours] : node + 1; }
    uint64_t weight(int32_t node) const { return weightBefore[runEnd(node)] - weightBefore[runBegin(node)]; }
    // A leaf's weight shifted left by twice its parent's width; 0 without a parent.
    uint64_t importance(int32_t node) const
    {
        return parent[node] == kNone ? 0 : weight(node) << (2 * width[parent[node]]);
    }
};

// The tree of one sweep over the sorted colours: it grows only along its rightmost path.
void buildCompactTree(const ColourCount* colours, size_t size, CompactTree& t)
{
    t.colours = static_cast<int32_t>(size);
    // Fewer inner nodes than colours: each has two children or more.
    const size_t nodes = 2 * size;
    t.parent.resize(nodes);
    t.childXor.resize(nodes);
    t.width.resize(nodes);
    t.nchild.resize(nodes);
    t.gone.resize(nodes);
    t.begin.resize(size);
    t.end.resize(size);
    t.weightBefore.resize(size + 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        t.weightBefore[i] = sum;
        sum += colours[i].count;
    }
    t.weightBefore[size] = sum;

    int32_t path[10];
    int32_t depth = 0;
    int32_t inner = t.colours;
    const auto pop = [&](int32_t at) {
        const int32_t node = path[--depth];
        if (t.isInner(node))
            t.end[node - t.colours] = at;
        return node;
    };
    for (int32_t i = 0; i < t.colours; ++i) {
        t.parent[i] = kNone;
        if (depth == 0) {
            t.root = i;
            path[depth++] = i;
            continue;
        }
        const int32_t w = partingWidth(colours[i - 1].key, colours[i].key);
        int32_t below = kNone;
        while (depth > 0 && t.width[path[depth - 1]] < w)
            below = pop(i);
        int32_t parent = depth > 0 ? path[depth - 1] : kNone;
        if (parent == kNone || t.width[parent] > w) {
            // A new inner node takes the place of the subtree that parts from colour i here.
            const int32_t node = inner++;
            t.width[node] = static_cast<uint8_t>(w);
            t.begin[node - t.colours] = t.runBegin(below);
            t.parent[node] = parent;
            if (parent == kNone)
                t.root = node;
            else
                t.childXor[parent] ^= below ^ node;
            t.parent[below] = node;
            t.childXor[node] = below;
            t.nchild[node] = 1;
            path[depth++] = node;
            parent = node;
        }
        t.parent[i] = parent;
        t.childXor[parent] ^= i;
        ++t.nchild[parent];
        path[depth++] = i;
    }
    while (depth > 0)
        pop(t.colours);
    t.nodes = inner;
}

// A leaf waiting for the pass at its importance.
struct QueuedLeaf {
    uint64_t mi;
    int32_t node;
};

// Orders a heap of queued leaves least important first.
struct MoreImportant {
    bool operator()(const QueuedLeaf& a, const QueuedLeaf& b) const { return a.mi > b.mi; }
};

// Sorts queued leaves by importance in digits of 11 bits, keeping their order among equals so that a
// pass meets neighbouring leaves together; spare is resized to as many entries.
void sortByImportance(Array<QueuedLeaf>& leaves, Array<QueuedLeaf>& spare)
{
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    uint64_t top = 0;
    for (const QueuedLeaf& leaf : leaves)
        top |= leaf.mi;
    spare.resize(leaves.size());
    for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += kDigitBits) {
        size_t start[kDigits] = {};
        for (const QueuedLeaf& leaf : leaves)
            ++start[(leaf.mi >> shift) & (kDigits - 1)];
        size_t sum = 0;
        for (size_t& s : start) {
            const size_t count = s;
            s = sum;
            sum += count;
        }
        for (const QueuedLeaf& leaf : leaves)
            spare[start[(leaf.mi >> shift) & (kDigits - 1)]++] = leaf;
        leaves.swap(spare);
    }
}

// Puts the nodes into `ordered` by ascending width (0 to 8), keeping their order among equal widths.
// Nodes of equal width never lie on one path from the root, so settling them in this order handles
// every child before its parent.
void orderByWidth(const CompactTree& t, const Array<int32_t>& nodes, Array<int32_t>& ordered)
{
    size_t start[10] = {};
    for (int32_t node : nodes)
        ++start[t.width[node] + 1];
    for (int w = 1; w < 10; ++w)
        start[w] += start[w - 1];
    ordered.resize(nodes.size());
    for (int32_t node : nodes)
        ordered[start[t.width[node]]++] = node;
}

class Pruning {
public:
    Pruning(CompactTree& tree, int64_t n) : t(tree), m_n(n) { m_marked.resize(static_cast<size_t>(t.nodes)); }

    void run()
    {
        const size_t colours = static_cast<size_t>(t.colours);
        m_sorted.resize(colours);
        for (int32_t i = 0; i < t.colours; ++i)
            m_sorted[i] = {t.importance(i), i};
        sortByImportance(m_sorted, m_spare);
        m_spare = Array<QueuedLeaf>();
        m_fresh.reserve(colours);
        m_changed.reserve(colours);
        m_settling.reserve(colours);
        uint64_t level = 0;
        while (m_n > 0 && t.nchild[t.root] != 0 && least(level))
            pass(level);
    }

private:
    // Drops given-back leaves from the heads of both queues; false when no leaf is left.
    bool least(uint64_t& level)
    {
        while (m_next < m_sorted.size() && t.gone[m_sorted[m_next].node])
            ++m_next;
        while (!m_fresh.empty() && t.gone[m_fresh.front().node]) {
            std::pop_heap(m_fresh.begin(), m_fresh.end(), MoreImportant{});
            m_fresh.pop_back();
        }
        const bool haveSorted = m_next < m_sorted.size();
        if (!haveSorted && m_fresh.empty())
            return false;
        level = haveSorted ? m_sorted[m_next].mi : UINT64_MAX;
        if (!m_fresh.empty() && m_fresh.front().mi < level)
            level = m_fresh.front().mi;
        return true;
    }

    void remove(int32_t leaf)
    {
        if (t.gone[leaf])
            return;
        const int32_t parent = t.parent[leaf];
        CORE_ASSERT(parent != kNone, "parent != kNone");
        t.gone[leaf] = 1;
        t.childXor[parent] ^= leaf;
        --t.nchild[parent];
        if (!m_marked[parent]) {
            m_marked[parent] = 1;
            m_changed.push_back(parent);
        }
        --m_n;
    }

    void pass(uint64_t level)
    {
        m_changed.clear();
        // Every queued leaf of the level goes; the leaves made in this pass are all more important.
        while (m_next < m_sorted.size() && m_sorted[m_next].mi == level) {
            if (m_next + 16 < m_sorted.size())
                __builtin_prefetch(&t.parent[m_sorted[m_next + 16].node]);
            remove(m_sorted[m_next++].node);
        }
        while (!m_fresh.empty() && m_fresh.front().mi == level) {
            remove(m_fresh.front().node);
            std::pop_heap(m_fresh.begin(), m_fresh.end(), MoreImportant{});
            m_fresh.pop_back();
        }
        orderByWidth(t, m_changed, m_settling);
        for (int32_t node : m_settling)
            settle(node);
    }

    void settle(int32_t node)
    {
        m_marked[node] = 0;
        if (t.nchild[node] > 1)
            return;
        if (t.nchild[node] == 1) {
            const int32_t only = t.childXor[node];
            const int32_t parent = t.parent[node];
            if (t.nchild[only] != 0) {
                // An inner child takes the node's place.
                t.parent[only] = parent;
                if (parent == kNone)
                    t.root = only;
                else
                    t.childXor[parent] ^= node ^ only;
                t.gone[node] = 1;
                return;
            }
            // A leaf child is absorbed.
            t.gone[only] = 1;
            t.childXor[node] = 0;
        } else {
            ++m_n;
        }
        t.nchild[node] = 0;
        if (t.parent[node] != kNone) {
            m_fresh.push_back({t.importance(node), node});
            std::push_heap(m_fresh.begin(), m_fresh.end(), MoreImportant{});
        }
    }

    CompactTree& t;
    int64_t m_n;
    Array<QueuedLeaf> m_sorted;
    Array<QueuedLeaf> m_spare;
    size_t m_next = 0;
    Array<QueuedLeaf> m_fresh; // min-heap of the leaves made by settling
    Array<uint8_t> m_marked;   // by node: in m_changed
    Array<int32_t> m_changed;  // parents that lost a child in the current pass
    Array<int32_t> m_settling; // the same, narrowest first
};

} // namespace

void octreePaletteOfColours(const ColourCount* colours, size_t size, int32_t ncolor, unsigned char (*entries)[3],
                            int32_t& count)
{
    CORE_ASSERT(ncolor > 0, "ncolor > 0");
    count = 0;
    if (size == 0)
        return;
    CORE_ASSERT(size < (size_t{1} << 30), "size < (size_t{1} << 30)");
    CompactTree t;
    buildCompactTree(colours, size, t);
    const int64_t n = static_cast<int64_t>(size) - ncolor;
    if (n > 0) {
        Pruning pruning(t, n);
        pruning.run();
    }
    // The surviving leaves in depth-first order are those of the list in run order.
    std::vector<int32_t> leaves;
    for (int32_t node = 0; node < t.nodes; ++node) {
        if (!t.gone[node] && t.nchild[node] == 0)
            leaves.push_back(node);
    }
    std::sort(leaves.begin(), leaves.end(), [&t](int32_t a, int32_t b) { return t.runBegin(a) < t.runBegin(b); });
    CORE_ASSERT(static_cast<int32_t>(leaves.size()) <= ncolor, "static_cast<int32_t>(leaves.size()) <= ncolor");
    for (int32_t leaf : leaves) {
        uint64_t sum[3] = {0, 0, 0};
        for (int32_t i = t.runBegin(leaf); i < t.runEnd(leaf); ++i) {
            const uint32_t rgb = colourOfKey(colours[i].key);
            for (int c = 0; c < 3; ++c)
                sum[c] += ((rgb >> (8 * c)) & 0xFF) * static_cast<uint64_t>(colours[i].count);
        }
        const uint64_t weight = t.weight(leaf);
        for (int c = 0; c < 3; ++c)
            entries[count][c] = static_cast<unsigned char>(sum[c] / weight);
        ++count;
    }
}
