/*
 * Builds small colour and index maps and reads them back through their own function pointers, to
 * pin down pixel layout, the wrapping of values that are too large and the refusal of bad sizes.
 * RGBA images enter through rgbMapFromImage, which lays them over white; other tests create a map
 * directly and write pixels before reading them. Packed colours hold red in the low byte, then
 * green, then blue. Index maps find a colour through their palette and come in two kinds, one with
 * wide indices and one with single bytes.
 */
#include "QuantizeFixtures.h"
#include "quantize/ByteIndexedMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct CompositeCase {
    const char* name;
    unsigned char rgba[4];
    uint32_t expected;
};

// Each component becomes itself plus 255 minus alpha, cut to eight bits. Red 100 at alpha 100
// gives 255, and the zero components give 155, hence 0x9B9BFF. A component of 200 at alpha 0 gives
// 455, which wraps to 199 or 0xC7.
const CompositeCase kCompositeCases[] = {
    {"transparent_becomes_white", {0, 0, 0, 0}, 0xFFFFFF},  {"half_transparent_black", {0, 0, 0, 128}, 0x7F7F7F},
    {"opaque_keeps_colour", {10, 20, 30, 255}, 0x1E140A},   {"opaque_white", {255, 255, 255, 255}, 0xFFFFFF},
    {"premultiplied_half_red", {100, 0, 0, 100}, 0x9B9BFF}, {"colour_above_alpha_wraps", {200, 200, 200, 0}, 0xC7C7C7},
};

class RgbMapFromImageTest : public testing::TestWithParam<CompositeCase> {};

TEST_P(RgbMapFromImageTest, CompositesOverWhiteModulo256)
{
    const CompositeCase& c = GetParam();
    // The pixel sits at (1, 1) of a 3 x 2 image among opaque black, so row and column offsets count.
    std::vector<unsigned char> pixels(3 * 2 * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    std::copy(c.rgba, c.rgba + 4, pixels.begin() + (1 * 3 + 1) * 4);
    TraceImage image{pixels.data(), 3, 2};
    RgbMapPtr map(rgbMapFromImage(&image));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    EXPECT_EQ(map->getPacked(map.get(), 1, 1), c.expected);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            if (x != 1 || y != 1) {
                EXPECT_EQ(map->getPacked(map.get(), x, y), 0u) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbMapFromImageTest, testing::ValuesIn(kCompositeCases),
                         [](const testing::TestParamInfo<CompositeCase>& info) { return info.param.name; });

TEST(RgbMapFromImage, RefusesMissingOrInvalidImages)
{
    unsigned char pixel[4] = {0, 0, 0, 255};
    EXPECT_EQ(rgbMapFromImage(nullptr), nullptr);
    TraceImage noBytes{nullptr, 1, 1};
    EXPECT_EQ(rgbMapFromImage(&noBytes), nullptr);
    // The byte pointer is valid here, so the zero width alone must cause the refusal.
    TraceImage empty{pixel, 0, 1};
    EXPECT_EQ(rgbMapFromImage(&empty), nullptr);
}

TEST(RgbMap, StoresLowBitsOfEachComponent)
{
    RgbMapPtr map(rgbMapCreate(4, 3));
    ASSERT_TRUE(map);
    // Components are cut to their low eight bits, so 300 is stored as 44. In the next write -1
    // becomes 255, 256 becomes 0 and 513 becomes 1.
    map->setRgb(map.get(), 3, 2, 300, 0, 0);
    EXPECT_EQ(map->getPacked(map.get(), 3, 2), 44u);
    map->setRgb(map.get(), 0, 0, -1, 256, 513);
    EXPECT_EQ(map->getPacked(map.get(), 0, 0), 0x0100FFu);
    map->setPacked(map.get(), 2, 1, 0xAB123456u);
    EXPECT_EQ(map->getPacked(map.get(), 2, 1), 0x123456u);
    // Red, green, blue are stored in that byte order at row start + x * 3.
    const unsigned char* p = map->pixels + (1 * 4 + 2) * 3;
    EXPECT_EQ(p[0], 0x56);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x12);
    // Reading the first pixel again shows that the later writes did not spill into it.
    EXPECT_EQ(map->getPacked(map.get(), 3, 2), 44u);
}

TEST(RgbMap, RowTablePointsAtEachRow)
{
    RgbMapPtr map(rgbMapCreate(5, 4));
    ASSERT_TRUE(map);
    for (int32_t y = 0; y < 4; ++y) {
        // Rows follow each other without padding: row 2 of this map starts at byte 30.
        EXPECT_EQ(map->rows[y], map->pixels + y * 5 * 3);
    }
}

TEST(IndexedMap, StartsEmptyWithBlackPalette)
{
    IndexedMapPtr map(indexedMapCreate(3, 2));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->ncolor, 0);
    for (const auto& entry : map->palette) {
        EXPECT_EQ(entry[0] | entry[1] | entry[2], 0);
    }
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(map->rows[y], map->pixels + y * 3);
    }
}

TEST(IndexedMap, GetPackedReadsPaletteByLowIndexBits)
{
    IndexedMapPtr map(indexedMapCreate(3, 2));
    ASSERT_TRUE(map);
    map->setIndex(map.get(), 2, 1, 1);
    EXPECT_EQ(map->getIndex(map.get(), 2, 1), 1);
    EXPECT_EQ(map->getPacked(map.get(), 2, 1), 0u);
    map->palette[1][0] = 1;
    map->palette[1][1] = 2;
    map->palette[1][2] = 3;
    EXPECT_EQ(map->getPacked(map.get(), 2, 1), 0x030201u);
    // The index is stored whole, but the palette has 256 entries, so the colour comes from 257
    // modulo 256, which is entry 1.
    map->setIndex(map.get(), 0, 0, 257);
    EXPECT_EQ(map->getIndex(map.get(), 0, 0), 257);
    EXPECT_EQ(map->getPacked(map.get(), 0, 0), 0x030201u);
}

TEST(ByteIndexedMap, StartsEmptyAndKeepsIndicesAsRowsOfBytes)
{
    IndexedMapPtr map(byteIndexedMapCreate(3, 2));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->ncolor, 0);
    for (const auto& entry : map->palette) {
        EXPECT_EQ(entry[0] | entry[1] | entry[2], 0);
    }
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The six pixels get 250 to 255 in row order, ending at the largest index a byte can
            // hold.
            map->setIndex(map.get(), x, y, y * 3 + x + 250);
        }
    }
    const unsigned char* bytes = byteIndexedMapBytes(static_cast<const IndexedMap*>(map.get()));
    ASSERT_NE(bytes, nullptr);
    // The const and the non-const call must give the same address, not a copy.
    EXPECT_EQ(bytes, byteIndexedMapBytes(map.get()));
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bytes[i], i + 250) << "pixel " << i;
    }
    EXPECT_EQ(map->getIndex(map.get(), 2, 1), 255);
    map->palette[255][0] = 1;
    map->palette[255][1] = 2;
    map->palette[255][2] = 3;
    EXPECT_EQ(map->getPacked(map.get(), 2, 1), 0x030201u);
    // This pixel holds index 254, whose palette entry is still black.
    EXPECT_EQ(map->getPacked(map.get(), 1, 1), 0u);
}

TEST(ByteIndexedMap, BytesOnlyOfItsOwnMapsAndRefusesSizesThatDoNotFit)
{
    IndexedMapPtr wide(indexedMapCreate(3, 2));
    ASSERT_TRUE(wide);
    // A map with wide indices gives null instead of having its storage read as bytes.
    EXPECT_EQ(byteIndexedMapBytes(wide.get()), nullptr);
    EXPECT_EQ(byteIndexedMapBytes(static_cast<IndexedMap*>(nullptr)), nullptr);
    EXPECT_EQ(byteIndexedMapCreate(0, 5), nullptr);
    EXPECT_EQ(byteIndexedMapCreate(5, -3), nullptr);
    // The product is 2 to the power 32, which would wrap to 0 in 32-bit arithmetic and look small.
    EXPECT_EQ(byteIndexedMapCreate(65536, 65536), nullptr);
}

// The two flags are the expected answers for three bytes per pixel (colour maps) and four bytes
// per pixel (wide index maps).
struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;
    bool rgbValid;
    bool indexedValid;
};

// The limit is 2147483647 bytes. A side of 26754 needs 2147329548 at three bytes per pixel, and
// 46341 by 15447 needs 2147488281, just beyond it.
const SizeCase kSizeCases[] = {
    {"one_pixel", 1, 1, true, true},
    {"zero_width", 0, 5, false, false},
    {"zero_height", 5, 0, false, false},
    {"negative_width", -3, 5, false, false},
    {"negative_height", 5, -3, false, false},
    {"product_overflows", 65536, 65536, false, false},
    // 26754 * 26754 * 3 fits a signed 32-bit integer, * 4 does not.
    {"fits_three_not_four_bytes", 26754, 26754, true, false},
    {"just_too_large_for_three", 46341, 15447, false, false},
};

class MapSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(MapSizeTest, RefusesSizesThatDoNotFit)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(imageMapSizeIsValid(c.width, c.height, 3), c.rgbValid);
    EXPECT_EQ(imageMapSizeIsValid(c.width, c.height, 4), c.indexedValid);
    // Creation is tried for refused sizes alone, since the largest accepted one would allocate
    // about two gigabytes.
    if (!c.rgbValid) {
        EXPECT_EQ(rgbMapCreate(c.width, c.height), nullptr);
    }
    if (!c.indexedValid) {
        EXPECT_EQ(indexedMapCreate(c.width, c.height), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapSizeTest, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

} // namespace
