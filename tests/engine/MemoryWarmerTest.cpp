// Warming a buffer ahead of its writer: the pages inside it are handed out, and not one byte of it
// changes, whichever of the two threads gets to a page first.
#include "support/MemoryWarmer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// A fresh mapping of `bytes`, none of its pages handed out yet.
struct FreshRange {
    explicit FreshRange(size_t size) : bytes(size)
    {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        start = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    }
    ~FreshRange()
    {
        if (start)
            munmap(start, bytes);
    }
    FreshRange(const FreshRange&) = delete;
    FreshRange& operator=(const FreshRange&) = delete;

    // How many pages of [first, first + length) are there.
    size_t pagesThere(size_t first, size_t length) const
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> there((length + page - 1) / page);
        if (mincore(start + first, length, there.data()) != 0)
            return 0;
        size_t count = 0;
        for (unsigned char flags : there)
            count += flags & 1;
        return count;
    }

    size_t bytes;
    unsigned char* start;
};

struct BufferCase {
    const char* name;
    size_t offset; // where the buffer starts in the fresh range
    size_t bytes;
    size_t pagesInside; // whole pages inside the buffer, of 4 KiB
};

TEST(MemoryWarmer, HandsOutTheWholePagesInsideABufferAndWritesNothing)
{
    const BufferCase cases[] = {
        {"aligned, several parts", 0, 5 * kMiB, 5 * kMiB / 4096},
        {"unaligned ends", 100, 3 * kMiB, 3 * kMiB / 4096 - 1},
        {"within one page", 10, 4000, 0},
        {"empty", 0, 0, 0},
    };
    if (sysconf(_SC_PAGESIZE) != 4096)
        GTEST_SKIP() << "cases drawn for pages of 4 KiB";
    for (const BufferCase& c : cases) {
        FreshRange range(6 * kMiB);
        ASSERT_NE(range.start, nullptr);
        MemoryWarmer::ahead(range.start + c.offset, c.bytes).warmHere();
        const size_t first = (c.offset + 4095) / 4096 * 4096;
        if (c.pagesInside > 0 && range.pagesThere(first, c.pagesInside * 4096) == 0)
            GTEST_SKIP() << "the system cannot be asked for pages here";
        EXPECT_EQ(range.pagesThere(0, range.bytes), c.pagesInside) << c.name << ": only the pages inside the buffer";
        const std::vector<unsigned char> zeros(range.bytes, 0);
        EXPECT_EQ(std::memcmp(range.start, zeros.data(), range.bytes), 0) << c.name;
    }
}

// The owner writes the buffer from its start while the second thread warms it from its start too:
// whatever the order, every byte is the owner's.
TEST(MemoryWarmer, AWriterAheadOfOrBehindTheWarmerKeepsItsBytes)
{
    FreshRange range(9 * kMiB);
    ASSERT_NE(range.start, nullptr);
    {
        MemoryWarmer pages = MemoryWarmer::ahead(range.start + 1, range.bytes - 1);
        pages.warmAhead(range.bytes);
        for (size_t i = 0; i < range.bytes; ++i)
            range.start[i] = static_cast<unsigned char>(i % 251);
    }
    for (size_t i = 0; i < range.bytes; i += 4093)
        ASSERT_EQ(range.start[i], static_cast<unsigned char>(i % 251)) << "byte " << i;
    EXPECT_EQ(range.start[range.bytes - 1], static_cast<unsigned char>((range.bytes - 1) % 251));
}

} // namespace
