// A cancel request that arrives while the tracer is held at a chosen point: the tracer's thread waits
// on a latch there until the test's thread has set the flag, so the tracer then reads it set however
// the threads are scheduled. No verdict rests on timing.
#pragma once

#include <atomic>
#include <latch>
#include <thread>

class HeldCancel {
public:
    // On the tracer's thread, at the point to hold: the first call waits until the flag is set.
    void hold()
    {
        if (m_entered.exchange(true))
            return;
        m_wasHeld = true;
        m_reached.count_down();
        m_released.wait();
    }

    // Runs work() on a thread of its own and sets the flag once that thread is held; returns what
    // work() returned. A work that is never held finishes unhindered and wasHeld() tells.
    template <typename Work> bool run(const Work& work)
    {
        bool result = true;
        std::thread worker([&] {
            result = work();
            if (!m_entered.exchange(true))
                m_reached.count_down();
        });
        m_reached.wait();
        m_cancel = true;
        m_released.count_down();
        worker.join();
        return result;
    }

    const std::atomic<bool>* flag() const { return &m_cancel; }
    bool wasHeld() const { return m_wasHeld; }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_entered{false};
    std::atomic<bool> m_wasHeld{false};
    std::latch m_reached{1};
    std::latch m_released{1};
};
