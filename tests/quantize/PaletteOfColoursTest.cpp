// The palette the quantizer computes without the tree's nodes against the reference: the tree built
// by merging halves of the colour list, pruned by whole passes and collected.
#include "OctreeComparison.h"
#include "QuantizeFixtures.h"
#include "quantize/reference/Octree.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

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

class PaletteOfColoursTest : public testing::TestWithParam<ColourListCase> {};

// Runs check(colours, ncolor) on 40 random lists of the case and colour numbers from one to all of a
// list's colours; stops at the first failure, naming the seed and colour number.
template <typename Check> void forEachListAndColourNumber(const ColourListCase& c, uint32_t salt, const Check& check)
{
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed * salt + static_cast<uint32_t>(c.colours));
        const std::vector<ColourCount> colours
            = randomColourCounts(rng, c.colours, c.maxComponent, c.maxCount, c.fourfold);
        const int32_t leaves = static_cast<int32_t>(colours.size());
        for (int32_t ncolor : {1, 2, 3, 8, 16, 64, 256, leaves - 1, leaves}) {
            if (ncolor < 1) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", ncolor " << ncolor);
            check(colours, ncolor);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// The palette computed on compact arrays against the tree built by merging, pruned by plain passes
// and collected: the same entries in the same order.
TEST_P(PaletteOfColoursTest, CompactPaletteIsThatOfThePrunedTree)
{
    forEachListAndColourNumber(GetParam(), 15485863u, [](const std::vector<ColourCount>& colours, int32_t ncolor) {
        if (ncolor > 256) {
            return; // more than a palette holds
        }
        pool<Ocnode_def> p;
        Ocnode_def* root = nullptr;
        ASSERT_NE(unprunedTree(p, colours, &root), nullptr);
        octreePrune(p, &root, ncolor);
        unsigned char expected[256][3];
        int32_t expectedCount = 0;
        octreeCollectPalette(root, expected, expectedCount);
        unsigned char palette[256][3];
        int32_t count = -1;
        octreePaletteOfColours(colours.data(), colours.size(), ncolor, palette, count);
        ASSERT_EQ(count, expectedCount);
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t k = 0; k < 3; ++k) {
                ASSERT_EQ(palette[i][k], expected[i][k]) << "entry " << i;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteOfColoursTest, testing::ValuesIn(kColourListCases),
                         [](const testing::TestParamInfo<ColourListCase>& info) { return info.param.name; });

} // namespace
