// A long stage's look at a cancel flag, taken every so many rows or items of its work, so that a
// stop takes effect within a fraction of a second however large the picture. Any thread; the threads
// of one stage may share one poll.
#pragma once

#include "Core.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

class CancelPoll {
public:
    // A poll that is never cancelled.
    CancelPoll() = default;
    // Reads `cancel` (may be null). `firstLook` (may be empty) is called once, on the thread that
    // looks first, before that look reads the flag; a look on another thread meanwhile waits for it.
    explicit CancelPoll(const std::atomic<bool>* cancel, std::function<void()> firstLook = {})
        : m_cancel(cancel),
          m_firstLook(std::move(firstLook))
    {
    }
    CancelPoll(const CancelPoll&) = delete;
    CancelPoll& operator=(const CancelPoll&) = delete;

    // Whether the flag is set; once it has been seen set, true from then on even if it is cleared.
    bool cancelled() const
    {
        if (m_firstLook)
            std::call_once(m_once, m_firstLook);
        if (isCancelled(m_cancel))
            m_seen.store(true, std::memory_order_relaxed);
        return m_seen.load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool>* m_cancel = nullptr;
    std::function<void()> m_firstLook;
    mutable std::once_flag m_once;
    mutable std::atomic<bool> m_seen{false};
};
