// Large blocks of memory whose pages stay with the process from one use to the next.
//
// A block of memory the system hands out fresh costs about as much to touch the first time as the
// work done in it afterwards: every page is found, cleared and accounted for on its first write. The
// Colour preview of a large photo goes through a chain of large temporaries (filtered pictures,
// colour maps, the octree's node blocks, the index map), each freed before the next is made; kept
// here, the pages of one are reused by the next. Blocks of 1 MiB and more are taken from kept
// ranges, cut to size, or else mapped fresh; a given-back block joins the kept ranges next to it.
// Smaller blocks are the C library's. Kept ranges go back to the system in blockCacheRelease, which
// each worker calls when its run ends, and beyond 1 GiB kept. Any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

// Blocks from this size up are kept; smaller ones are malloc's.
constexpr size_t kBlockCacheMinimum = size_t{1} << 20;

// A block of at least bytes bytes with undefined contents, aligned for any type; null when memory
// runs out or bytes is 0.
void* blockCacheTake(size_t bytes);

// Gives back a block from blockCacheTake (null is ignored); its pages are kept for the next take.
void blockCacheGive(void* block);

// Returns every kept range to the system. Blocks still taken are not affected.
void blockCacheRelease();

// Maps a range of at least bytes bytes and has the system hand out its pages, a few megabytes at a
// time, each part kept for the next takes as soon as its pages are there: for a spare core, while
// another thread works toward the large temporaries that will take them. Stops where the kept bytes
// would pass their limit, or after the part under way when stop (may be null) is set; does nothing
// where blocks are malloc's. The parts never warmed go back to the system.
void blockCacheWarm(size_t bytes, const std::atomic<bool>* stop = nullptr);

// Memory warmed on a second thread while the calling thread works out how much will be needed: the
// caller raises the target as it learns more (want), and the second thread maps one range and has its
// pages handed out part by part up to the target, each part kept for the next takes at once. finish
// (or the destructor) stops the second thread; the range's parts never warmed go back to the system.
// Without a second thread, or where blocks are malloc's, nothing is warmed. Any thread.
class BlockCacheWarmer {
public:
    explicit BlockCacheWarmer(size_t mostBytes);
    ~BlockCacheWarmer() { finish(); }
    BlockCacheWarmer(const BlockCacheWarmer&) = delete;
    BlockCacheWarmer& operator=(const BlockCacheWarmer&) = delete;

    void want(size_t bytes) { m_wanted.store(bytes, std::memory_order_relaxed); }
    void finish();

private:
    void warm();

    std::atomic<size_t> m_wanted{0};
    std::atomic<bool> m_stop{false};
    uintptr_t m_start = 0;
    size_t m_length = 0;
    size_t m_warmed = 0;
    std::thread m_thread;
};

// Bytes kept for reuse, not counting blocks still taken.
size_t blockCacheKeptBytes();

// False in builds with the address sanitizer: there every block is malloc's, so that the sanitizer
// watches its bounds and its lifetime.
bool blockCacheKeepsPages();

// The standard library's allocator interface over the cache, for large vectors of temporaries.
template <typename T>
struct BlockCacheAllocator {
    using value_type = T;
    BlockCacheAllocator() = default;
    template <typename U>
    BlockCacheAllocator(const BlockCacheAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count);
    void deallocate(T* block, size_t) noexcept { blockCacheGive(block); }
    template <typename U>
    bool operator==(const BlockCacheAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Frees through blockCacheGive, for unique_ptr.
struct BlockCacheDeleter {
    void operator()(void* block) const { blockCacheGive(block); }
};

#include <new>

template <typename T>
T* BlockCacheAllocator<T>::allocate(size_t count)
{
    if (count > static_cast<size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    void* block = blockCacheTake(count * sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}
