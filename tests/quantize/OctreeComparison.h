// Helpers for comparing the quantizer's trees: the plain pruning, a field-by-field comparison of two
// trees, and random colour lists.
#pragma once

#include "quantize/Octree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

// The plain pruning, one whole pass at a time.
inline void pruneByPasses(pool<Ocnode_def>& p, Ocnode_def** ref, int32_t ncolor)
{
    int64_t n = static_cast<int64_t>((*ref)->nleaf) - ncolor;
    while (n > 0) {
        ocnodeStrip(p, ref, n, (*ref)->mi);
    }
}

// Compares two subtrees field by field and checks each one's links; returns the nodes compared.
inline int32_t expectSameTree(const Ocnode_def* a, const Ocnode_def* b)
{
    EXPECT_EQ(a->nchild, b->nchild);
    EXPECT_EQ(a->width, b->width);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a->rgb[k], b->rgb[k]);
    }
    EXPECT_EQ(a->weight, b->weight);
    EXPECT_EQ(a->rsum, b->rsum);
    EXPECT_EQ(a->gsum, b->gsum);
    EXPECT_EQ(a->bsum, b->bsum);
    EXPECT_EQ(a->nleaf, b->nleaf);
    EXPECT_EQ(a->mi, b->mi);
    int32_t nodes = 1;
    for (int32_t i = 0; i < 8; ++i) {
        const Ocnode_def* ca = a->child[i];
        const Ocnode_def* cb = b->child[i];
        EXPECT_EQ(ca == nullptr, cb == nullptr) << "slot " << i;
        if (!ca || !cb) {
            continue;
        }
        EXPECT_EQ(ca->parent, a);
        EXPECT_EQ(ca->ref, &a->child[i]);
        EXPECT_EQ(cb->parent, b);
        EXPECT_EQ(cb->ref, &b->child[i]);
        nodes += expectSameTree(ca, cb);
    }
    return nodes;
}

// Key of a colour as the tree builder orders them: red, green, blue bits interleaved from the top.
inline uint32_t colourKey(uint32_t red, uint32_t green, uint32_t blue)
{
    uint32_t key = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        key |= ((red >> bit) & 1u) << (3 * bit + 2) | ((green >> bit) & 1u) << (3 * bit + 1)
            | ((blue >> bit) & 1u) << (3 * bit);
    }
    return key;
}

// Up to `colours` distinct random colours with components up to maxComponent, sorted by key. Each
// has 1 to maxCount pixels, or with fourfold 4 to the power 0 to maxCount.
inline std::vector<ColourCount> randomColourCounts(std::mt19937& rng, int32_t colours, uint32_t maxComponent,
                                            uint32_t maxCount, bool fourfold)
{
    std::uniform_int_distribution<uint32_t> component(0, maxComponent);
    std::uniform_int_distribution<uint32_t> count(fourfold ? 0 : 1, maxCount);
    std::map<uint32_t, uint32_t> counts;
    for (int32_t i = 0; i < colours; ++i) {
        const uint32_t pixels = count(rng);
        counts[colourKey(component(rng), component(rng), component(rng))] = fourfold ? 1u << (2 * pixels) : pixels;
    }
    std::vector<ColourCount> list;
    for (const auto& [key, pixels] : counts) {
        list.push_back({key, pixels});
    }
    return list;
}

inline Ocnode_def* unprunedTree(pool<Ocnode_def>& p, const std::vector<ColourCount>& colours, Ocnode_def** ref)
{
    *ref = nullptr;
    EXPECT_TRUE(octreeFromColours(p, colours.data(), colours.size(), ref, nullptr));
    return *ref;
}
