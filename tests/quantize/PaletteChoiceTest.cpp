// The clean and the fixed palette: what colours they give, on small drawn pictures.
#include "quantize/PaletteChoice.h"

#include "QuantizeFixtures.h"
#include "quantize/ByteIndexedMap.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// A width × height RGBA picture of `colour` drawn anti-aliased as a disc on a transparent ground.
cv::Mat discOnTransparency(int size, Rgb colour)
{
    cv::Mat picture(size, size, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Drawn into the alpha alone, then premultiplied: the rim's blend is in its alpha.
    cv::Mat alpha(size, size, CV_8UC1, cv::Scalar(0));
    cv::circle(alpha, {size / 2 * 16, size / 2 * 16}, size * 16 * 3 / 8, cv::Scalar(255), cv::FILLED, cv::LINE_AA, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = alpha.at<unsigned char>(y, x);
            cv::Vec4b& pixel = picture.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<unsigned char>(colour[c] * a / 255);
            pixel[3] = static_cast<unsigned char>(a);
        }
    }
    return picture;
}

// The picture seen on white, as the Colour preview hands it to the quantizer.
RgbMapOwner onWhite(const cv::Mat& rgba)
{
    RgbMapOwner map(rgbMapCreate(rgba.cols, rgba.rows));
    for (int y = 0; y < rgba.rows; ++y) {
        for (int x = 0; x < rgba.cols; ++x) {
            const cv::Vec4b pixel = rgba.at<cv::Vec4b>(y, x);
            const int white = 255 - pixel[3];
            map->setRgb(map.get(), x, y, pixel[0] + white, pixel[1] + white, pixel[2] + white);
        }
    }
    return map;
}

int distanceTo(const unsigned char entry[3], Rgb colour)
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(entry[c] - colour[c]));
    return largest;
}

constexpr Rgb kLogoPink{214, 40, 110};
constexpr Rgb kWhite{255, 255, 255};

struct CleanDiscCase {
    const char* name;
    int colours;
    bool onTransparency;
};

class CleanDisc : public testing::TestWithParam<CleanDiscCase> {};

// An anti-aliased one-colour disc gives one entry (and white on a white ground) at any colour
// count: its rim's blends vote for nothing, and every rim pixel takes the disc's or the ground's colour.
TEST_P(CleanDisc, GivesOneFillPlusTheGround)
{
    const CleanDiscCase& c = GetParam();
    cv::Mat picture = discOnTransparency(64, kLogoPink);
    RgbMapOwner map = onWhite(picture);
    TraceImage image{picture.data, picture.cols, picture.rows};
    IndexedMapOwner palette(rgbMapQuantizeClean(map.get(), c.colours, nullptr, c.onTransparency ? &image : nullptr));
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->ncolor, c.onTransparency ? 1 : 2);
    EXPECT_LE(distanceTo(palette->palette[0], kLogoPink), 2);
    if (!c.onTransparency)
        EXPECT_LE(distanceTo(palette->palette[1], kWhite), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CleanDisc,
    testing::Values(CleanDiscCase{"TwoOnWhite", 2, false}, CleanDiscCase{"EightOnWhite", 8, false},
                    CleanDiscCase{"ThirtyTwoOnWhite", 32, false}, CleanDiscCase{"TwoOnTransparency", 2, true},
                    CleanDiscCase{"EightOnTransparency", 8, true}, CleanDiscCase{"ThirtyTwoOnTransparency", 32, true}),
    [](const testing::TestParamInfo<CleanDiscCase>& info) { return std::string(info.param.name); });

// A soft gradient over the whole picture and a small saturated square (1.5 % of it): the square keeps
// an entry of its own colour among 8, though its pixels are few.
TEST(CleanPalette, SmallSolidSquareKeepsItsColour)
{
    constexpr int kSize = 120;
    constexpr Rgb kSquare{30, 60, 230};
    RgbMapOwner map(rgbMapCreate(kSize, kSize));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool square = x >= 50 && x < 65 && y >= 50 && y < 65;
            map->setRgb(map.get(), x, y, square ? kSquare[0] : 120 + x, square ? kSquare[1] : 110 + y / 2,
                        square ? kSquare[2] : 90 + (x + y) / 4);
        }
    }
    IndexedMapOwner palette(rgbMapQuantizeClean(map.get(), 8, nullptr));
    ASSERT_TRUE(palette);
    int nearest = 255;
    for (int i = 0; i < palette->ncolor; ++i)
        nearest = std::min(nearest, distanceTo(palette->palette[i], kSquare));
    EXPECT_LE(nearest, 3);
    // The square's own pixels all take that entry.
    const int index = palette->getIndex(palette.get(), 57, 57);
    for (int y = 50; y < 65; ++y)
        for (int x = 50; x < 65; ++x)
            ASSERT_EQ(palette->getIndex(palette.get(), x, y), index);
}

// Every pixel takes the nearest entry and the entries are sorted by ascending sum, as the octree's.
TEST(CleanPalette, PaletteIsSortedAndEveryIndexIsNearest)
{
    std::mt19937 rng(7);
    RgbMapOwner map = randomRgbMap(rng, 40, 30, 6);
    IndexedMapOwner palette(rgbMapQuantizeClean(map.get(), 4, nullptr));
    ASSERT_TRUE(palette);
    ASSERT_GE(palette->ncolor, 1);
    for (int i = 1; i < palette->ncolor; ++i) {
        const unsigned char* a = palette->palette[i - 1];
        const unsigned char* b = palette->palette[i];
        EXPECT_LE(a[0] + a[1] + a[2], b[0] + b[1] + b[2]);
    }
    for (int y = 0; y < map->height; ++y) {
        for (int x = 0; x < map->width; ++x) {
            const uint32_t rgb = map->getPacked(map.get(), x, y);
            const int index = palette->getIndex(palette.get(), x, y);
            auto distance = [&](int i) {
                int sum = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = palette->palette[i][c] - static_cast<int>((rgb >> (8 * c)) & 0xFF);
                    sum += d * d;
                }
                return sum;
            };
            for (int i = 0; i < palette->ncolor; ++i)
                ASSERT_LE(distance(index), distance(i)) << "at " << x << ", " << y;
        }
    }
}

TEST(CleanPalette, CancelledGivesNone)
{
    std::mt19937 rng(3);
    RgbMapOwner map = randomRgbMap(rng, 20, 20, 5);
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(rgbMapQuantizeClean(map.get(), 8, &cancel), nullptr);
}

// A fixed palette gives exactly its colours that occur, darkest first, and none that does not occur.
TEST(FixedPalette, GivesExactlyTheColoursThatOccur)
{
    const RgbMapOwner map
        = rgbMapFromDrawing({"aab", "abb", "ccc"},
                            {{'a', packRgb(250, 10, 10)}, {'b', packRgb(20, 20, 200)}, {'c', packRgb(240, 240, 230)}});
    const unsigned char colours[4][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    IndexedMapOwner palette(rgbMapWithFixedPalette(map.get(), colours, 4, nullptr));
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->ncolor, 3);                                       // green occurs nowhere
    const Rgb expected[3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}}; // sums 255, 255, 765: given order kept
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(distanceTo(palette->palette[i], expected[i]), 0) << i;
    EXPECT_EQ(palette->getIndex(palette.get(), 0, 0), 0);
    EXPECT_EQ(palette->getIndex(palette.get(), 2, 0), 1);
    EXPECT_EQ(palette->getIndex(palette.get(), 1, 2), 2);
}

// With kept transparency, a colour only the transparent pixels would take is no entry; a picture
// transparent everywhere gives none.
TEST(FixedPalette, TransparentPixelsClaimNoColour)
{
    const RgbMapOwner map = rgbMapFromDrawing({"ab", "ab"}, {{'a', packRgb(0, 0, 0)}, {'b', packRgb(255, 255, 255)}});
    const unsigned char colours[2][3] = {{0, 0, 0}, {255, 255, 255}};
    unsigned char rgba[16] = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0};
    TraceImage halfTransparent{rgba, 2, 2};
    IndexedMapOwner palette(rgbMapWithFixedPalette(map.get(), colours, 2, nullptr, &halfTransparent));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->ncolor, 1);
    unsigned char none[16] = {};
    TraceImage transparent{none, 2, 2};
    IndexedMapOwner empty(rgbMapWithFixedPalette(map.get(), colours, 2, nullptr, &transparent));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ncolor, 0);
}

} // namespace
