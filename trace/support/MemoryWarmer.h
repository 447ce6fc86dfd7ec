// Warming memory: having the system hand out the pages of large memory before the code that first
// writes it, on a core that would otherwise wait.
//
// The first write to a page costs a fault in which the system finds, clears and accounts for it; a
// loop that streams through fresh memory pays that every 4 KiB, about as much as its own work. A
// warmer asks the system for the pages of a range a part at a time, so that the loop finds them
// there. Two kinds of memory are warmed:
// - fresh memory for the block cache (BlockCache.h), each part kept for the next takes as soon as its
//   pages are there: for the large temporaries a preview is about to take;
// - a buffer that another thread is about to write from its start (a decoder's target); the warmer
//   never writes a byte of it, so the two never disturb each other.
//
// A warmer belongs to one thread, which creates it, calls its functions and destroys it; only the
// warming started by warmAhead runs on a second thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "support/TwoThreads.h"

class MemoryWarmer {
public:
    // Fresh memory for the block cache: a range of at least `bytes` bytes, mapped now, warmed in parts
    // of 8 MiB. Where blocks are malloc's, for fewer bytes than the cache keeps, or when the range
    // cannot be mapped, nothing is warmed.
    static MemoryWarmer forBlockCache(size_t bytes);

    // The whole pages inside `buffer` (bytes long), warmed in parts of 2 MiB from its start. Where the
    // system cannot be asked for pages, nothing is warmed.
    static MemoryWarmer ahead(unsigned char* buffer, size_t bytes);

    ~MemoryWarmer() { finish(); }
    MemoryWarmer(const MemoryWarmer&) = delete;
    MemoryWarmer& operator=(const MemoryWarmer&) = delete;

    // Warms the whole range on the calling thread, and returns when it is warm, when the block cache
    // would keep more than its limit, or after the part under way once stop (may be null) is set.
    // Then finishes the warmer.
    void warmHere(const std::atomic<bool>* stop = nullptr);

    // Starts warming on a second thread up to `target` bytes from the range's start, a target that
    // want raises while the owner learns how much it will need. Without a second thread, nothing is
    // warmed.
    void warmAhead(size_t target);
    void want(size_t target) { m_target.store(target, std::memory_order_relaxed); }

    // Stops the warming after the part under way and waits for it; the parts of a fresh range never
    // warmed go back to the system. Called by the destructor.
    void finish();

private:
    enum class Kind { BlockCache, Buffer };
    MemoryWarmer(Kind kind, uintptr_t start, size_t length, size_t part);

    void warm(const std::atomic<bool>& stop);
    bool warmPart(uintptr_t at, size_t length);

    Kind m_kind;
    uintptr_t m_start;
    size_t m_length;
    size_t m_part;
    size_t m_warmed = 0;
    std::atomic<size_t> m_target{0};
    std::optional<SideJob> m_second;
};
