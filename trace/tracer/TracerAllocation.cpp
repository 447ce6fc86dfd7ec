/*
 * Allocates and resizes arrays after checking the byte count, with one shared counter that can
 * make a chosen allocation fail. The size check comes before the counter is touched, so an
 * overflowing request does not use up a count.
 */
#include "tracer/TracerAllocation.h"

#include <atomic>
#include <cerrno>

namespace {

// Negative: no failure is planned.
std::atomic<int64_t> g_allocationsBeforeFailure{-1};

bool plannedFailureIsDue()
{
    if (g_allocationsBeforeFailure.load(std::memory_order_relaxed) < 0) {
        return false;
    }
    // Starting from 2, calls see 2, 1 and 0, so the third fails; the counter is then negative and
    // later calls return above.
    return g_allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0;
}

bool byteCount(size_t count, size_t size, size_t& bytes)
{
    // Dividing tests for overflow without causing it.
    if (size != 0 && count > SIZE_MAX / size) {
        return false;
    }
    bytes = count * size;
    if (bytes == 0) {
        bytes = 1;
    }
    return true;
}

} // namespace

void* tracerAllocate(size_t count, size_t size)
{
    size_t bytes = 0;
    if (!byteCount(count, size, bytes) || plannedFailureIsDue()) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::malloc(bytes);
}

void* tracerReallocate(void* block, size_t count, size_t size)
{
    size_t bytes = 0;
    if (!byteCount(count, size, bytes) || plannedFailureIsDue()) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::realloc(block, bytes);
}

void setTracerAllocationFailure(int64_t allocationsBeforeFailure)
{
    g_allocationsBeforeFailure.store(allocationsBeforeFailure, std::memory_order_relaxed);
}
