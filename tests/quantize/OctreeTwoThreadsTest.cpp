// The quantizer's steps that run on two threads against plain one-thread forms: the colour count,
// which clears and reads its table in two halves while a second thread warms memory, and the
// assignment of nearest colours in two halves of the rows. Also run under ThreadSanitizer.
#include "OctreeComparison.h"
#include "QuantizeFixtures.h"
#include "quantize/NearestColor.h"
#include "TraceParameters.h"
#include "TraceResult.h"
#include "quantize/rgbMapQuantize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <utility>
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
    // The largest picture counted by sorting its keys, and one past it counted in the table.
    {"largest_sorted", 2048, 1024, 60000, 255, 0, false},
    {"smallest_in_the_table", 2049, 1024, 60000, 255, 0, false},
    {"smallest_in_the_table_read_through_its_own_operation", 2049, 1024, 3000, 255, 0, true},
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

// Pixels whose alpha is below the opaque minimum are left out of the count, whether the picture is
// counted by sorting its keys or in the table; alpha 127 is left out, 128 counted.
TEST(ColourCountTwoThreads, TransparentPixelsAreLeftOutInBothWaysOfCounting)
{
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{2049, 1024}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::mt19937 rng(static_cast<uint32_t>(width));
        RgbMapPtr map = randomRgbMap(rng, width, height, 5000);
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
        std::map<uint32_t, uint32_t> counts;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const bool leftOut = (x + 2 * y) % 3 == 0;
                rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3]
                    = static_cast<unsigned char>(leftOut ? kOpaqueAlphaMinimum - 1 : kOpaqueAlphaMinimum);
                if (!leftOut) {
                    const uint32_t rgb = map->getPacked(map.get(), x, y);
                    ++counts[colourKey(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)];
                }
            }
        }
        std::vector<ColourCount> expected;
        for (const auto& [key, pixels] : counts) {
            expected.push_back({key, pixels});
        }
        const TraceImage image{rgba.data(), width, height};
        std::vector<ColourCount> counted;
        ASSERT_TRUE(octreeCountColours(map.get(), counted, nullptr, kOctreePaletteBytesPerColour, &image));
        expectSameCounts(expected, counted);
    }
}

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
