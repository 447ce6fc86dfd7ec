// The quantizer's steps that run on two threads against their one-thread forms; also run under
// ThreadSanitizer.
#include "OctreeComparison.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

namespace {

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
        std::mt19937 rng(c.seed);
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
            EXPECT_GT(expectSameTree(plain, queued), 0) << "seed " << c.seed << ", ncolor " << ncolor;
        }
    }
}

} // namespace
