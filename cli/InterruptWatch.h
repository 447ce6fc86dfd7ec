// Ctrl+C and termination requests turned into a stop of the conversions under way, so that the
// process ends only after every job has removed its unfinished files.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <pthread.h>

class InterruptWatch {
public:
    // Blocks SIGINT and SIGTERM on the calling thread, and so on every thread it starts afterwards,
    // and waits for them on a thread of its own. Create it on the main thread before any other thread
    // is started; if no thread can be had, the signals keep their usual effect.
    InterruptWatch();
    // Ends the watching thread and unblocks the signals; a signal that came is not raised again here
    // (see endAsInterrupted).
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Set once SIGINT or SIGTERM has come; a second one ends the process at once. Any thread.
    const std::atomic<bool>& stop() const { return m_stop; }

    // wake runs on the watching thread when a signal comes (at once, if one has come already); it
    // wakes the waits that test stop(). An empty function removes it. Any thread.
    void setWake(std::function<void()> wake);

    // After the work has stopped and cleaned up: ends the process as the signal that came would have
    // ended it, so that the caller's shell sees an interrupted program. Does nothing without a signal.
    void endAsInterrupted();

private:
    static void* watch(void* self);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ending{false};
    std::atomic<int> m_signal{0};
    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    pthread_t m_thread{};
    bool m_watching = false;
};
