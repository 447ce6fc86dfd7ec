// Block allocator for fixed-size records such as octree nodes.
//
// Blocks grow geometrically (block k holds 2^(k / 2 + 6) elements: 64, 64, 128, 128, 256, ...), so
// the number of allocations grows only with the logarithm of the number of elements. Freed elements
// are reused last in, first out; they return to the system only when the whole pool is destroyed.
// A pool is used by one thread at a time.
//
// The free chain is the given-back elements, last first, followed by the elements of the newest block
// not yet taken, in address order. Those are handed out from a cursor instead of being linked when
// the block arrives, so an element's memory is first written when it is taken: the pages of a block's
// unused end are never touched, and the elements come in the order a linked chain would give.
#pragma once

#include "support/BlockCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T> struct pool {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= sizeof(void*),
                  "a free element keeps the next free one in its first bytes");

    int32_t elementSize = static_cast<int32_t>(sizeof(T));
    int32_t nblock = 0;
    void* blocks[64] = {};
    // Head of the chain of given-back elements; a given-back element's first field holds the next one.
    void* freeList = nullptr;
    // The newest block's elements not yet taken: [untaken, untakenEnd).
    unsigned char* untaken = nullptr;
    unsigned char* untakenEnd = nullptr;

    pool() = default;
    pool(const pool&) = delete;
    pool& operator=(const pool&) = delete;
    // Releases every block at once.
    ~pool() { releaseAll(); }

    // Returns every block to the system; the pool is then empty and may be used again. No element
    // taken from it may be used afterwards.
    void releaseAll()
    {
        for (int32_t k = 0; k < nblock; ++k) {
            blockCacheGive(blocks[k]);
            blocks[k] = nullptr;
        }
        nblock = 0;
        freeList = nullptr;
        untaken = nullptr;
        untakenEnd = nullptr;
    }
};

// Number of elements of block number k.
constexpr size_t poolBlockLength(int32_t k)
{
    return size_t{1} << (k / 2 + 6);
}

// Obtains the next block and puts its elements at the head of the free chain, in address order; the
// chain is empty when a block is added. Throws std::bad_alloc when the block cannot be obtained.
template <typename T> void addblock(pool<T>& p)
{
    if (p.nblock >= 64) {
        throw std::bad_alloc();
    }
    const size_t count = poolBlockLength(p.nblock);
    const size_t size = static_cast<size_t>(p.elementSize);
    if (count > SIZE_MAX / size) {
        throw std::bad_alloc();
    }
    auto* block = static_cast<unsigned char*>(blockCacheTake(count * size));
    if (!block) {
        throw std::bad_alloc();
    }
    p.untaken = block;
    p.untakenEnd = block + count * size;
    p.blocks[p.nblock++] = block;
}

// Takes an element with undefined contents from the free chain, adding a block when it is empty.
// Throws std::bad_alloc when a needed block cannot be obtained.
template <typename T> T* poolTake(pool<T>& p)
{
    if (p.freeList) {
        void* element = p.freeList;
        std::memcpy(&p.freeList, element, sizeof p.freeList);
        return static_cast<T*>(element);
    }
    if (p.untaken == p.untakenEnd) {
        addblock(p);
    }
    void* element = p.untaken;
    p.untaken += p.elementSize;
    return static_cast<T*>(element);
}

// Gives an element back; it becomes the head of the free chain.
template <typename T> void poolGiveBack(pool<T>& p, T* element)
{
    std::memcpy(static_cast<void*>(element), &p.freeList, sizeof p.freeList);
    p.freeList = element;
}
