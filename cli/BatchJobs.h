// Running the inputs of a batch on several threads at once, within the memory there is, and handing
// their outcomes back in input order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// What the batch does with input i (0 <= i < count).
struct BatchWork {
    // Bytes input i needs at its peak, estimated before it starts (0 when unknown). Job thread.
    std::function<uint64_t(size_t i)> claim;
    // Does the work of input i. Job thread; several run at once.
    std::function<void(size_t i)> run;
    // Called for every input whose run ended, in input order, each once input i and every earlier
    // input have ended (or were skipped after a stop). Calling thread.
    std::function<void(size_t i)> finished;
    // Input i waits because its claim does not fit beside the `running` inputs under way; called
    // once per input that waits. Job thread. May be empty.
    std::function<void(size_t i, size_t running)> heldBack;
};

// Runs work.run for inputs 0 .. count − 1 on up to `jobs` threads, starting them in input order.
// An input starts only when its claim and the claims of the inputs under way together fit in
// `memory` bytes, or when no other input runs. Once stop is set no further input starts; those are
// neither run nor finished. run returns when every started input has ended and been finished; it is
// called once, on the thread that made the object. wake may be called from any thread while the
// object lives, after setting stop. Without a thread to be had, the inputs run on the calling
// thread one after the other.
class BatchJobs {
public:
    BatchJobs(size_t count, size_t jobs, uint64_t memory, const std::atomic<bool>& stop);
    ~BatchJobs();
    BatchJobs(const BatchJobs&) = delete;
    BatchJobs& operator=(const BatchJobs&) = delete;

    void run(const BatchWork& work);
    void wake();

private:
    struct Shared;
    void jobThread(const BatchWork& work, Shared& shared);

    size_t m_count;
    size_t m_jobs;
    uint64_t m_memory;
    const std::atomic<bool>& m_stop;
    std::unique_ptr<Shared> m_shared;
};
