#include "support/BlockCache.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QM_BLOCK_CACHE_MALLOC_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_BLOCK_CACHE_MALLOC_ONLY 1
#endif
#endif

namespace {

#ifdef QM_BLOCK_CACHE_MALLOC_ONLY
constexpr bool kKeepsPages = false;
#else
constexpr bool kKeepsPages = true;
#endif

// Kept ranges beyond this go back to the system at once.
constexpr size_t kMostKept = size_t{1} << 30;

struct Cache {
    std::mutex mutex;
    std::map<uintptr_t, size_t> kept;  // start → length of the free ranges, never touching each other
    std::map<uintptr_t, size_t> taken; // start → length of the blocks handed out
    size_t keptBytes = 0;
};

Cache& cache()
{
    static Cache* const instance = new Cache; // outlives every thread that may still give a block back
    return *instance;
}

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void unmap(uintptr_t start, size_t length)
{
    munmap(reinterpret_cast<void*>(start), length);
}

// Adds a free range, joined with the kept ranges that end where it starts or start where it ends.
void keep(Cache& c, uintptr_t start, size_t length)
{
    auto next = c.kept.lower_bound(start);
    if (next != c.kept.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == start) {
            start = previous->first;
            length += previous->second;
            c.kept.erase(previous);
        }
    }
    if (next != c.kept.end() && start + length == next->first) {
        length += next->second;
        c.kept.erase(next);
    }
    c.kept.emplace(start, length);
}

} // namespace

void* blockCacheMapFresh(size_t length, bool reserve)
{
    void* fresh = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | (reserve ? 0 : MAP_NORESERVE), -1, 0);
    if (fresh == MAP_FAILED)
        return nullptr;
    // A first write to a small page costs a trip into the system for each 4 KiB; large pages cost one
    // for each 2 MiB. Where the system has none to give, small ones come as before.
    madvise(fresh, length, MADV_HUGEPAGE);
    return fresh;
}

void* blockCacheTake(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kBlockCacheMinimum || !kKeepsPages)
        return std::malloc(bytes);
    const size_t page = pageSize();
    if (bytes > SIZE_MAX - page)
        return nullptr;
    const size_t length = (bytes + page - 1) / page * page;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // The smallest kept range that holds the block; its front part is taken, the rest stays kept.
    auto best = c.kept.end();
    for (auto it = c.kept.begin(); it != c.kept.end(); ++it)
        if (it->second >= length && (best == c.kept.end() || it->second < best->second))
            best = it;
    uintptr_t start = 0;
    if (best != c.kept.end()) {
        start = best->first;
        const size_t rest = best->second - length;
        c.kept.erase(best);
        if (rest > 0)
            c.kept.emplace(start + length, rest);
        c.keptBytes -= length;
    } else {
        void* fresh = blockCacheMapFresh(length, true);
        if (!fresh)
            return nullptr;
        start = reinterpret_cast<uintptr_t>(fresh);
    }
    c.taken.emplace(start, length);
    return reinterpret_cast<void*>(start);
}

void blockCacheGive(void* block)
{
    if (!block)
        return;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto it = c.taken.find(reinterpret_cast<uintptr_t>(block));
    if (it == c.taken.end()) {
        std::free(block);
        return;
    }
    const uintptr_t start = it->first;
    const size_t length = it->second;
    c.taken.erase(it);
    if (c.keptBytes + length > kMostKept) {
        unmap(start, length);
        return;
    }
    keep(c, start, length);
    c.keptBytes += length;
}

bool blockCacheKeep(void* range, size_t bytes)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.keptBytes + bytes > kMostKept)
        return false;
    keep(c, reinterpret_cast<uintptr_t>(range), bytes);
    c.keptBytes += bytes;
    return true;
}

void blockCacheRelease()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (const auto& [start, length] : c.kept)
        unmap(start, length);
    c.kept.clear();
    c.keptBytes = 0;
}

bool blockCacheKeepsPages()
{
    return kKeepsPages;
}

size_t blockCacheKeptBytes()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.keptBytes;
}
