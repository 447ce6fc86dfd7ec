// The block cache: large blocks come back to the next taker with their pages, cut to size and joined
// again; small ones are malloc's; kept pages go back to the system when a worker's run ends.
#include "support/BlockCache.h"
#include "EngineRecorder.h"
#include "support/CachedMatAllocator.h"
#include "support/MemoryWarmer.h"
#include "engine/EngineState.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

class BlockCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!blockCacheKeepsPages())
            GTEST_SKIP() << "blocks are malloc's under the address sanitizer";
        blockCacheRelease();
    }
    void TearDown() override { blockCacheRelease(); }
};

TEST_F(BlockCache, AGivenBackBlockIsTheNextTakersWithItsBytes)
{
    auto* first = static_cast<unsigned char*>(blockCacheTake(3 * kMiB));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 4096, 0u);
    std::memset(first, 0x5A, 3 * kMiB);
    blockCacheGive(first);
    EXPECT_EQ(blockCacheKeptBytes(), 3 * kMiB);

    auto* second = static_cast<unsigned char*>(blockCacheTake(3 * kMiB - 100));
    EXPECT_EQ(second, first) << "the kept pages are reused, not mapped afresh";
    EXPECT_EQ(second[3 * kMiB - 101], 0x5A);
    EXPECT_EQ(blockCacheKeptBytes(), 0u);
    blockCacheGive(second);
}

TEST_F(BlockCache, BlocksAreCutFromAKeptRangeAndJoinedAgain)
{
    auto* whole = static_cast<unsigned char*>(blockCacheTake(8 * kMiB));
    ASSERT_NE(whole, nullptr);
    blockCacheGive(whole);

    auto* a = static_cast<unsigned char*>(blockCacheTake(2 * kMiB));
    auto* b = static_cast<unsigned char*>(blockCacheTake(3 * kMiB));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a, whole);
    EXPECT_EQ(b, whole + 2 * kMiB);
    EXPECT_EQ(blockCacheKeptBytes(), 3 * kMiB);
    std::memset(a, 1, 2 * kMiB);
    std::memset(b, 2, 3 * kMiB);
    EXPECT_EQ(a[2 * kMiB - 1], 1) << "the cut blocks do not overlap";

    // Given back in either order, the three pieces become one range again.
    blockCacheGive(b);
    blockCacheGive(a);
    EXPECT_EQ(blockCacheKeptBytes(), 8 * kMiB);
    auto* again = static_cast<unsigned char*>(blockCacheTake(8 * kMiB));
    EXPECT_EQ(again, whole);
    blockCacheGive(again);
}

TEST_F(BlockCache, TheSmallestRangeThatHoldsTheBlockIsCut)
{
    auto* big = blockCacheTake(6 * kMiB);
    auto* gap = blockCacheTake(kMiB); // keeps the two ranges apart
    auto* small = blockCacheTake(2 * kMiB);
    ASSERT_TRUE(big && gap && small);
    blockCacheGive(big);
    blockCacheGive(small);
    EXPECT_EQ(blockCacheTake(2 * kMiB), small);
    EXPECT_EQ(blockCacheTake(5 * kMiB), big);
    blockCacheGive(big);
    blockCacheGive(small);
    blockCacheGive(gap);
}

TEST_F(BlockCache, SmallBlocksAreMallocsAndReleaseEmptiesTheCache)
{
    void* small = blockCacheTake(kBlockCacheMinimum - 1);
    ASSERT_NE(small, nullptr);
    blockCacheGive(small);
    EXPECT_EQ(blockCacheKeptBytes(), 0u);
    EXPECT_EQ(blockCacheTake(0), nullptr);
    blockCacheGive(nullptr);

    void* big = blockCacheTake(2 * kMiB);
    blockCacheGive(big);
    EXPECT_GT(blockCacheKeptBytes(), 0u);
    blockCacheRelease();
    EXPECT_EQ(blockCacheKeptBytes(), 0u);
}

// The "THPeligible" line of /proc/self/smaps for the mapping that holds `address`: "1" when the
// system may back it with large pages, "" when the line or the mapping is not found.
std::string largePagesEligible(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= start && at < end;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0) {
            std::istringstream fields(line.substr(12));
            std::string value;
            fields >> value;
            return value;
        }
    }
    return "";
}

// Fresh blocks and warmed ranges are asked for large pages: their first writes then cost a trip into
// the system for each 2 MiB instead of each 4 KiB.
TEST_F(BlockCache, FreshBlocksAndWarmedRangesMayHaveLargePages)
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    if (modes.find("[never]") != std::string::npos || modes.empty())
        GTEST_SKIP() << "this system gives no large pages";
    void* block = blockCacheTake(8 * kMiB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(largePagesEligible(block), "1");
    blockCacheGive(block);
    blockCacheRelease();

    MemoryWarmer warmer = MemoryWarmer::forBlockCache(16 * kMiB);
    warmer.warmHere(nullptr);
    void* warmed = blockCacheTake(8 * kMiB);
    ASSERT_NE(warmed, nullptr);
    EXPECT_EQ(largePagesEligible(warmed), "1");
    blockCacheGive(warmed);
}

// Address space only: the blocks are never written, so no memory is used.
TEST_F(BlockCache, KeepsAtMostOneGibibyte)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(blockCacheTake(256 * kMiB));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (void* block : blocks)
        blockCacheGive(block);
    EXPECT_LE(blockCacheKeptBytes(), size_t{1} << 30);
    EXPECT_GE(blockCacheKeptBytes(), 768 * kMiB);
}

// Two threads take and give blocks of 1 to 3 MiB out of one kept range of 9 MiB. Whatever the
// order, a thread that asks holds nothing, and the other holds at most 3 MiB, which leaves at most two
// pieces with 6 MiB between them: one of them holds the block. So no block is ever mapped afresh, and
// once both threads are done every piece has joined the range again.
TEST_F(BlockCache, TwoThreadsTakeAndGiveAtOnce)
{
    auto* range = static_cast<unsigned char*>(blockCacheTake(9 * kMiB));
    ASSERT_NE(range, nullptr);
    blockCacheGive(range);
    auto work = [range](unsigned char value) {
        for (int round = 0; round < 200; ++round) {
            const size_t bytes = (1 + round % 3) * kMiB;
            auto* block = static_cast<unsigned char*>(blockCacheTake(bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(block >= range && block + bytes <= range + 9 * kMiB) << "cut from the kept range";
            block[0] = value;
            block[bytes - 1] = value;
            EXPECT_EQ(block[0], value);
            EXPECT_EQ(block[bytes - 1], value) << "no other thread holds any part of the block";
            blockCacheGive(block);
        }
    };
    std::thread second(work, 2);
    work(1);
    second.join();
    EXPECT_EQ(blockCacheKeptBytes(), 9 * kMiB);
    auto* again = static_cast<unsigned char*>(blockCacheTake(9 * kMiB));
    EXPECT_EQ(again, range) << "the pieces are one range again";
    blockCacheGive(again);
}

TEST_F(BlockCache, LargeMatricesLiveInTheCacheAndBorrowedOnesAreLeftAlone)
{
    useBlockCacheForMatrices();
    {
        cv::Mat large(1024, 1024, CV_8UC3, cv::Scalar(1, 2, 3));
        EXPECT_EQ(large.at<cv::Vec3b>(1023, 1023), cv::Vec3b(1, 2, 3));
        cv::Mat copy = large.clone();
        EXPECT_EQ(blockCacheKeptBytes(), 0u);
    }
    EXPECT_GE(blockCacheKeptBytes(), 2 * 3 * kMiB);
    blockCacheRelease();

    std::vector<unsigned char> own(4 * kMiB, 7);
    {
        cv::Mat borrowed(1024, 1024, CV_8UC4, own.data());
        borrowed.setTo(cv::Scalar(9, 9, 9, 9));
    }
    EXPECT_EQ(blockCacheKeptBytes(), 0u);
    EXPECT_EQ(own[4 * kMiB - 1], 9);
}

// Warmed memory is kept in one range from which the next large blocks are cut, its pages already
// handed out; what the preview of an image would take first is prepared by size and mode.
TEST_F(BlockCache, WarmedRangeServesTheNextTakes)
{
    MemoryWarmer::forBlockCache(20 * kMiB).warmHere();
    const size_t warmed = blockCacheKeptBytes();
    EXPECT_GE(warmed, 20 * kMiB);
    auto* a = static_cast<unsigned char*>(blockCacheTake(9 * kMiB));
    auto* b = static_cast<unsigned char*>(blockCacheTake(9 * kMiB));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b, a + 9 * kMiB) << "both cut from the warmed range";
    EXPECT_EQ(blockCacheKeptBytes(), warmed - 18 * kMiB);
    std::memset(a, 3, 9 * kMiB);
    blockCacheGive(a);
    blockCacheGive(b);
    blockCacheRelease();

    prepareTraceImageMemory(kModeColor, 1000, 800);
    EXPECT_GE(blockCacheKeptBytes(), 3 * size_t{1000} * 800 * 3);
    blockCacheRelease();
    prepareTraceImageMemory(kModeEdge, 1000, 800);
    EXPECT_GE(blockCacheKeptBytes(), size_t{1000} * 800);
    blockCacheRelease();
    prepareTraceImageMemory(7, 1000, 800);
    prepareTraceImageMemory(kModeColor, 0, 800);
    EXPECT_EQ(blockCacheKeptBytes(), 0u);

    // A preparation told to stop before it starts keeps nothing.
    const std::atomic<bool> stop{true};
    prepareTraceImageMemory(kModeColor, 1000, 800, &stop);
    EXPECT_EQ(blockCacheKeptBytes(), 0u);
}

// A warmer keeps memory in step with the target it is given, up to its range, and no further.
TEST_F(BlockCache, WarmerFollowsItsTargetWithinItsRange)
{
    {
        MemoryWarmer warmer = MemoryWarmer::forBlockCache(64 * kMiB);
        warmer.warmAhead(20 * kMiB);
        // However long the second thread takes, it gets there.
        while (blockCacheKeptBytes() < 20 * kMiB)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(blockCacheKeptBytes(), 20 * kMiB);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_LE(blockCacheKeptBytes(), 24 * kMiB) << "parts of 8 MiB, never past the target's part";
        warmer.finish();
    }
    const size_t kept = blockCacheKeptBytes();
    auto* block = static_cast<unsigned char*>(blockCacheTake(kept));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kept);
    EXPECT_EQ(blockCacheKeptBytes(), 0u) << "the warmed parts form one range";
    blockCacheGive(block);
    {
        MemoryWarmer unused = MemoryWarmer::forBlockCache(64 * kMiB);
        unused.warmAhead(0);
    }
    EXPECT_EQ(blockCacheKeptBytes(), kept);
}

// The temporaries of a run go back to the system once the run has reported its end.
TEST_F(BlockCache, NothingIsKeptAfterAPreviewRun)
{
    for (int32_t mode : {kModeEdge, kModeColor}) {
        EngineRecorder::instance().reset();
        TestImage image(800, 600, 200, 30, 30);
        image.fillRect(100, 100, 500, 400, 20, 40, 220);
        TraceImageEngineHandle engine = createRecordedEngine(mode);
        ASSERT_TRUE(setTraceImage(engine, image.record()));
        ASSERT_TRUE(EngineRecorder::instance().waitFor("2"));
        cancelTraceImage(engine);
        destroyTraceImageEngine(engine); // joins the preview worker
        EXPECT_EQ(blockCacheKeptBytes(), 0u) << "mode " << mode;
    }
}

} // namespace
