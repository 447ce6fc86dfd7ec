// Pieces shared by the two ways of pruning a colour tree by importance and of building it from a
// sorted colour list.
#pragma once

#include <cstddef>
#include <cstdint>

// Width of the smallest cube of the colour tree holding two different colour keys.
inline int32_t octreePartingWidth(uint32_t a, uint32_t b)
{
    const int32_t bits = 32 - __builtin_clz(a ^ b);
    return (bits + 2) / 3;
}

// A leaf waiting for the pass at its importance.
template <typename Node>
struct QueuedLeafOf {
    uint64_t mi;
    Node node;
};

// Orders a heap of queued leaves least important first.
struct MoreImportant {
    template <typename Leaf>
    bool operator()(const Leaf& a, const Leaf& b) const
    {
        return a.mi > b.mi;
    }
};

// Puts the nodes into `ordered` by ascending width (0 to 8), keeping their order among equal widths;
// widthOf(node) gives a node's width. Nodes of equal width never lie on one path from the root, so
// settling them in this order handles every child before its parent.
template <typename List, typename Width>
void orderByWidth(const List& nodes, List& ordered, const Width& widthOf)
{
    size_t start[10] = {};
    for (const auto& node : nodes)
        ++start[widthOf(node) + 1];
    for (int w = 1; w < 10; ++w)
        start[w] += start[w - 1];
    ordered.resize(nodes.size());
    for (const auto& node : nodes)
        ordered[start[widthOf(node)]++] = node;
}

// Sorts queued leaves by importance in digits of 11 bits, keeping their order among equals so that a
// pass meets neighbouring leaves together; spare is resized to as many entries.
template <typename List>
void sortByImportance(List& leaves, List& spare)
{
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    uint64_t top = 0;
    for (const auto& leaf : leaves)
        top |= leaf.mi;
    spare.resize(leaves.size());
    for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += kDigitBits) {
        size_t start[kDigits] = {};
        for (const auto& leaf : leaves)
            ++start[(leaf.mi >> shift) & (kDigits - 1)];
        size_t sum = 0;
        for (size_t& s : start) {
            const size_t count = s;
            s = sum;
            sum += count;
        }
        for (const auto& leaf : leaves)
            spare[start[(leaf.mi >> shift) & (kDigits - 1)]++] = leaf;
        leaves.swap(spare);
    }
}
