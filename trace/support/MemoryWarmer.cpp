#include "support/MemoryWarmer.h"

#include "support/BlockCache.h"

#include <chrono>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kBlockCachePart = size_t{8} << 20;
// Small enough that a stop is never long in coming once the buffer's writer is done.
constexpr size_t kBufferPart = size_t{2} << 20;

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Asks the system to hand out the pages of [at, at + length) as for a write, without writing a byte;
// asking for a page that is there already changes nothing. False when the system cannot be asked.
bool populatePages(uintptr_t at, size_t length)
{
    return madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) == 0;
}

} // namespace

MemoryWarmer::MemoryWarmer(Kind kind, uintptr_t start, size_t length, size_t part)
    : m_kind(kind),
      m_start(start),
      m_length(length),
      m_part(part)
{
}

MemoryWarmer MemoryWarmer::forBlockCache(size_t bytes)
{
    if (!blockCacheKeepsPages() || bytes < kBlockCacheMinimum || bytes > SIZE_MAX - kBlockCachePart)
        return MemoryWarmer(Kind::BlockCache, 0, 0, kBlockCachePart);
    const size_t length = (bytes + kBlockCachePart - 1) / kBlockCachePart * kBlockCachePart;
    // Address space only: pages come with warming, part by part.
    void* mapped = blockCacheMapFresh(length, false);
    if (!mapped)
        return MemoryWarmer(Kind::BlockCache, 0, 0, kBlockCachePart);
    return MemoryWarmer(Kind::BlockCache, reinterpret_cast<uintptr_t>(mapped), length, kBlockCachePart);
}

MemoryWarmer MemoryWarmer::ahead(unsigned char* buffer, size_t bytes)
{
    const size_t page = pageSize();
    const uintptr_t first = (reinterpret_cast<uintptr_t>(buffer) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) / page * page;
    return MemoryWarmer(Kind::Buffer, first, end > first ? end - first : 0, kBufferPart);
}

bool MemoryWarmer::warmPart(uintptr_t at, size_t length)
{
    if (m_kind == Kind::Buffer)
        return populatePages(at, length);
    if (!populatePages(at, length)) {
        // The range is the warmer's alone, so writing one byte of each page hands it out instead.
        auto* part = reinterpret_cast<unsigned char*>(at);
        for (size_t page = 0; page < length; page += pageSize())
            part[page] = 0;
    }
    return blockCacheKeep(reinterpret_cast<void*>(at), length);
}

void MemoryWarmer::warm(const std::atomic<bool>& stop)
{
    while (m_warmed < m_length && !stop.load(std::memory_order_relaxed)) {
        if (m_warmed >= m_target.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        const size_t length = m_length - m_warmed < m_part ? m_length - m_warmed : m_part;
        if (!warmPart(m_start + m_warmed, length))
            return;
        m_warmed += length;
    }
}

void MemoryWarmer::warmHere(const std::atomic<bool>* stop)
{
    static const std::atomic<bool> never{false};
    want(m_length);
    warm(stop ? *stop : never);
    finish();
}

void MemoryWarmer::warmAhead(size_t target)
{
    want(target);
    if (m_warmed >= m_length || m_second)
        return;
    m_second.emplace();
    m_second->start([this](const std::atomic<bool>& stop) { warm(stop); });
}

void MemoryWarmer::finish()
{
    m_second.reset();
    if (m_kind == Kind::BlockCache && m_warmed < m_length)
        munmap(reinterpret_cast<void*>(m_start + m_warmed), m_length - m_warmed);
    m_length = m_warmed;
}
