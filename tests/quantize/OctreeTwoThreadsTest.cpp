// The quantizer's steps that run on two threads against plain one-thread forms: the colour count,
// which clears and reads its table in two halves while a second thread warms memory, and the
// assignment of nearest colours in two halves of the rows. Also run under ThreadSanitizer.
#include "OctreeComparison.h"
#include "QuantizeFixtures.h"
#include "quantize/NearestColor.h"
#include "quantize/rgbMapQuantize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

namespace {

// The colours of the map and their pixel counts in key order, counted one pixel at a time.
std::vector<ColourCount> plainColourCount(const RgbMap* map)
{
    std::map<uint32_t, uint32_t> counts;
    for (int32_t y = 0; y < map->height; ++y) {
        for (int32_t x = 0; x < map->width; ++x) {
            const uint32_t rgb = map->getPacked(map, x, y);
            ++counts[colourKey(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)];
        }
    }
    std::vector<ColourCount> list;
    for (const auto& [key, pixels] : counts) {
        list.push_back({key, pixels});
    }
    return list;
}

void expectSameCounts(const std::vector<ColourCount>& expected, const std::vector<ColourCount>& counted)
{
    ASSERT_EQ(counted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(counted[i].key, expected[i].key) << "colour " << i;
        ASSERT_EQ(counted[i].count, expected[i].count) << "colour " << i;
    }
}

// Reads the map's rows through an operation of its own, so the count takes the per-pixel path.
uint32_t readThroughOperation(const RgbMap* map, int32_t x, int32_t y)
{
    const unsigned char* p = map->rows[y] + static_cast<ptrdiff_t>(x) * 3;
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

struct CountCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t colours;
    uint32_t maxComponent;
    uint32_t redFloor; // added to every red: 128 puts every key in the upper half of the table
    bool ownOperation;
};

// The table is read in a lower and an upper half of the keys (red's top bit): colours on both sides,
// only below, only above; rows shorter than the count's look-ahead; a map read pixel by pixel.
const CountCase kCountCases[] = {
    {"many_colours_both_halves", 320, 240, 40000, 255, 0, false},
    {"lower_half_only", 200, 150, 3000, 127, 0, false},
    {"upper_half_only", 200, 150, 3000, 127, 128, false},
    {"one_colour", 64, 64, 1, 255, 0, false},
    {"rows_shorter_than_the_look_ahead", 5, 300, 700, 255, 0, false},
    {"read_through_its_own_operation", 150, 120, 5000, 255, 0, true},
};

class ColourCountTwoThreadsTest : public testing::TestWithParam<CountCase> {};

TEST_P(ColourCountTwoThreadsTest, CountsEveryColourAsAPlainCountDoes)
{
    const CountCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.width * 7 + c.height));
    RgbMapPtr map = randomRgbMap(rng, c.width, c.height, c.colours, c.maxComponent);
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            map->setPacked(map.get(), x, y, map->getPacked(map.get(), x, y) + c.redFloor);
        }
    }
    if (c.ownOperation) {
        map->getPacked = readThroughOperation;
    }
    const std::vector<ColourCount> expected = plainColourCount(map.get());
    // Twice, so that the second count finds the memory the first left in the block cache.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        std::vector<ColourCount> counted{{1, 1}};
        ASSERT_TRUE(octreeCountColours(map.get(), counted, nullptr, kOctreePaletteBytesPerColour));
        expectSameCounts(expected, counted);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourCountTwoThreadsTest, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(ColourCountTwoThreads, SetCancelFlagStopsTheCount)
{
    std::mt19937 rng(5);
    RgbMapPtr map = randomRgbMap(rng, 100, 80, 500);
    std::atomic<bool> cancel{true};
    std::vector<ColourCount> counted;
    EXPECT_FALSE(octreeCountColours(map.get(), counted, &cancel, kOctreePaletteBytesPerColour));
}

// Every pixel's index is the one the plain nearest search gives, in both halves of the rows.
TEST(QuantizeTwoThreads, EveryPixelGetsItsNearestEntry)
{
    std::mt19937 rng(13);
    RgbMapPtr rgb = randomRgbMap(rng, 97, 61, 4000);
    for (int32_t ncolor : {8, 256}) {
        IndexedMapPtr map(rgbMapQuantize(rgb.get(), ncolor, nullptr));
        ASSERT_TRUE(map);
        for (int32_t y = 0; y < rgb->height; ++y) {
            for (int32_t x = 0; x < rgb->width; ++x) {
                ASSERT_EQ(map->getIndex(map.get(), x, y),
                          nearestPaletteIndex(map->palette, map->ncolor, rgb->getPacked(rgb.get(), x, y)))
                    << "ncolor " << ncolor << ", pixel " << x << "," << y;
            }
        }
    }
}

} // namespace
