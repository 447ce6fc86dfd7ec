#include "QuantizeFixtures.h"
#include "quantize/reference/Octree.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks the links, counts and cube nesting of every node below node; returns the leaves found.
// Before pruning the sums of an inner node equal its children's; afterwards they may exceed them.
// Each child's back links are checked from its parent's side.
int32_t expectTreeConsistent(const Ocnode_def* node, bool pruned)
{
    if (node->nchild == 0) {
        EXPECT_EQ(node->nleaf, 1);
        for (const Ocnode_def* c : node->child) {
            EXPECT_EQ(c, nullptr);
        }
        return 1;
    }
    int32_t occupied = 0;
    int32_t leaves = 0;
    uint64_t weight = 0, rsum = 0, gsum = 0, bsum = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const Ocnode_def* c = node->child[i];
        if (!c) {
            continue;
        }
        ++occupied;
        EXPECT_EQ(c->parent, node);
        EXPECT_EQ(c->ref, &node->child[i]);
        EXPECT_LT(c->width, node->width);
        const int32_t shift = node->width - c->width;
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(c->rgb[k] >> shift, node->rgb[k]);
        }
        EXPECT_EQ(ocnodeChildIndex(c->rgb, shift - 1), i);
        weight += c->weight;
        rsum += c->rsum;
        gsum += c->gsum;
        bsum += c->bsum;
        leaves += expectTreeConsistent(c, pruned);
    }
    EXPECT_EQ(node->nchild, occupied);
    EXPECT_GE(occupied, 2) << "a node with a single child is skipped";
    EXPECT_EQ(node->nleaf, leaves);
    if (pruned) {
        EXPECT_GE(node->weight, weight);
    } else {
        EXPECT_EQ(node->weight, weight);
        EXPECT_EQ(node->rsum, rsum);
        EXPECT_EQ(node->gsum, gsum);
        EXPECT_EQ(node->bsum, bsum);
    }
    return leaves;
}

// The reference tree of the map: its colours counted, built by merging halves of the list and pruned
// by whole passes to at most ncolor leaves, stored in root; returns the root, null when the map is
// empty.
Ocnode_def* referenceTreeOfMap(pool<Ocnode_def>& p, const RgbMap* map, int32_t ncolor, Ocnode_def** root)
{
    *root = nullptr;
    std::vector<ColourCount> colours;
    if (!octreeCountColours(map, colours, nullptr, 0)
        || !octreeFromColours(p, colours.data(), colours.size(), root, nullptr)) {
        return nullptr;
    }
    octreePrune(p, root, ncolor);
    return *root;
}

TEST(NodePool, BlocksGrowInPairsAndNodesComeInAddressOrder)
{
    pool<Ocnode_def> p;
    std::vector<Ocnode_def*> taken;
    const int32_t blockLengths[] = {64, 64, 128, 128, 256};
    for (int32_t k = 0; k < 5; ++k) {
        for (int32_t i = 0; i < blockLengths[k]; ++i) {
            taken.push_back(poolTake(p));
            EXPECT_EQ(p.nblock, k + 1);
            EXPECT_EQ(taken.back(), static_cast<Ocnode_def*>(p.blocks[k]) + i);
        }
    }
    EXPECT_EQ(p.freeList, nullptr);
    EXPECT_EQ(p.elementSize, static_cast<int32_t>(sizeof(Ocnode_def)));
}

TEST(NodePool, GivenBackNodesAreReusedLastInFirstOut)
{
    pool<Ocnode_def> p;
    Ocnode_def* a = poolTake(p);
    Ocnode_def* b = poolTake(p);
    poolGiveBack(p, a);
    poolGiveBack(p, b);
    EXPECT_EQ(poolTake(p), b);
    EXPECT_EQ(poolTake(p), a);
    EXPECT_EQ(p.nblock, 1);
}

// Given-back nodes come first, last in first out, and then the newest block's nodes not yet taken, in
// address order; a block is added only when both are used up.
TEST(NodePool, GivenBackNodesComeBeforeTheRestOfTheNewestBlock)
{
    pool<Ocnode_def> p;
    std::vector<Ocnode_def*> taken;
    for (int i = 0; i < 5; ++i)
        taken.push_back(poolTake(p));
    poolGiveBack(p, taken[1]);
    poolGiveBack(p, taken[3]);
    EXPECT_EQ(poolTake(p), taken[3]);
    EXPECT_EQ(poolTake(p), taken[1]);
    EXPECT_EQ(poolTake(p), static_cast<Ocnode_def*>(p.blocks[0]) + 5);
    for (int i = 6; i < 64; ++i)
        EXPECT_EQ(poolTake(p), static_cast<Ocnode_def*>(p.blocks[0]) + i);
    poolGiveBack(p, taken[0]);
    EXPECT_EQ(poolTake(p), taken[0]);
    EXPECT_EQ(p.nblock, 1);
    Ocnode_def* fromSecondBlock = poolTake(p);
    EXPECT_EQ(p.nblock, 2);
    EXPECT_EQ(fromSecondBlock, static_cast<Ocnode_def*>(p.blocks[1]));
}

TEST(Octree, OneColourIsOneLeafHoldingEveryPixel)
{
    RgbMapPtr map = rgbMapFromDrawing({"aaaaa", "aaaaa", "aaaaa"}, {{'a', packRgb(12, 34, 56)}});
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 8, &root), nullptr);
    EXPECT_EQ(root->nchild, 0);
    EXPECT_EQ(root->nleaf, 1);
    EXPECT_EQ(root->width, 0);
    EXPECT_EQ(root->weight, 15u);
    EXPECT_EQ(root->rsum, 15u * 12);
    EXPECT_EQ(root->gsum, 15u * 34);
    EXPECT_EQ(root->bsum, 15u * 56);
    EXPECT_EQ(root->parent, nullptr);
}

TEST(Octree, BlackAndWhiteHangDirectlyBelowARootOfWidthEight)
{
    RgbMapPtr map = rgbMapFromDrawing({"KWKWKWKW"}, {{'K', packRgb(0, 0, 0)}, {'W', packRgb(255, 255, 255)}});
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 2, &root), nullptr);
    EXPECT_EQ(root->width, 8);
    EXPECT_EQ(root->rgb[0] | root->rgb[1] | root->rgb[2], 0);
    EXPECT_EQ(root->nchild, 2);
    EXPECT_EQ(root->nleaf, 2);
    EXPECT_EQ(root->weight, 8u);
    ASSERT_NE(root->child[0], nullptr);
    ASSERT_NE(root->child[7], nullptr);
    EXPECT_EQ(root->child[0]->weight, 4u);
    EXPECT_EQ(root->child[0]->nchild, 0);
    EXPECT_EQ(root->child[7]->weight, 4u);
    EXPECT_EQ(root->child[7]->rsum, 4u * 255);
    EXPECT_EQ(expectTreeConsistent(root, false), 2);
}

TEST(Octree, SeveralLeavesAtTheSmallestImportanceGoInOnePass)
{
    // a, b, c share the cube of width 1 at (0, 0, 0), one pixel each (importance 1 << 2); W is far
    // away with twelve pixels. Reducing four leaves to three removes a, b and c in the same pass, and
    // their cube becomes one leaf: two leaves remain.
    RgbMapPtr map = rgbMapFromDrawing(
        {"abcWW", "WWWWW", "WWWWW"},
        {{'a', packRgb(0, 0, 0)}, {'b', packRgb(0, 0, 1)}, {'c', packRgb(0, 1, 0)}, {'W', packRgb(255, 255, 255)}});
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 3, &root), nullptr);
    EXPECT_EQ(root->nleaf, 2);
    EXPECT_EQ(root->width, 8);
    ASSERT_NE(root->child[0], nullptr);
    EXPECT_EQ(root->child[0]->nchild, 0);
    EXPECT_EQ(root->child[0]->weight, 3u);
    EXPECT_EQ(root->child[0]->gsum, 1u);
    EXPECT_EQ(root->child[0]->bsum, 1u);
    EXPECT_EQ(root->child[0]->mi, 3u << 16);
    EXPECT_EQ(expectTreeConsistent(root, true), 2);
}

TEST(Octree, AnInnerNodeLeftWithOneInnerChildIsReplacedByIt)
{
    // a and b form the cube of width 1 at (0, 0, 0) (importance 20 << 2 each); l joins them in the
    // cube of width 3 (importance 1 << 6); W is far away. Removing l leaves that cube with a single
    // inner child, which moves up below the root; removing a and b next makes it a leaf whose
    // importance follows its new parent, the root of width 8.
    const std::vector<std::string> drawing = {
        "aaaaaaaa", "aaaaaaaa", "aaaabbbb", "bbbbbbbb", "bbbbbbbb", "lWWWWWWW", "WWWWWWWW", "WWWWWWWW",
    };
    RgbMapPtr map = rgbMapFromDrawing(
        drawing,
        {{'a', packRgb(0, 0, 0)}, {'b', packRgb(0, 0, 1)}, {'l', packRgb(0, 0, 4)}, {'W', packRgb(255, 255, 255)}});
    pool<Ocnode_def> p;
    Ocnode_def* three = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 3, &three), nullptr);
    EXPECT_EQ(three->nleaf, 3);
    const Ocnode_def* moved = three->child[0];
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->width, 1);
    EXPECT_EQ(moved->weight, 40u) << "the replaced node's sums go with it";
    EXPECT_EQ(expectTreeConsistent(three, true), 3);
    octreeRelease(p, three);

    Ocnode_def* two = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 2, &two), nullptr);
    EXPECT_EQ(two->nleaf, 2);
    ASSERT_NE(two->child[0], nullptr);
    EXPECT_EQ(two->child[0]->nchild, 0);
    EXPECT_EQ(two->child[0]->parent, two);
    EXPECT_EQ(two->child[0]->mi, 40u << 16);
    EXPECT_EQ(expectTreeConsistent(two, true), 2);
}

TEST(Octree, PruningToOneLeafKeepsTheSumsOfTheWholeImage)
{
    std::mt19937 rng(7);
    RgbMapPtr map = randomRgbMap(rng, 9, 7, 20);
    uint64_t sums[3] = {};
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const uint32_t c = map->getPacked(map.get(), x, y);
            sums[0] += c & 0xFF;
            sums[1] += (c >> 8) & 0xFF;
            sums[2] += c >> 16;
        }
    }
    pool<Ocnode_def> p;
    Ocnode_def* root = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 1, &root), nullptr);
    EXPECT_EQ(root->nchild, 0);
    EXPECT_EQ(root->weight, 63u);
    EXPECT_EQ(root->rsum, sums[0]);
    EXPECT_EQ(root->gsum, sums[1]);
    EXPECT_EQ(root->bsum, sums[2]);
}

struct TreeCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t colours;
    uint32_t maxComponent;
};

const TreeCase kTreeCases[] = {
    {"row", 37, 1, 12, 255},
    {"column", 1, 29, 9, 255},
    {"square_few_colours", 16, 16, 5, 255},
    {"wide_many_colours", 40, 11, 300, 255},
    {"close_colours", 23, 17, 60, 7},
    {"near_duplicates", 13, 13, 200, 3},
};

class OctreeShapeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(OctreeShapeTest, BuildHasOneLeafPerColourAndPruningKeepsTheTreeConsistent)
{
    const TreeCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 131 + c.height));
    RgbMapPtr map = randomRgbMap(rng, c.width, c.height, c.colours, c.maxComponent);
    std::set<uint32_t> distinct;
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            distinct.insert(map->getPacked(map.get(), x, y));
        }
    }
    pool<Ocnode_def> p;
    Ocnode_def* built = nullptr;
    ASSERT_NE(referenceTreeOfMap(p, map.get(), 256, &built), nullptr);
    EXPECT_EQ(built->weight, static_cast<uint64_t>(c.width * c.height));
    EXPECT_EQ(expectTreeConsistent(built, false), static_cast<int32_t>(distinct.size()));
    octreeRelease(p, built);
    for (int32_t ncolor : {1, 2, 3, 8, 16}) {
        Ocnode_def* root = nullptr;
        ASSERT_NE(referenceTreeOfMap(p, map.get(), ncolor, &root), nullptr);
        EXPECT_LE(root->nleaf, ncolor);
        EXPECT_EQ(root->parent, nullptr);
        EXPECT_EQ(root->weight, static_cast<uint64_t>(c.width * c.height));
        EXPECT_EQ(expectTreeConsistent(root, true), root->nleaf) << "ncolor " << ncolor;
        octreeRelease(p, root);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeShapeTest, testing::ValuesIn(kTreeCases),
                         [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

} // namespace
