// Prints the memory a batch of this process may use (availableMemoryBytes) on one line, so that a
// test can read it under limits set on a child: `memory_probe`.
#include "BatchMemory.h"

#include <cinttypes>
#include <cstdio>

int main()
{
    std::printf("%" PRIu64 "\n", availableMemoryBytes());
    return 0;
}
