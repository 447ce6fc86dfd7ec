// Helpers for comparing the quantizer with its reference tree: colour keys, random colour lists and
// the unpruned reference tree of a list.
#pragma once

#include "quantize/reference/Octree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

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
