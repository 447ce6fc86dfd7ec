// The preview picture: white for a new image however it is used first, a stage's whole picture
// written straight into the white or made aside and handed over, and a stop that leaves the picture
// as it was.
#include "support/BlockCache.h"
#include "support/PreviewBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480; // 1.2 MB: large enough for the block cache to keep
constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;

// Every byte of the picture is `value`.
bool allBytesAre(PreviewBuffer& preview, unsigned char value)
{
    const unsigned char* pixels = preview.pixels();
    for (size_t i = 0; i < kBytes; ++i)
        if (pixels[i] != value)
            return false;
    return true;
}

enum class Start { NewImage, Painted };

struct Case {
    const char* name;
    Start start;
    std::function<void(PreviewBuffer&)> act;
    unsigned char expected; // every byte afterwards
    bool sameBuffer;        // the picture's buffer is the one it started with
};

const Case kCases[] = {
    {"new image, then read", Start::NewImage, [](PreviewBuffer&) {}, 255, true},
    {"whole picture written into the white", Start::NewImage,
     [](PreviewBuffer& preview) {
         PreviewOutput output(preview, kWidth, kHeight);
         std::memset(output.pixels(), 7, kBytes);
         output.keep();
     },
     7, true},
    {"stop while writing into the white", Start::NewImage,
     [](PreviewBuffer& preview) {
         PreviewOutput output(preview, kWidth, kHeight);
         EXPECT_EQ(output.pixels(), preview.image().pImage) << "written straight into the white";
         std::memset(output.pixels(), 7, kBytes / 2);
     },
     255, true},
    {"whole picture made aside and handed over", Start::Painted,
     [](PreviewBuffer& preview) {
         PreviewOutput output(preview, kWidth, kHeight);
         EXPECT_NE(output.pixels(), preview.image().pImage) << "the previous picture stays whole meanwhile";
         std::memset(output.pixels(), 7, kBytes);
         output.keep();
     },
     7, false},
    {"stop while writing a picture aside", Start::Painted,
     [](PreviewBuffer& preview) {
         PreviewOutput output(preview, kWidth, kHeight);
         std::memset(output.pixels(), 7, kBytes / 2);
     },
     9, true},
    {"handover of a block", Start::NewImage,
     [](PreviewBuffer& preview) {
         auto* block = static_cast<unsigned char*>(blockCacheTake(kBytes));
         ASSERT_NE(block, nullptr);
         std::memset(block, 5, kBytes);
         preview.replaceWith(block, kWidth, kHeight);
     },
     5, false},
    {"written in full without the white", Start::NewImage,
     [](PreviewBuffer& preview) { std::memset(preview.pixelsToOverwrite(), 3, kBytes); }, 3, true},
    {"white filled in for a new image", Start::NewImage, [](PreviewBuffer& preview) { preview.whiteFilled(); }, 255,
     false},
    {"white filled in over a previous picture", Start::Painted, [](PreviewBuffer& preview) { preview.whiteFilled(); },
     255, true},
};

TEST(PreviewBuffer, EachWayOfWritingLeavesTheExpectedPicture)
{
    for (const Case& c : kCases) {
        PreviewBuffer preview = PreviewBuffer::white(kWidth, kHeight);
        ASSERT_FALSE(preview.empty()) << c.name;
        if (c.start == Start::Painted)
            std::memset(preview.pixels(), 9, kBytes);
        const unsigned char* before = preview.image().pImage;
        c.act(preview);
        EXPECT_EQ(preview.image().pImage == before, c.sameBuffer) << c.name;
        EXPECT_EQ(preview.image().nWidth, kWidth) << c.name;
        EXPECT_EQ(preview.image().nHeight, kHeight) << c.name;
        EXPECT_TRUE(allBytesAre(preview, c.expected)) << c.name;
    }
    blockCacheRelease();
}

// A picture of another size is always made aside, even over a new image's white, and brings its size.
TEST(PreviewBuffer, APictureOfAnotherSizeIsMadeAsideAndBringsItsSize)
{
    PreviewBuffer preview = PreviewBuffer::white(kWidth, kHeight);
    ASSERT_FALSE(preview.empty());
    const unsigned char* white = preview.image().pImage;
    {
        PreviewOutput output(preview, kWidth / 2, kHeight);
        ASSERT_NE(output.pixels(), nullptr);
        EXPECT_NE(output.pixels(), white);
        std::memset(output.pixels(), 4, kBytes / 2);
        output.keep();
    }
    EXPECT_EQ(preview.image().nWidth, kWidth / 2);
    const unsigned char* pixels = preview.pixels();
    EXPECT_EQ(pixels[0], 4);
    EXPECT_EQ(pixels[kBytes / 2 - 1], 4);
    blockCacheRelease();
}

// Moving a preview moves its white with it; the one moved from is empty.
TEST(PreviewBuffer, AMovedPreviewStaysWhite)
{
    PreviewBuffer first = PreviewBuffer::white(kWidth, kHeight);
    PreviewBuffer second;
    EXPECT_TRUE(second.empty());
    second = std::move(first);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.pixels(), nullptr);
    EXPECT_TRUE(allBytesAre(second, 255));
}

} // namespace
