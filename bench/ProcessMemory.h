// The benchmarks' view of their own memory: lines of /proc/self/status and the reset of the peak.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads a "Vm...:  <n> kB" line of /proc/self/status (key with its colon, e.g. "VmHWM:"), in KiB;
// 0 when absent.
inline long procStatusKiB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long value = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) == 0) {
            value = std::strtol(line + keyLength, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Resets the peak resident size (VmHWM) to the present one, so that the next peak is the next step's.
inline void resetPeakResidentSet()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
