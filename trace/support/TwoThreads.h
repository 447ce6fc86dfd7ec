// Running a job in two halves, one on a second thread, for the loops over whole pictures and lists,
// and a job on a second thread beside the caller's own work. Any thread may call these; the work runs
// on the calling thread and one more.
#pragma once

#include <new>
#include <system_error>
#include <thread>

// Runs half(1) on a second thread and half(0) on the calling thread, and returns when both are
// done. When no thread can be started, runs both halves on the calling thread, one after the other.
// half must not throw. Any thread.
template <typename Half> void runInTwoHalves(const Half& half)
{
    std::thread second;
    try {
        second = std::thread([&half] { half(1); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    half(0);
    if (second.joinable()) {
        second.join();
    } else {
        half(1);
    }
}

// Runs part(first, end) over [0, count / 2) and [count / 2, count), the second half on a second thread
// when one can be had, and returns true when both parts returned true (false is a cancel request).
// part must not throw. Any thread.
template <typename Index, typename Part> bool splitInTwoHalves(Index count, const Part& part)
{
    const Index middle = count / 2;
    bool completed[2] = {false, false};
    runInTwoHalves([&](int32_t half) { completed[half] = half == 0 ? part(Index{0}, middle) : part(middle, count); });
    return completed[0] && completed[1];
}

#include <atomic>

// A job on a second thread for as long as the object lives: start(job) runs job(stop) there, which
// should return soon after stop is set; the destructor sets it and waits for the job. Where no thread
// can be had, the job does not run. job must not throw. The thread that creates the object starts and
// destroys it.
class SideJob {
public:
    SideJob() = default;
    ~SideJob()
    {
        m_stop.store(true, std::memory_order_relaxed);
        if (m_thread.joinable())
            m_thread.join();
    }
    SideJob(const SideJob&) = delete;
    SideJob& operator=(const SideJob&) = delete;

    template <typename Job> void start(Job job)
    {
        try {
            m_thread = std::thread([this, job] { job(m_stop); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
