/*
 * Runs the inputs of a batch on job threads while the calling thread hands the outcomes back in
 * input order. A job thread takes the next input, asks for its claim, waits for its turn and for
 * room in the memory, runs the input and marks it Ended. Meanwhile run goes through the states in
 * order and calls finished for each input that ended. Once the threads exist, states and counters
 * change under the one mutex.
 */
#include "BatchJobs.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

enum class InputState : unsigned char { Waiting, Running, Ended, Skipped };

} // namespace

// What the job threads and the calling thread share, under `mutex`.
struct BatchJobs::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<InputState> states;
    size_t nextToTake = 0;  // the next input a job thread takes up
    size_t nextToAdmit = 0; // inputs start in this order, so a large one is not overtaken for ever
    size_t running = 0;
    uint64_t claimed = 0;
};

BatchJobs::BatchJobs(size_t count, size_t jobs, uint64_t memory, const std::atomic<bool>& stop)
    : m_count(count),
      m_jobs(jobs < 1 ? 1 : jobs),
      m_memory(memory),
      m_stop(stop),
      m_shared(std::make_unique<Shared>())
{
}

// Defined here because the unique_ptr can delete Shared only where that type is complete.
BatchJobs::~BatchJobs() = default;

void BatchJobs::wake()
{
    Shared* shared = m_shared.get();
    // Taking the lock orders the wake after a waiter's test of the stop flag.
    {
        std::lock_guard lock(shared->mutex);
    }
    shared->changed.notify_all();
}

void BatchJobs::jobThread(const BatchWork& work, Shared& shared)
{
    std::unique_lock lock(shared.mutex);
    while (!m_stop.load() && shared.nextToTake < m_count) {
        const size_t i = shared.nextToTake++;
        lock.unlock();
        const uint64_t claim = work.claim ? work.claim(i) : 0;
        lock.lock();
        // An input that needs more than all of m_memory still runs, but alone. With 100 bytes and
        // claims of 60 and 50, the second waits, as 110 is over 100, until the first has ended.
        const auto fits = [&] { return shared.running == 0 || shared.claimed + claim <= m_memory; };
        shared.changed.wait(lock, [&] { return shared.nextToAdmit == i || m_stop.load(); });
        if (!m_stop.load() && !fits() && work.heldBack) {
            const size_t running = shared.running;
            lock.unlock();
            work.heldBack(i, running);
            lock.lock();
        }
        // Only the input whose turn it is can add to claimed, so during this wait the sum can only
        // fall.
        shared.changed.wait(lock, [&] { return fits() || m_stop.load(); });
        ++shared.nextToAdmit;
        if (m_stop.load()) {
            shared.states[i] = InputState::Skipped;
            shared.changed.notify_all();
            break;
        }
        shared.states[i] = InputState::Running;
        ++shared.running;
        shared.claimed += claim;
        shared.changed.notify_all();
        lock.unlock();
        work.run(i);
        lock.lock();
        --shared.running;
        shared.claimed -= claim;
        shared.states[i] = InputState::Ended;
        shared.changed.notify_all();
    }
}

void BatchJobs::run(const BatchWork& work)
{
    Shared& shared = *m_shared;
    shared.states.assign(m_count, InputState::Waiting);
    std::vector<std::thread> threads;
    const size_t wanted = m_jobs < m_count ? m_jobs : m_count;
    for (size_t t = 0; t < wanted; ++t) {
        try {
            threads.emplace_back([&] { jobThread(work, shared); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (threads.empty()) {
        // No thread to be had: the inputs run here, one after the other.
        for (size_t i = 0; i < m_count && !m_stop.load(); ++i) {
            work.run(i);
            work.finished(i);
        }
        return;
    }
    for (size_t i = 0; i < m_count; ++i) {
        std::unique_lock lock(shared.mutex);
        // After a stop, an input that no thread took stays Waiting for good, so the last test lets
        // it through; one already taken is marked Skipped or Ended by its own thread.
        shared.changed.wait(lock, [&] {
            return shared.states[i] == InputState::Ended || shared.states[i] == InputState::Skipped
                || (m_stop.load() && i >= shared.nextToTake);
        });
        const bool ended = shared.states[i] == InputState::Ended;
        lock.unlock();
        if (ended)
            work.finished(i);
    }
    // The threads hold references to work and shared, so run may not return before they end.
    for (std::thread& thread : threads)
        thread.join();
}
