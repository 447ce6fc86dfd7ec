// The quantizer's quick paths against the plain ones they replace, which must give the same tree
// node for node: the one-sweep build against merging halves of the colour list, and the queued
// pruning against passes of ocnodeStrip at the root's importance until enough leaves are gone.
#include "QuantizeFixtures.h"
#include "quantize/Octree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

namespace {

// The plain pruning, one whole pass at a time.
void pruneByPasses(pool<Ocnode_def>& p, Ocnode_def** ref, int32_t ncolor)
{
    int64_t n = static_cast<int64_t>((*ref)->nleaf) - ncolor;
    while (n > 0) {
        ocnodeStrip(p, ref, n, (*ref)->mi);
    }
}

// Compares two subtrees field by field and checks each one's links; returns the nodes compared.
int32_t expectSameTree(const Ocnode_def* a, const Ocnode_def* b)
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
uint32_t colourKey(uint32_t red, uint32_t green, uint32_t blue)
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
std::vector<ColourCount> randomColourCounts(std::mt19937& rng, int32_t colours, uint32_t maxComponent,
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

Ocnode_def* unprunedTree(pool<Ocnode_def>& p, const std::vector<ColourCount>& colours, Ocnode_def** ref)
{
    *ref = nullptr;
    EXPECT_TRUE(octreeFromColours(p, colours.data(), colours.size(), ref, nullptr));
    return *ref;
}

struct ColourListCase {
    const char* name;
    int32_t colours;
    uint32_t maxComponent;
    uint32_t maxCount;
    bool fourfold;
};

// Few pixels per colour give many leaves of equal importance, so passes remove several at once and
// parents lose every child; small components give deep chains of narrow cubes. Counts that are
// powers of four tie leaves of different depths, so a parent and its child change in one pass.
const ColourListCase kColourListCases[] = {
    {"one_pixel_per_colour", 3000, 255, 1, false},
    {"one_or_two_pixels", 3000, 255, 2, false},
    {"uneven_counts", 1500, 255, 1000, false},
    {"powers_of_four", 1500, 255, 3, true},
    {"powers_of_four_narrow_cubes", 400, 15, 4, true},
    {"narrow_cubes", 1500, 15, 3, false},
    {"very_narrow_cubes", 60, 3, 2, false},
    {"two_colours", 2, 255, 5, false},
    {"single_colour", 1, 255, 5, false},
};

class OctreeShortcutTest : public testing::TestWithParam<ColourListCase> {};

TEST_P(OctreeShortcutTest, QueuedPruningLeavesTheTreeOfThePlainPasses)
{
    const ColourListCase& c = GetParam();
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(c.colours));
        const std::vector<ColourCount> colours = randomColourCounts(rng, c.colours, c.maxComponent, c.maxCount, c.fourfold);
        const int32_t leaves = static_cast<int32_t>(colours.size());
        for (int32_t ncolor : {1, 2, 3, 8, 16, 64, 256, leaves - 1, leaves}) {
            if (ncolor < 1) {
                continue;
            }
            pool<Ocnode_def> plainPool;
            pool<Ocnode_def> queuedPool;
            Ocnode_def* plain = nullptr;
            Ocnode_def* queued = nullptr;
            ASSERT_NE(unprunedTree(plainPool, colours, &plain), nullptr);
            ASSERT_NE(unprunedTree(queuedPool, colours, &queued), nullptr);
            ASSERT_EQ(plain->nleaf, leaves);
            pruneByPasses(plainPool, &plain, ncolor);
            octreePrune(queuedPool, &queued, ncolor);
            ASSERT_NE(queued, nullptr);
            EXPECT_EQ(queued->parent, nullptr);
            EXPECT_EQ(queued->ref, &queued);
            EXPECT_EQ(plain->ref, &plain);
            EXPECT_LE(queued->nleaf, ncolor);
            EXPECT_GT(expectSameTree(plain, queued), 0) << "seed " << seed << ", ncolor " << ncolor;
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST_P(OctreeShortcutTest, OneSweepBuildGivesTheTreeOfMerging)
{
    const ColourListCase& c = GetParam();
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed * 104729u + static_cast<uint32_t>(c.colours));
        const std::vector<ColourCount> colours = randomColourCounts(rng, c.colours, c.maxComponent, c.maxCount, c.fourfold);
        pool<Ocnode_def> mergedPool;
        pool<Ocnode_def> sweptPool;
        Ocnode_def* merged = nullptr;
        Ocnode_def* swept = nullptr;
        ASSERT_TRUE(octreeFromColours(mergedPool, colours.data(), colours.size(), &merged, nullptr));
        ASSERT_TRUE(octreeFromSortedColours(sweptPool, colours.data(), colours.size(), &swept, nullptr));
        ASSERT_NE(swept, nullptr);
        EXPECT_EQ(swept->parent, nullptr);
        EXPECT_EQ(swept->ref, &swept);
        EXPECT_EQ(merged->ref, &merged);
        EXPECT_GT(expectSameTree(merged, swept), 0) << "seed " << seed;
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

// Long lists, where the build runs in two parts: parts that share the root's width, parts narrower
// than the root (a new root joins them), a part that is a single leaf. The tree, its pruning and its
// release match the one-sweep build's.
TEST(OctreeTwoThreads, BuildGivesTheTreeOfOneSweep)
{
    struct Case {
        const char* name;
        uint32_t maxRed, maxGreen, maxBlue;
        bool lonelyWhite;
    };
    const Case cases[] = {
        {"whole_cube", 255, 255, 255, false},
        {"two_children_of_the_root", 255, 127, 127, false},
        {"one_leaf_beside_a_subtree", 127, 127, 127, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::uniform_int_distribution<uint32_t> red(0, c.maxRed), green(0, c.maxGreen), blue(0, c.maxBlue), count(1, 9);
        std::map<uint32_t, uint32_t> counts;
        while (counts.size() < 70000) {
            counts[colourKey(red(rng), green(rng), blue(rng))] = count(rng);
        }
        if (c.lonelyWhite) {
            counts[colourKey(255, 255, 255)] = 3;
        }
        std::vector<ColourCount> colours;
        for (const auto& [key, pixels] : counts) {
            colours.push_back({key, pixels});
        }
        pool<Ocnode_def> sweptPool;
        pool<Ocnode_def> splitPool;
        Ocnode_def* swept = nullptr;
        Ocnode_def* split = nullptr;
        ASSERT_TRUE(octreeFromSortedColours(sweptPool, colours.data(), colours.size(), &swept, nullptr));
        ASSERT_TRUE(octreeFromSortedColoursOnTwoThreads(splitPool, colours.data(), colours.size(), &split, nullptr));
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->parent, nullptr);
        EXPECT_EQ(split->ref, &split);
        EXPECT_GT(expectSameTree(swept, split), 0);
        octreePrune(sweptPool, &swept, 8);
        octreePrune(splitPool, &split, 8);
        EXPECT_GT(expectSameTree(swept, split), 0);
        octreeRelease(sweptPool, swept);
        octreeRelease(splitPool, split);
    }
}

TEST(OctreeTwoThreads, SetCancelFlagStopsTheBuildAndLeavesNothing)
{
    std::mt19937 rng(5);
    const std::vector<ColourCount> colours = randomColourCounts(rng, 60000, 255, 3, false);
    std::atomic<bool> cancel{true};
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    EXPECT_FALSE(octreeFromSortedColoursOnTwoThreads(p, colours.data(), colours.size(), &root, &cancel));
    EXPECT_EQ(root, nullptr);
}

// A tree of many leaves, whose first pass is shared between two threads: the queued pruning still
// leaves the tree of the plain passes.
TEST(OctreeTwoThreads, QueuedPruningOfALargeTreeLeavesTheTreeOfThePlainPasses)
{
    struct Case {
        uint32_t seed;
        uint32_t maxComponent;
        uint32_t maxCount;
    };
    // Counts of one or two give few, large passes; counts up to 20 many of every size; a narrower
    // cube puts more leaves right below the root's children.
    for (const Case& c : {Case{77, 255, 2}, Case{78, 255, 2}, Case{79, 255, 20}, Case{80, 63, 6}}) {
        const uint32_t seed = c.seed;
        std::mt19937 rng(seed);
        const std::vector<ColourCount> colours = randomColourCounts(rng, 60000, c.maxComponent, c.maxCount, false);
        ASSERT_GT(colours.size(), 40000u);
        for (int32_t ncolor : {8, 256}) {
            pool<Ocnode_def> plainPool;
            pool<Ocnode_def> queuedPool;
            Ocnode_def* plain = nullptr;
            Ocnode_def* queued = nullptr;
            ASSERT_TRUE(octreeFromSortedColours(plainPool, colours.data(), colours.size(), &plain, nullptr));
            ASSERT_TRUE(octreeFromSortedColours(queuedPool, colours.data(), colours.size(), &queued, nullptr));
            pruneByPasses(plainPool, &plain, ncolor);
            octreePrune(queuedPool, &queued, ncolor);
            EXPECT_LE(queued->nleaf, ncolor);
            EXPECT_GT(expectSameTree(plain, queued), 0) << "seed " << seed << ", ncolor " << ncolor;
        }
    }
}

TEST(OctreeSweep, SetCancelFlagStopsTheBuild)
{
    std::mt19937 rng(5);
    const std::vector<ColourCount> colours = randomColourCounts(rng, 500, 255, 3, false);
    std::atomic<bool> cancel{true};
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    EXPECT_FALSE(octreeFromSortedColours(p, colours.data(), colours.size(), &root, &cancel));
    cancel = false;
    EXPECT_TRUE(octreeFromSortedColours(p, colours.data(), colours.size(), &root, &cancel));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->nleaf, static_cast<int32_t>(colours.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeShortcutTest, testing::ValuesIn(kColourListCases),
                         [](const testing::TestParamInfo<ColourListCase>& info) { return info.param.name; });

} // namespace
