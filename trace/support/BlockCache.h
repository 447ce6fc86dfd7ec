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

#include <cstddef>
#include <cstdint>

// Blocks from this size up are kept; smaller ones are malloc's.
constexpr size_t kBlockCacheMinimum = size_t{1} << 20;

// A block of at least bytes bytes with undefined contents, aligned for any type; null when memory
// runs out or bytes is 0.
void* blockCacheTake(size_t bytes);

// Maps `length` bytes (whole pages) of fresh address space for the cache's blocks, with the system
// asked to back it with large pages where it can; reserved against running out of memory unless
// `reserve` is false. Null when no address space is left.
void* blockCacheMapFresh(size_t length, bool reserve);

// Gives back a block from blockCacheTake (null is ignored); its pages are kept for the next take.
void blockCacheGive(void* block);

// Returns every kept range to the system. Blocks still taken are not affected.
void blockCacheRelease();

// Keeps a range of fresh pages that the caller mapped itself (its start and length whole pages) for
// the next takes, joined with the kept ranges next to it; false, leaving the range the caller's, when
// keeping it would pass the limit. For memory warmed ahead of the takes (MemoryWarmer.h).
bool blockCacheKeep(void* range, size_t bytes);

// Bytes kept for reuse, not counting blocks still taken.
size_t blockCacheKeptBytes();

// False in builds with the address sanitizer: there every block is malloc's, so that the sanitizer
// watches its bounds and its lifetime.
bool blockCacheKeepsPages();

// The standard library's allocator interface over the cache, for large vectors of temporaries.
template <typename T> struct BlockCacheAllocator {
    using value_type = T;
    BlockCacheAllocator() = default;
    template <typename U> BlockCacheAllocator(const BlockCacheAllocator<U>&) noexcept {}
    T* allocate(size_t count);
    void deallocate(T* block, size_t) noexcept { blockCacheGive(block); }
    template <typename U> bool operator==(const BlockCacheAllocator<U>&) const noexcept { return true; }
};

// Frees through blockCacheGive, for unique_ptr.
struct BlockCacheDeleter {
    void operator()(void* block) const { blockCacheGive(block); }
};

#include <new>

template <typename T> T* BlockCacheAllocator<T>::allocate(size_t count)
{
    if (count > static_cast<size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    void* block = blockCacheTake(count * sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}
