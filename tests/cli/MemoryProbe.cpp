// Prints the memory a batch of this process may use (availableMemoryBytes) on one line, so that a
// test can read it under limits set on a child: `memory_probe [JOB_THREADS]` (0 when not given).
#include "BatchMemory.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const size_t jobThreads = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    std::printf("%" PRIu64 "\n", availableMemoryBytes(jobThreads));
    return 0;
}
