// The spare-core door the command line and the decoder use: the work runs on the calling thread,
// the helper is stopped only once the work is done and has returned before the call does, and a
// buffer written behind its warmer keeps every byte the writer put there.
#include "SpareCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/mman.h>

namespace {

struct SideRecord {
    std::atomic<bool> workDone{false};
    std::atomic<bool> sawWorkDoneAtStop{false};
    std::atomic<bool> returned{false};
};

// A helper that waits for its stop and notes whether the work had finished by then.
std::function<void(const std::atomic<bool>&)> waitingSide(SideRecord& record)
{
    return [&record](const std::atomic<bool>& stop) {
        while (!stop.load())
            std::this_thread::yield();
        record.sawWorkDoneAtStop = record.workDone.load();
        record.returned = true;
    };
}

TEST(SpareCore, SideJobIsStoppedAfterTheWorkAndAwaited)
{
    SideRecord record;
    std::thread::id workThread;
    runWithSideJob(waitingSide(record), [&] {
        workThread = std::this_thread::get_id();
        record.workDone = true;
    });
    EXPECT_EQ(workThread, std::this_thread::get_id());
    ASSERT_TRUE(record.returned.load()) << "the call returned before its side job";
    EXPECT_TRUE(record.sawWorkDoneAtStop.load()) << "the side job was stopped before the work was done";
}

TEST(SpareCore, SideJobIsStoppedAndAwaitedWhenTheWorkThrows)
{
    SideRecord record;
    EXPECT_THROW(runWithSideJob(waitingSide(record), [] { throw std::runtime_error("read failed"); }),
                 std::runtime_error);
    EXPECT_TRUE(record.returned.load());
}

TEST(SpareCore, BufferWrittenBehindItsWarmerKeepsTheWritersBytes)
{
    constexpr size_t kBytes = size_t{9} << 20;
    // A fresh mapping, so that the warmer and the writer race for pages not handed out yet.
    void* mapped = mmap(nullptr, kBytes + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::unique_ptr<void, std::function<void(void*)>> unmap(mapped, [](void* at) { munmap(at, kBytes + 1); });
    // Off a page boundary, so that the buffer's first and last pages are partial ones.
    unsigned char* start = static_cast<unsigned char*>(mapped) + 1;
    std::thread::id writeThread;
    runWithPagesWarmedAhead(start, kBytes, [&] {
        writeThread = std::this_thread::get_id();
        for (size_t i = 0; i < kBytes; ++i)
            start[i] = static_cast<unsigned char>(i % 251);
    });
    EXPECT_EQ(writeThread, std::this_thread::get_id());
    for (size_t i = 0; i < kBytes; ++i)
        ASSERT_EQ(start[i], static_cast<unsigned char>(i % 251)) << "byte " << i;
}

TEST(SpareCore, EmptyBufferStillRunsTheWrite)
{
    bool written = false;
    runWithPagesWarmedAhead(nullptr, 0, [&] { written = true; });
    EXPECT_TRUE(written);
}

} // namespace
