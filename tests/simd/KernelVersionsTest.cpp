// Every kernel's vector version against its plain one: the same bytes for widths on both sides of
// the vector widths (16 bytes, 8 and 16 pixels, 64-pixel words), with the rows at an odd stride in one
// buffer whose last row ends the allocation, and content from random to the edge values. The output
// rows' gaps are filled beforehand and compared too, so a write past a row's end shows. A version
// the processor or the build lacks is skipped.
#include "support/simd/Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kWidths[] = {0, 1, 7, 8, 10, 11, 12, 15, 16, 17, 19, 24, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};
constexpr int kRows = 3;
constexpr int kGap = 3; // bytes between one row's end and the next row's start
constexpr unsigned char kUnwritten = 0x5A;

enum class Content { kRandom, kZero, kFull, kSmall };

const char* contentName(Content content)
{
    switch (content) {
    case Content::kRandom:
        return "random";
    case Content::kZero:
        return "all 0";
    case Content::kFull:
        return "all 255";
    case Content::kSmall:
        return "0 to 7";
    }
    return "";
}

const Content kContents[] = {Content::kRandom, Content::kZero, Content::kFull, Content::kSmall};

unsigned char valueOf(Content content, std::mt19937& random)
{
    switch (content) {
    case Content::kRandom:
        return static_cast<unsigned char>(random());
    case Content::kZero:
        return 0;
    case Content::kFull:
        return 255;
    case Content::kSmall:
        return static_cast<unsigned char>(random() % 8);
    }
    return 0;
}

// kRows rows of `rowElements` elements each, kGap elements apart; the last row ends the vector.
template <typename T> struct Rows {
    std::vector<T> data;
    size_t stride = 0;

    Rows(int32_t rowElements, T fill)
        : data(static_cast<size_t>(rowElements + kGap) * (kRows - 1) + rowElements, fill),
          stride(static_cast<size_t>(rowElements + kGap))
    {
    }
    T* row(int y) { return data.data() + static_cast<size_t>(y) * stride; }
};

template <typename T> Rows<T> filledRows(int32_t rowElements, Content content, uint32_t seed)
{
    std::mt19937 random(seed);
    Rows<T> rows(rowElements, T{});
    for (T& value : rows.data)
        value = static_cast<T>(valueOf(content, random));
    return rows;
}

// The alpha bytes of an RGBA row: 0, 255 and values between, or random.
enum class Alpha { kZero, kFull, kMid, kMixed };

const Alpha kAlphas[] = {Alpha::kZero, Alpha::kFull, Alpha::kMid, Alpha::kMixed};

const char* alphaName(Alpha alpha)
{
    switch (alpha) {
    case Alpha::kZero:
        return "alpha 0";
    case Alpha::kFull:
        return "alpha 255";
    case Alpha::kMid:
        return "alpha 128";
    case Alpha::kMixed:
        return "alpha 0, 1, 127, 254, 255 or random";
    }
    return "";
}

void setAlpha(Rows<unsigned char>& rgba, int32_t width, Alpha alpha, uint32_t seed)
{
    std::mt19937 random(seed);
    const unsigned char mixed[] = {0, 1, 127, 254, 255};
    for (int y = 0; y < kRows; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            unsigned char& a = rgba.row(y)[4 * x + 3];
            switch (alpha) {
            case Alpha::kZero:
                a = 0;
                break;
            case Alpha::kFull:
                a = 255;
                break;
            case Alpha::kMid:
                a = 128;
                break;
            case Alpha::kMixed:
                a = random() % 6 == 5 ? static_cast<unsigned char>(random()) : mixed[random() % 5];
                break;
            }
        }
    }
}

std::string caseName(int32_t width, const char* content)
{
    return "width " + std::to_string(width) + ", " + content;
}

// The words of kRows bitmap rows, each with one word of gap, filled with a pattern that shows which
// bits a kernel left alone.
Rows<uint64_t> bitmapRows(int32_t width)
{
    return Rows<uint64_t>((width + 63) / 64, 0xA5C3'0F96'5A3C'F069ull);
}

// A kernel that turns a row of `width` elements of type In into outPerPixel bytes per element.
template <typename In, typename Kernel> void expectSameRowBytes(Kernel vector, Kernel plain, int32_t outPerPixel)
{
    uint32_t seed = 1;
    for (int32_t width : kWidths) {
        for (Content content : kContents) {
            SCOPED_TRACE(caseName(width, contentName(content)));
            auto in = filledRows<In>(width, content, seed++);
            Rows<unsigned char> expected(outPerPixel * width, kUnwritten);
            Rows<unsigned char> actual(outPerPixel * width, kUnwritten);
            for (int y = 0; y < kRows; ++y) {
                plain(in.row(y), width, expected.row(y));
                vector(in.row(y), width, actual.row(y));
            }
            EXPECT_EQ(actual.data, expected.data);
        }
    }
}

TEST(KernelVersions, InvertGreyIntoRgba)
{
    const auto vector = kernels().invertGreyIntoRgba;
    const auto plain = plainKernels().invertGreyIntoRgba;
    if (vector == plain)
        GTEST_SKIP() << "no vector version here";
    expectSameRowBytes<unsigned char>(vector, plain, 4);
}

TEST(KernelVersions, RestoreAlphaRowWithAndWithoutMap)
{
    const auto vector = kernels().restoreAlphaRow;
    const auto plain = plainKernels().restoreAlphaRow;
    if (vector == plain)
        GTEST_SKIP() << "no vector version on this processor";
    uint32_t seed = 1;
    for (int32_t width : kWidths) {
        for (Content content : kContents) {
            for (Alpha alpha : kAlphas) {
                SCOPED_TRACE(caseName(width, contentName(content)) + ", " + alphaName(alpha));
                auto rgb = filledRows<unsigned char>(3 * width, content, seed++);
                auto source = filledRows<unsigned char>(4 * width, Content::kRandom, seed++);
                setAlpha(source, width, alpha, seed++);
                for (bool withMap : {false, true}) {
                    SCOPED_TRACE(withMap ? "with the map" : "without the map");
                    Rows<unsigned char> expectedPicture(4 * width, kUnwritten);
                    Rows<unsigned char> actualPicture(4 * width, kUnwritten);
                    Rows<unsigned char> expectedMap(3 * width, kUnwritten);
                    Rows<unsigned char> actualMap(3 * width, kUnwritten);
                    for (int y = 0; y < kRows; ++y) {
                        plain(rgb.row(y), source.row(y), width, expectedPicture.row(y),
                              withMap ? expectedMap.row(y) : nullptr);
                        vector(rgb.row(y), source.row(y), width, actualPicture.row(y),
                               withMap ? actualMap.row(y) : nullptr);
                    }
                    EXPECT_EQ(actualPicture.data, expectedPicture.data);
                    EXPECT_EQ(actualMap.data, expectedMap.data);
                }
            }
        }
    }
}

TEST(KernelVersions, LayerRowBitsOfBytes)
{
    const auto vector = kernels().layerRowBitsOfBytes;
    const auto plain = plainKernels().layerRowBitsOfBytes;
    if (vector == plain)
        GTEST_SKIP() << "no vector version here";
    // Palette entries at the ends and inside the range the content has, with and without Stack Scan.
    uint32_t seed = 1;
    for (int32_t width : kWidths) {
        for (Content content : kContents) {
            auto indices = filledRows<unsigned char>(width, content, seed++);
            for (int32_t index : {0, 3, 7, 128, 254, 255}) {
                for (bool scanStack : {false, true}) {
                    SCOPED_TRACE(caseName(width, contentName(content)) + ", entry " + std::to_string(index)
                                 + (scanStack ? ", Stack Scan" : ""));
                    auto expected = bitmapRows(width);
                    auto actual = bitmapRows(width);
                    for (int y = 0; y < kRows; ++y) {
                        plain(indices.row(y), width, expected.row(y), index, scanStack);
                        vector(indices.row(y), width, actual.row(y), index, scanStack);
                    }
                    EXPECT_EQ(actual.data, expected.data);
                }
            }
        }
    }
}

// RGBA rows whose colours lie within ±64 of the key in every channel, so that the distances run
// across the limit of 128 from both sides; random alpha bytes among them.
Rows<unsigned char> pixelsNearKey(int32_t width, const int key[4], uint32_t seed)
{
    std::mt19937 random(seed);
    Rows<unsigned char> rows(4 * width, 0);
    for (unsigned char& value : rows.data) {
        const size_t channel = static_cast<size_t>(&value - rows.data.data()) % 4;
        const int near = key[channel] + static_cast<int>(random() % 129) - 64;
        value = static_cast<unsigned char>(near < 0 ? 0 : near > 255 ? 255 : near);
    }
    return rows;
}

TEST(KernelVersions, KeyMaskRow)
{
    const auto vector = kernels().keyMaskRow;
    const auto plain = plainKernels().keyMaskRow;
    if (vector == plain)
        GTEST_SKIP() << "no vector version here";
    struct Key {
        const char* name;
        int rgba[4];
    };
    // The last key's channels are not bytes: the vector version must hand it to the plain one.
    const Key keys[] = {{"black, transparent", {0, 0, 0, 0}},
                        {"white, opaque", {255, 255, 255, 255}},
                        {"mixed", {200, 64, 130, 255}},
                        {"half transparent", {30, 240, 90, 128}},
                        {"beyond the bytes", {300, -20, 0, 255}}};
    uint32_t seed = 1;
    for (int32_t width : kWidths) {
        for (const Key& key : keys) {
            for (Alpha alpha : kAlphas) {
                SCOPED_TRACE(caseName(width, key.name) + ", " + alphaName(alpha));
                auto near = pixelsNearKey(width, key.rgba, seed++);
                auto random = filledRows<unsigned char>(4 * width, Content::kRandom, seed++);
                for (Rows<unsigned char>* pixels : {&near, &random}) {
                    if (alpha != Alpha::kMixed || pixels == &random)
                        setAlpha(*pixels, width, alpha, seed++);
                    auto expected = bitmapRows(width);
                    auto actual = bitmapRows(width);
                    for (int y = 0; y < kRows; ++y) {
                        plain(pixels->row(y), width, expected.row(y), key.rgba);
                        vector(pixels->row(y), width, actual.row(y), key.rgba);
                    }
                    EXPECT_EQ(actual.data, expected.data);
                }
            }
        }
    }
}

// The plain versions are the reference: their bit order and the bits they leave, worked by hand.
TEST(PlainKernels, BitsStartAtTheTopAndLeaveThoseBeyondTheWidth)
{
    const unsigned char bytes[] = {2, 1, 2, 3, 0};
    const uint64_t before = 0x0123'4567'89AB'CDEFull;
    struct Case {
        const char* name;
        int32_t index;
        bool scanStack;
        uint64_t topBits; // the five leading bits, first pixel first
    };
    const Case cases[] = {{"entry 2", 2, false, 0b10100},
                          {"entry 2, Stack Scan", 2, true, 0b11101},
                          {"entry 0", 0, false, 0b00001},
                          {"entry 9", 9, false, 0b00000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t expected = c.topBits << 59 | (before & (~uint64_t{0} >> 5));
        uint64_t word = before;
        plainKernels().layerRowBitsOfBytes(bytes, 5, &word, c.index, c.scanStack);
        EXPECT_EQ(word, expected);
    }
}

TEST(PlainKernels, KeyMaskTakesDistancesUpTo128AndNoTransparentPixel)
{
    const int key[4] = {100, 100, 100, 100};
    struct Case {
        const char* name;
        unsigned char pixel[4];
        bool inside;
    };
    const Case cases[] = {{"the key", {100, 100, 100, 100}, true},
                          {"distance 128", {150, 60, 120, 118}, true},
                          {"distance 129", {150, 60, 120, 119}, false},
                          {"transparent, distance 100", {100, 100, 100, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t word = 0;
        plainKernels().keyMaskRow(c.pixel, 1, &word, key);
        EXPECT_EQ(word >> 63, c.inside ? 1u : 0u);
    }
}

} // namespace
