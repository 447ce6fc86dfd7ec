// The computing core's vocabulary, shared by every stage: the invariant check, the cancel test and
// the owners of the core's plain records.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Prints "<file>:<line>: Assertion failed: <text>" to standard error and aborts; kept in every
// build type.
[[noreturn]] inline void coreAssertFailed(const char* text, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, text);
    std::abort();
}

// CORE_ASSERT(cond, "text"): stops the process when a broken internal invariant is found; the text
// is the condition as a person reads it, e.g. "m_iMap".
#define CORE_ASSERT(cond, text) ((cond) ? (void)0 : coreAssertFailed(text, __FILE__, __LINE__))

// True when the cancel flag is set. Relaxed ordering: the flag only ends work early, so a stage may
// test it as often as every pixel.
inline bool isCancelled(const std::atomic<bool>& cancel)
{
    return cancel.load(std::memory_order_relaxed);
}

// The same for an optional flag: false when none is given.
inline bool isCancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && isCancelled(*cancel);
}

// Releases a block with the C library's free, for unique_ptr.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// Releases a record through its own destroy operation (the image maps carry one), for unique_ptr.
struct DestroyDeleter {
    template <typename Record> void operator()(Record* record) const { record->destroy(record); }
};

struct RgbMap;
struct IndexedMap;
struct TraceBitmap;

// Releases a tracer bitmap (freeBitmap), for unique_ptr.
struct BitmapDeleter {
    void operator()(TraceBitmap* bitmap) const;
};

using RgbMapOwner = std::unique_ptr<RgbMap, DestroyDeleter>;
using IndexedMapOwner = std::unique_ptr<IndexedMap, DestroyDeleter>;
using BitmapOwner = std::unique_ptr<TraceBitmap, BitmapDeleter>;
