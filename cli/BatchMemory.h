// How much memory a batch may use, and how much one conversion takes.
#pragma once

#include <cstdint>
#include <string>

// The memory the system can give without swapping (MemAvailable of /proc/meminfo), in bytes; the
// largest value when it cannot be read. Any thread.
uint64_t availableMemoryBytes();

// About how many bytes converting the file takes at its peak in the given mode and detail, from the
// size its header claims: the decoded image and the engine's work. 0 when the size cannot be read
// before decoding (such a file is either small or not an image). Any thread.
uint64_t conversionMemoryClaim(const std::string& input, int32_t traceType, int32_t detail = 1);
