#include "BatchMemory.h"

#include "CGContextAPI.h"
#include "TraceImageEngine.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <limits>

uint64_t availableMemoryBytes()
{
    uint64_t bytes = std::numeric_limits<uint64_t>::max();
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (meminfo == nullptr)
        return bytes;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(meminfo);
    return bytes;
}

uint64_t conversionMemoryClaim(const std::string& input, int32_t traceType, int32_t detail)
{
    // The decoder's own reading of the header: it refuses what it would refuse to decode (a compressed
    // SVG is not inflated here to find its size).
    const QSize size = announcedPixelSize(QString::fromLocal8Bit(input.c_str()));
    if (!size.isValid() || !traceImageSizeIsValid(size.width(), size.height()))
        return 0;
    const uint64_t pixels = static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
    // The engine's source buffer, four bytes a pixel, beside the engine's own work.
    return pixels * 4 + traceImagePeakBytes(traceType, size.width(), size.height(), detail);
}
