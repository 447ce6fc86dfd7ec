/*
 * Checks that the quick ways of finding a palette entry give the same index as a plain search.
 * nearestPaletteIndex is the yardstick: a table of small cases fixes its answers, then the cache
 * is held against it on random colours, and finally the indices stored by rgbMapQuantize for real
 * images are compared with it pixel by pixel. A cache needs its palette and count from
 * nearestColorCacheInit before the first lookup. Sample images are decoded, premultiplied and laid
 * over white before they are quantized.
 */
#include "QuantizeFixtures.h"
#include "quantize/NearestColor.h"
#include "quantize/rgbMapQuantize.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace {

struct TieCase {
    const char* name;
    std::vector<std::array<unsigned char, 3>> palette;
    uint32_t pixel;
    int32_t expected;
};

// In the second row (1, 1, 1) is one step per component from both entries, so index 0 wins. In the
// third, (1, 1, 0) differs by one in two components from either entry, and again the lower index
// wins.
const TieCase kTieCases[] = {
    {"exact_match", {{0, 0, 0}, {50, 60, 70}, {255, 255, 255}}, packRgb(50, 60, 70), 1},
    {"darker_wins_a_tie", {{0, 0, 0}, {2, 2, 2}}, packRgb(1, 1, 1), 0},
    {"earlier_of_equal_sums_wins", {{2, 0, 0}, {0, 2, 0}}, packRgb(1, 1, 0), 0},
    {"nearest_not_first", {{0, 0, 0}, {100, 100, 100}, {110, 100, 100}}, packRgb(108, 100, 100), 2},
    {"largest_distance", {{0, 0, 0}, {255, 255, 254}}, packRgb(255, 255, 255), 1},
    {"single_entry", {{9, 9, 9}}, packRgb(255, 0, 0), 0},
};

class NearestTieTest : public testing::TestWithParam<TieCase> {};

TEST_P(NearestTieTest, SmallestDistanceLowestIndexFirst)
{
    const TieCase& c = GetParam();
    unsigned char palette[256][3] = {};
    for (size_t i = 0; i < c.palette.size(); ++i) {
        for (int32_t k = 0; k < 3; ++k) {
            palette[i][k] = c.palette[i][k];
        }
    }
    const int32_t count = static_cast<int32_t>(c.palette.size());
    EXPECT_EQ(nearestPaletteIndex(palette, count, c.pixel), c.expected);
    NearestColorCache cache;
    nearestColorCacheInit(cache, palette, count);
    EXPECT_EQ(nearestColorCacheLookup(cache, c.pixel), c.expected);
    EXPECT_EQ(nearestColorCacheLookup(cache, c.pixel), c.expected) << "remembered answer";
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestTieTest, testing::ValuesIn(kTieCases),
                         [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

TEST(NearestColorCache, AnswersLikeThePlainSearchUnderSlotCollisions)
{
    // The fixed seed makes a failing colour come up again in the next run.
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    for (int32_t count : {1, 7, 256}) {
        unsigned char palette[256][3];
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t c = colour(rng);
            palette[i][0] = c & 0xFF;
            palette[i][1] = (c >> 8) & 0xFF;
            // No mask is needed for blue, since the drawn colours stay within 24 bits.
            palette[i][2] = c >> 16;
        }
        // Remembered answers hold for one palette, so each count starts with its own cache.
        NearestColorCache cache;
        nearestColorCacheInit(cache, palette, count);
        // Far more colours than slots, each asked twice at different times.
        std::vector<uint32_t> asked(300000);
        for (uint32_t& c : asked) {
            c = colour(rng);
        }
        // By the second round many colours have lost their slot to others. A cache that returned a
        // slot's answer without checking whose it is would fail here.
        for (int32_t round = 0; round < 2; ++round) {
            for (uint32_t c : asked) {
                ASSERT_EQ(nearestColorCacheLookup(cache, c), nearestPaletteIndex(palette, count, c))
                    << "count " << count << " colour " << c;
            }
        }
    }
}

// Decodes a sample image into a premultiplied RGBA buffer, the form the engine works on.
std::vector<unsigned char> loadPremultipliedRgba(const std::string& path, int32_t& width, int32_t& height)
{
    // Without this flag imread would drop the alpha channel. OpenCV delivers blue first, so the
    // conversions below also swap to red first and give images without alpha an opaque one.
    cv::Mat decoded = cv::imread(path, cv::IMREAD_UNCHANGED);
    cv::Mat rgba;
    if (decoded.channels() == 4) {
        cv::cvtColor(decoded, rgba, cv::COLOR_BGRA2RGBA);
    } else if (decoded.channels() == 3) {
        cv::cvtColor(decoded, rgba, cv::COLOR_BGR2RGBA);
    } else {
        cv::cvtColor(decoded, rgba, cv::COLOR_GRAY2RGBA);
    }
    width = rgba.cols;
    height = rgba.rows;
    // cvtColor allocates its result in one piece, so this range holds the rows without padding.
    std::vector<unsigned char> bytes(rgba.datastart, rgba.dataend);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255, which is 100. A
            // full 255 gives exactly alpha, so no component exceeds it.
            bytes[i + k] = static_cast<unsigned char>((bytes[i + k] * bytes[i + 3] + 127) / 255);
        }
    }
    return bytes;
}

TEST(QuantizedIndices, SampleImagesGetThePlainSearchIndices)
{
    const std::filesystem::path dir(QM_BENCH_IMAGES_DIR);
    if (!std::filesystem::is_directory(dir)) {
        GTEST_SKIP() << "no sample images at " << dir;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" || name == "photo-ladybird.jpg") {
            files.push_back(entry.path());
        }
    }
    // A missing folder skips the test, but a folder without usable images fails it, so it cannot
    // pass without comparing anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<unsigned char> bytes = loadPremultipliedRgba(file.string(), width, height);
        TraceImage image{bytes.data(), width, height};
        RgbMapPtr rgb(rgbMapFromImage(&image));
        ASSERT_TRUE(rgb) << file;
        for (int32_t ncolor : {8, 48}) {
            IndexedMapPtr map(rgbMapQuantize(rgb.get(), ncolor, nullptr));
            ASSERT_TRUE(map) << file;
            int64_t mismatches = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t c = rgb->getPacked(rgb.get(), x, y);
                    // The search uses the map's own palette and colour count, not the number asked
                    // for. Mismatches are summed so that a bad image reports once instead of once
                    // per pixel.
                    mismatches += map->getIndex(map.get(), x, y) != nearestPaletteIndex(map->palette, map->ncolor, c);
                }
            }
            EXPECT_EQ(mismatches, 0) << file << " ncolor " << ncolor;
        }
    }
}

} // namespace
