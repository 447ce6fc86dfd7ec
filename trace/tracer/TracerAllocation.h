// Allocation helpers of the outline tracer: plain C arrays whose size is checked before allocating.
#pragma once

#include "Core.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Allocates count elements of size bytes each, uninitialised. Returns null (errno ENOMEM) when the
// byte count overflows or the allocation fails; a zero count allocates one byte so that null always
// means failure. Any thread.
void* tracerAllocate(size_t count, size_t size);

// Resizes a block from tracerAllocate to count elements of size bytes. Returns null and leaves the
// old block untouched on failure. Any thread.
void* tracerReallocate(void* block, size_t count, size_t size);

// Releases a block from tracerAllocate or tracerReallocate; null is accepted. Any thread.
inline void tracerFree(void* block)
{
    std::free(block);
}

// Owner of an array from tracerNewArray.
template <typename T> using TracerArray = std::unique_ptr<T[], FreeDeleter>;

// Typed forms of the two allocators.
template <typename T> T* tracerNewArray(size_t count)
{
    return static_cast<T*>(tracerAllocate(count, sizeof(T)));
}

template <typename T> T* tracerResizeArray(T* block, size_t count)
{
    return static_cast<T*>(tracerReallocate(block, count, sizeof(T)));
}

// Makes the tracer's allocation number allocationsBeforeFailure + 1 (counted from this call, over
// all threads) fail once, so that tests can reach every failure exit; a negative value switches
// the failure off. Any thread.
void setTracerAllocationFailure(int64_t allocationsBeforeFailure);
