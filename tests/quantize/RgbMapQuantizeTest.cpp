/*
 * Quantizes small drawn or random maps and checks what rgbMapQuantize hands back: the palette's
 * entries and order, the index of each pixel, and null after a cancel. Where the result can be
 * worked out by hand, it is compared with written-out palettes; elsewhere expectValidQuantization
 * compares the indices with the plain nearest search. Two tests replace a map's getPacked with a
 * hook. The hooks find the operation they wrap, and the cancel state, in file-level variables, so
 * a test must fill these before it calls the quantizer.
 */
#include "QuantizeFixtures.h"
#include "quantize/NearestColor.h"
#include "quantize/rgbMapQuantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace {

using Colour = std::array<int32_t, 3>;

// Widens the components to int32_t, so that three of them can be summed and entries compared as
// whole arrays.
Colour paletteEntry(const IndexedMap* map, int32_t i)
{
    return {map->palette[i][0], map->palette[i][1], map->palette[i][2]};
}

// The inverse of packRgb, red in the lowest byte. Blue is shifted down without a mask, so the top
// eight bits of c must be zero. For example 658120, which is 200 + (10 << 8) + (10 << 16), gives
// {200, 10, 10}.
Colour unpack(uint32_t c)
{
    return {static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF), static_cast<int32_t>(c >> 16)};
}

// Every index is valid and the one the plain nearest search gives; the palette is sorted by sum.
void expectValidQuantization(const RgbMap* rgbmap, const IndexedMap* map, int32_t ncolor)
{
    // The count is asserted first because the loops below index the palette with it. A failed
    // ASSERT leaves only this function, and the calling test goes on.
    ASSERT_GE(map->ncolor, 1);
    ASSERT_LE(map->ncolor, ncolor);
    ASSERT_EQ(map->width, rgbmap->width);
    ASSERT_EQ(map->height, rgbmap->height);
    // Comparing neighbours is enough to prove the whole order. Equal sums pass here; their order
    // is checked by EqualSumsKeepTheTreeOrderAmongManyEntries.
    for (int32_t i = 1; i < map->ncolor; ++i) {
        const Colour a = paletteEntry(map, i - 1);
        const Colour b = paletteEntry(map, i);
        EXPECT_LE(a[0] + a[1] + a[2], b[0] + b[1] + b[2]) << "entry " << i;
    }
    for (int32_t y = 0; y < map->height; ++y) {
        for (int32_t x = 0; x < map->width; ++x) {
            const int32_t index = map->getIndex(map, x, y);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, map->ncolor);
            // Compares the index and not merely the distance, so when two entries are equally
            // near, the quantizer must settle on the same one as the plain search.
            ASSERT_EQ(index, nearestPaletteIndex(map->palette, map->ncolor, rgbmap->getPacked(rgbmap, x, y)))
                << "pixel " << x << "," << y;
        }
    }
}

TEST(RgbMapQuantize, OneColourGivesOneEntryAndIndexZero)
{
    RgbMapPtr rgb = rgbMapFromDrawing({"aaaa", "aaaa", "aaaa"}, {{'a', packRgb(90, 60, 30)}});
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), 8, nullptr));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->ncolor, 1);
    // The mean of twelve equal pixels is exact, so no rounding enters. The parentheses keep the
    // macro from splitting the braced list at its commas.
    EXPECT_EQ(paletteEntry(map.get(), 0), (Colour{90, 60, 30}));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(map->getIndex(map.get(), x, y), 0);
        }
    }
}

// A drawing with no more distinct colours than ncolor, so that nothing has to be merged and the
// palette is exactly the set of colours drawn.
struct ExactCase {
    const char* name;
    std::vector<std::string> drawing;
    std::map<char, uint32_t> legend;
    int32_t ncolor;
    std::vector<Colour> palette; // expected, sorted
};

// Expected entries are ordered by component sum, then by tree order. In the second case blue sums
// to 100 while green and red both sum to 220. Green's top bit puts it at child position 2 and
// red's at position 4, so green comes first. The sums of the third case are 297, 300, 301, 301 and
// 302, its tie decided by the lowest bit.
const ExactCase kExactCases[] = {
    {"black_and_white_width_8",
     {"KWKWKWKW"},
     {{'K', packRgb(0, 0, 0)}, {'W', packRgb(255, 255, 255)}},
     2,
     {{0, 0, 0}, {255, 255, 255}}},
    {"three_colours_room_for_eight",
     {"rrgg", "bbrg", "gggb"},
     {{'r', packRgb(200, 10, 10)}, {'g', packRgb(20, 180, 20)}, {'b', packRgb(5, 5, 90)}},
     8,
     {{5, 5, 90}, {20, 180, 20}, {200, 10, 10}}},
    {"five_close_colours_exactly_five",
     {"abcde", "edcba"},
     {{'a', packRgb(100, 100, 100)},
      {'b', packRgb(100, 100, 101)},
      {'c', packRgb(101, 100, 100)},
      {'d', packRgb(99, 99, 99)},
      {'e', packRgb(100, 101, 101)}},
     5,
     {{99, 99, 99}, {100, 100, 100}, {100, 100, 101}, {101, 100, 100}, {100, 101, 101}}},
    // Equal sums keep the order in which the tree yields them: child position blue, green, red.
    {"equal_sums_in_tree_order",
     {"RGB"},
     {{'R', packRgb(10, 0, 0)}, {'G', packRgb(0, 10, 0)}, {'B', packRgb(0, 0, 10)}},
     3,
     {{0, 0, 10}, {0, 10, 0}, {10, 0, 0}}},
};

class ExactPaletteTest : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactPaletteTest, KeepsEveryColourWhenThereIsRoom)
{
    const ExactCase& c = GetParam();
    RgbMapPtr rgb = rgbMapFromDrawing(c.drawing, c.legend);
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), c.ncolor, nullptr));
    ASSERT_TRUE(map);
    // Must be an ASSERT: the loop below reads c.palette up to map->ncolor.
    ASSERT_EQ(map->ncolor, static_cast<int32_t>(c.palette.size()));
    for (int32_t i = 0; i < map->ncolor; ++i) {
        EXPECT_EQ(paletteEntry(map.get(), i), c.palette[i]) << "entry " << i;
    }
    for (int32_t y = 0; y < rgb->height; ++y) {
        for (int32_t x = 0; x < rgb->width; ++x) {
            // Looks the index up in the palette, so the check is that each pixel gets back its own
            // colour, wherever that entry stands.
            EXPECT_EQ(paletteEntry(map.get(), map->getIndex(map.get(), x, y)), unpack(rgb->getPacked(rgb.get(), x, y)));
        }
    }
}

// The case name becomes part of the test's name, so within a suite names must be unique and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExactPaletteTest, testing::ValuesIn(kExactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

// The mean is taken over pixels, not over distinct colours: r fills three of the six pixels and
// adds 600 to the red sum. Averaging the four colours instead would give a red of 456 / 4 = 114.
TEST(RgbMapQuantize, OneColourIsTheMeanOfTheWholeImage)
{
    RgbMapPtr rgb = rgbMapFromDrawing({"KW", "rb", "rr"},
                                      {{'K', packRgb(0, 0, 0)},
                                       {'W', packRgb(255, 255, 255)},
                                       {'r', packRgb(200, 10, 0)},
                                       {'b', packRgb(1, 2, 250)}});
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), 1, nullptr));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->ncolor, 1);
    // (0 + 255 + 600 + 1) / 6, (0 + 255 + 30 + 2) / 6, (0 + 255 + 0 + 250) / 6, remainders dropped.
    EXPECT_EQ(paletteEntry(map.get(), 0), (Colour{142, 47, 84}));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            EXPECT_EQ(map->getIndex(map.get(), x, y), 0);
        }
    }
}

// Four colours with room for three: a, b and c tie with one pixel each and are merged together,
// which leaves two entries rather than three.
TEST(RgbMapQuantize, LeavesTiedAtTheSmallestImportanceAllGoSoFewerColoursRemain)
{
    RgbMapPtr rgb = rgbMapFromDrawing(
        {"abcWW", "WWWWW", "WWWWW"},
        {{'a', packRgb(0, 0, 0)}, {'b', packRgb(0, 0, 1)}, {'c', packRgb(0, 1, 0)}, {'W', packRgb(255, 255, 255)}});
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), 3, nullptr));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->ncolor, 2);
    // The merged leaf has three pixels and sums of 0, 1 and 1, and 1 / 3 is cut to 0.
    EXPECT_EQ(paletteEntry(map.get(), 0), (Colour{0, 0, 0}));
    EXPECT_EQ(paletteEntry(map.get(), 1), (Colour{255, 255, 255}));
    EXPECT_EQ(map->getIndex(map.get(), 2, 0), 0);
    EXPECT_EQ(map->getIndex(map.get(), 3, 0), 1);
}

// Position of a colour in the tree's depth-first order: its bits interleaved red, green, blue from
// the highest bit down, as the child positions are.
uint32_t treeOrderKey(const Colour& c)
{
    uint32_t key = 0;
    for (int32_t bit = 7; bit >= 0; --bit) {
        // Each step appends three bits, so eight steps fill 24 bits and distinct colours get
        // distinct keys. For {0, 0, 10}, {0, 10, 0} and {10, 0, 0} the set bits 3 and 1 give 520,
        // 1040 and 2080, the order expected in equal_sums_in_tree_order.
        key = (key << 3) | (((c[0] >> bit) & 1) << 2) | (((c[1] >> bit) & 1) << 1) | ((c[2] >> bit) & 1);
    }
    return key;
}

TEST(RgbMapQuantize, EqualSumsKeepTheTreeOrderAmongManyEntries)
{
    // Sixty distinct colours sharing two sums: the palette is sorted by sum, and within a sum by
    // the tree's order, however many entries tie.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int32_t> component(0, 200);
    std::set<Colour> colours;
    while (colours.size() < 60) {
        const int32_t r = component(rng);
        const int32_t g = component(rng);
        // The target sum alternates between 300 and 301 with the size of the set. A duplicate, or
        // a blue out of range, leaves the size as it was and the same sum is tried again, so each
        // sum ends with thirty colours. The cast keeps the arithmetic signed, since b can fall to
        // -100.
        const int32_t b = 300 + static_cast<int32_t>(colours.size() % 2) - r - g;
        if (b >= 0 && b <= 255) {
            colours.insert({r, g, b});
        }
    }
    std::vector<Colour> expected(colours.begin(), colours.end());
    // No two colours compare equal, because their keys differ, so the expected order is unique
    // although std::sort is not stable.
    std::sort(expected.begin(), expected.end(), [](const Colour& a, const Colour& b) {
        const int32_t sa = a[0] + a[1] + a[2];
        const int32_t sb = b[0] + b[1] + b[2];
        return sa != sb ? sa < sb : treeOrderKey(a) < treeOrderKey(b);
    });
    // One pixel per colour, laid out in the set's order by red, green and blue, which differs from
    // the order expected of the palette.
    RgbMapPtr rgb(rgbMapCreate(60, 1));
    int32_t x = 0;
    for (const Colour& c : colours) {
        rgb->setRgb(rgb.get(), x++, 0, c[0], c[1], c[2]);
    }
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), 256, nullptr));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->ncolor, 60);
    for (int32_t i = 0; i < 60; ++i) {
        EXPECT_EQ(paletteEntry(map.get(), i), expected[i]) << "entry " << i;
    }
}

// A map whose pixel reads request a cancel once a given number of pixels has been read, the way the
// preview's cancel flag is set from another thread while the tree is built.
std::atomic<bool> g_cancel{false};
// Reads left until the hook sets g_cancel; the test sets it anew before each call.
int64_t g_readsBeforeCancel = 0;
// The operation the hook forwards to. It must be saved before getPacked is replaced, or the hook
// would call itself.
uint32_t (*g_plainGetPacked)(const RgbMap*, int32_t, int32_t) = nullptr;

uint32_t cancellingGetPacked(const RgbMap* map, int32_t x, int32_t y)
{
    // Counts down before testing, so a start value of 1 sets the flag during the first read and
    // 150 during the 150th. The true pixel is still returned, so the flag alone can stop the
    // quantizer.
    if (--g_readsBeforeCancel <= 0) {
        g_cancel = true;
    }
    return g_plainGetPacked(map, x, y);
}

struct CancelCase {
    const char* name;
    int64_t readsBeforeCancel; // 0: the flag is already set at the call
};

// The map in the test has 20 * 15 = 300 pixels, so the last two counts depend on its size and must
// change with it.
const CancelCase kCancelCases[] = {
    {"before_the_call", 0},
    {"after_the_first_pixel", 1},
    {"half_way", 150},
    {"on_the_last_pixel", 300},
};

class QuantizeCancelTest : public testing::TestWithParam<CancelCase> {};

// Wherever the flag goes up, the result must be null, the flag must stay set and the map's pixels
// must be untouched.
TEST_P(QuantizeCancelTest, CancelDuringTheBuildGivesNone)
{
    std::mt19937 rng(3);
    RgbMapPtr rgb = randomRgbMap(rng, 20, 15, 40);
    const std::vector<unsigned char> before(rgb->pixels, rgb->pixels + 20 * 15 * 3);
    g_plainGetPacked = rgb->getPacked;
    rgb->getPacked = cancellingGetPacked;
    g_readsBeforeCancel = GetParam().readsBeforeCancel;
    // Written in both directions, because the case run before leaves the flag set.
    g_cancel = GetParam().readsBeforeCancel == 0;
    IndexedMap* map = rgbMapQuantize(rgb.get(), 4, &g_cancel);
    EXPECT_EQ(map, nullptr);
    EXPECT_TRUE(g_cancel);
    rgb->getPacked = g_plainGetPacked;
    EXPECT_EQ(std::memcmp(before.data(), rgb->pixels, before.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantizeCancelTest, testing::ValuesIn(kCancelCases),
                         [](const testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// A map with operations of its own is read only through them: a map whose pixel reads are offset by
// one red step is quantized as the picture those reads show, not as its rows.
uint32_t (*g_rowsGetPacked)(const RgbMap*, int32_t, int32_t) = nullptr;

uint32_t shiftedGetPacked(const RgbMap* map, int32_t x, int32_t y)
{
    const uint32_t rgb = g_rowsGetPacked(map, x, y);
    // Only the low byte takes the step, so red 255 wraps to 0 without a carry into green.
    return (rgb & 0xFFFF00u) | ((rgb + 1) & 0xFFu);
}

TEST(RgbMapQuantize, MapWithOperationsOfItsOwnIsReadThroughThem)
{
    std::mt19937 rng(9);
    RgbMapPtr plain = randomRgbMap(rng, 31, 17, 60);
    RgbMapPtr shifted(rgbMapCreate(31, 17));
    ASSERT_TRUE(shifted);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 31; ++x) {
            const uint32_t rgb = plain->getPacked(plain.get(), x, y);
            // Stores red one step lower, modulo 256, which the hook undoes on reading: red 0 is
            // stored as 255 and read as 0 again. Both maps therefore show the same picture
            // although their rows differ.
            shifted->setPacked(shifted.get(), x, y, (rgb & 0xFFFF00u) | ((rgb - 1) & 0xFFu));
        }
    // Saved after the rows are filled and before the hook goes in, so that the hook reaches the
    // rows and not itself.
    g_rowsGetPacked = shifted->getPacked;
    shifted->getPacked = shiftedGetPacked;
    IndexedMapPtr expected(rgbMapQuantize(plain.get(), 6, nullptr));
    IndexedMapPtr seen(rgbMapQuantize(shifted.get(), 6, nullptr));
    ASSERT_TRUE(expected && seen);
    ASSERT_EQ(seen->ncolor, expected->ncolor);
    EXPECT_EQ(std::memcmp(seen->palette, expected->palette, sizeof expected->palette), 0);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 31; ++x)
            ASSERT_EQ(seen->getIndex(seen.get(), x, y), expected->getIndex(expected.get(), x, y)) << x << "," << y;
}

// A flag that is given but never set must not cut the work short; the result has to pass the same
// checks as any other.
TEST(RgbMapQuantize, UnsetCancelFlagCompletes)
{
    std::mt19937 rng(4);
    RgbMapPtr rgb = randomRgbMap(rng, 20, 15, 40);
    std::atomic<bool> cancel{false};
    IndexedMapPtr map(rgbMapQuantize(rgb.get(), 4, &cancel));
    ASSERT_TRUE(map);
    expectValidQuantization(rgb.get(), map.get(), 4);
}

// Here colours is the size of the pool drawn from; the map may show fewer, since the pool can hold
// repeats and some entries may never be picked.
struct RandomCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t colours;
    uint32_t maxComponent;
};

const RandomCase kRandomCases[] = {
    {"one_pixel", 1, 1, 1, 255},        {"tall_few_colours", 3, 50, 6, 255},    {"many_colours", 64, 48, 3000, 255},
    {"close_colours", 40, 40, 500, 15}, {"grey_levels_like", 31, 33, 256, 255},
};

class QuantizePropertyTest : public testing::TestWithParam<RandomCase> {};

TEST_P(QuantizePropertyTest, PaletteFitsIsSortedAndEveryIndexIsNearest)
{
    const RandomCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        // The seed is fixed by the loop and the width, so a failure can be repeated with the same
        // map.
        std::mt19937 rng(seed * 977 + static_cast<uint32_t>(c.width));
        RgbMapPtr rgb = randomRgbMap(rng, c.width, c.height, c.colours, c.maxComponent);
        for (int32_t ncolor : {1, 2, 5, 8, 37, 256}) {
            // Failures are reported from inside expectValidQuantization, so the trace is what
            // names the seed and limit they belong to.
            SCOPED_TRACE(testing::Message() << "seed " << seed << " ncolor " << ncolor);
            IndexedMapPtr map(rgbMapQuantize(rgb.get(), ncolor, nullptr));
            ASSERT_TRUE(map);
            expectValidQuantization(rgb.get(), map.get(), ncolor);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantizePropertyTest, testing::ValuesIn(kRandomCases),
                         [](const testing::TestParamInfo<RandomCase>& info) { return info.param.name; });

} // namespace
