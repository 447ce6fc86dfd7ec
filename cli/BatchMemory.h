// How much memory a batch may use, and how much one conversion takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The memory this process may take without swapping or being refused, in the bytes that
// conversionMemoryClaim counts: the least of the system's available memory, the memory limit of its
// cgroup (memoryLimitUnder("/")) and half of what its address-space limit leaves (addressSpaceLeft(),
// since a conversion maps about twice what it fills) once jobThreads batch threads have reserved
// their stacks; the largest value when none can be read. Any thread.
uint64_t availableMemoryBytes(size_t jobThreads);

// Under an address-space limit, makes every thread allocate from one heap arena, so that no thread
// reserves an arena of its own that the limit then lacks for a stack. Main thread, before a batch
// starts its threads.
void shareHeapArenasUnderAddressCap();

// The least of MemAvailable in ROOT/proc/meminfo and the memory limits of the cgroup that
// ROOT/proc/self/cgroup names and of each cgroup above it: memory.max under ROOT/sys/fs/cgroup
// (cgroup v2) and memory.limit_in_bytes under ROOT/sys/fs/cgroup/memory (cgroup v1), each where the
// system has it. A file that is missing or unreadable, and a limit of "max", limit nothing; the
// largest value when nothing limits. root is "/" for the system's own files. Any thread.
uint64_t memoryLimitUnder(const std::string& root);

// The address space left to this process under its RLIMIT_AS soft limit: the limit less the
// address space it has mapped now (VmSize of /proc/self/status); the largest value without a
// limit, 0 when the limit is used up. Any thread.
uint64_t addressSpaceLeft();

// About how many bytes converting the file takes at its peak in the given mode and detail, from the
// size its header claims: the decoded image and the engine's work, beside the stacks of the
// conversion's threads (counted alone when the size cannot be read before decoding:
// such a file is either small or not an image). Any thread.
uint64_t conversionMemoryClaim(const std::string& input, int32_t traceType, int32_t detail = 1);
