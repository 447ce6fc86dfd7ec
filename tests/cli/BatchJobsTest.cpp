// The batch's threads: every input runs once, outcomes come back in input order, inputs that run
// together fit in the memory given, and a stop lets no further input start. Each assertion holds
// whatever order the threads run in.
#include "BatchJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct BatchCase {
    const char* name;
    size_t count;
    size_t jobs;
    uint64_t memory;
    std::vector<uint64_t> claims; // repeated over the inputs
};

class BatchOrder : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchOrder, EveryInputOnceInOrderWithinMemory)
{
    const BatchCase& c = GetParam();
    std::atomic<bool> stop{false};
    BatchJobs jobs(c.count, c.jobs, c.memory, stop);
    std::mutex mutex;
    std::vector<int> runs(c.count, 0);
    std::vector<size_t> finished;
    size_t running = 0;
    size_t mostRunning = 0;
    uint64_t claimed = 0;
    bool overMemory = false;
    BatchWork work;
    work.claim = [&](size_t i) { return c.claims[i % c.claims.size()]; };
    work.run = [&](size_t i) {
        {
            std::lock_guard lock(mutex);
            ++runs[i];
            ++running;
            claimed += work.claim(i);
            mostRunning = std::max(mostRunning, running);
            overMemory |= running > 1 && claimed > c.memory;
        }
        std::this_thread::yield();
        std::lock_guard lock(mutex);
        --running;
        claimed -= work.claim(i);
    };
    work.finished = [&](size_t i) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(runs[i], 1) << "input " << i << " finished before it ran";
        finished.push_back(i);
    };
    jobs.run(work);

    std::vector<size_t> expected(c.count);
    for (size_t i = 0; i < c.count; ++i)
        expected[i] = i;
    EXPECT_EQ(finished, expected);
    for (size_t i = 0; i < c.count; ++i)
        EXPECT_EQ(runs[i], 1) << "input " << i;
    EXPECT_FALSE(overMemory);
    EXPECT_LE(mostRunning, c.jobs);
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchOrder,
                         ::testing::ValuesIn(std::vector<BatchCase>{
                             {"NoInput", 0, 4, 100, {1}},
                             {"OneJob", 20, 1, 100, {10}},
                             {"MoreJobsThanInputs", 3, 16, 100, {10}},
                             {"ManySmallInputs", 200, 4, 1000, {10, 20, 5}},
                             {"LargeInputsRunAlone", 30, 4, 100, {60, 10, 150, 45}},
                             {"NothingFitsTwice", 12, 3, 100, {100}},
                             {"UnknownSizes", 40, 3, 100, {0}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Once stop is set, at most the inputs already under way or let in end; none starts later, and
// those that never started are not finished.
TEST(BatchStop, NoInputStartsAfterTheStop)
{
    for (size_t jobs : {1, 2, 5}) {
        SCOPED_TRACE(jobs);
        const size_t count = 60;
        const size_t stopAt = 7;
        std::atomic<bool> stop{false};
        BatchJobs batch(count, jobs, 1000, stop);
        std::mutex mutex;
        std::vector<bool> ran(count, false);
        std::vector<size_t> finished;
        BatchWork work;
        work.claim = [](size_t) { return uint64_t{1}; };
        work.run = [&](size_t i) {
            {
                std::lock_guard lock(mutex);
                ran[i] = true;
            }
            if (i == stopAt) {
                stop.store(true);
                batch.wake();
            }
        };
        work.finished = [&](size_t i) { finished.push_back(i); };
        batch.run(work);

        for (size_t i = 0; i < count; ++i) {
            // Inputs up to the stopping one were let in before it ran; each further thread holds at most one.
            if (i <= stopAt) {
                EXPECT_TRUE(ran[i]) << i;
            }
            if (i >= stopAt + jobs) {
                EXPECT_FALSE(ran[i]) << i;
            }
        }
        for (size_t k = 0; k < finished.size(); ++k) {
            EXPECT_TRUE(ran[finished[k]]);
            if (k > 0) {
                EXPECT_LT(finished[k - 1], finished[k]);
            }
        }
        ASSERT_GE(finished.size(), stopAt + 1);
    }
}

// An input whose claim does not fit beside those under way is said to wait, and still runs.
TEST(BatchMemory, AnInputThatWaitsForMemoryIsNamedAndRuns)
{
    std::atomic<bool> stop{false};
    BatchJobs batch(6, 3, 100, stop);
    std::mutex mutex;
    std::vector<size_t> heldBack;
    std::vector<size_t> finished;
    BatchWork work;
    work.claim = [](size_t) { return uint64_t{80}; };
    work.run = [](size_t) {};
    work.heldBack = [&](size_t i, size_t running) {
        std::lock_guard lock(mutex);
        EXPECT_GE(running, 1u);
        heldBack.push_back(i);
    };
    work.finished = [&](size_t i) { finished.push_back(i); };
    batch.run(work);
    EXPECT_EQ(finished, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    for (size_t i : heldBack)
        EXPECT_GE(i, 1u) << "the first input never waits";
}

} // namespace
