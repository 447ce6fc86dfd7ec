#include "BatchMemory.h"

#include "CGContextAPI.h"
#include "TraceImageEngine.h"

#include <QString>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();
// A conversion maps about twice the bytes its claim counts: the decoder's intermediate pictures and
// each thread's stack and allocation arena reserve address space they never fill (1.6 to 2.1 times,
// measured on grey pictures of 36 and 169 megapixels in Edge mode under prlimit --as).
constexpr uint64_t kAddressSpacePerClaimedByte = 2;
// The threads a conversion starts beside its job thread: the engine's worker, the second half of a
// split loop and the second tracer of layers (five threads in all measured for one edge-mode job).
constexpr uint64_t kConversionThreads = 3;
// Heap arenas under an address-space cap: each further one reserves 64 MiB when a thread first
// allocates (172 to 202 MiB measured for each job beside the first, on small pictures in edge and
// centreline modes under prlimit --as, with the C library's default), and one serves four jobs as fast.
constexpr int kCappedHeapArenas = 1;

// The address space a thread's stack and its guard take, as threads are started by default.
uint64_t threadStackBytes()
{
    pthread_attr_t attributes;
    size_t stack = 0;
    size_t guard = 0;
    if (pthread_getattr_default_np(&attributes) != 0)
        return uint64_t(8) << 20;
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    return stack + guard;
}

// The value in kB of the first line of the file that starts with `field` ("MemAvailable:"), in bytes.
std::optional<uint64_t> kibibyteField(const std::string& path, const std::string& field)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(field, 0) != 0)
            continue;
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str() + field.size(), " %llu kB", &kib) != 1)
            return std::nullopt;
        return static_cast<uint64_t>(kib) * 1024;
    }
    return std::nullopt;
}

// A cgroup limit file's value: a number of bytes, or nothing for "max" and for a file that cannot be read.
std::optional<uint64_t> limitFile(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return bytes;
}

// The least limit named `file` in the cgroup folder base + path and in each folder above it up to
// base; a path that climbs out of base ("/..", as a process outside a cgroup namespace sees it) is
// not followed.
uint64_t leastLimitAlong(const std::string& base, std::string path, const std::string& file)
{
    if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos)
        return kUnlimited;
    uint64_t least = kUnlimited;
    for (;;) {
        if (const std::optional<uint64_t> limit = limitFile(base + path + (path.back() == '/' ? "" : "/") + file))
            least = std::min(least, *limit);
        if (path == "/")
            return least;
        const size_t slash = path.find_last_of('/');
        path.erase(slash == 0 ? 1 : slash);
    }
}

// True when the comma-separated controller list names the memory controller.
bool namesMemory(const std::string& controllers)
{
    std::istringstream list(controllers);
    std::string controller;
    while (std::getline(list, controller, ','))
        if (controller == "memory")
            return true;
    return false;
}

// The least memory limit of the process's cgroups as ROOT/proc/self/cgroup lists them
// ("ID:CONTROLLERS:PATH" per hierarchy; the v2 one is "0::PATH").
uint64_t cgroupLimit(const std::string& root)
{
    std::ifstream membership(root + "/proc/self/cgroup");
    uint64_t least = kUnlimited;
    std::string line;
    while (std::getline(membership, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            least = std::min(least, leastLimitAlong(root + "/sys/fs/cgroup", path, "memory.max"));
        else if (namesMemory(controllers))
            least = std::min(least, leastLimitAlong(root + "/sys/fs/cgroup/memory", path, "memory.limit_in_bytes"));
    }
    return least;
}

} // namespace

uint64_t memoryLimitUnder(const std::string& root)
{
    const uint64_t available = kibibyteField(root + "/proc/meminfo", "MemAvailable:").value_or(kUnlimited);
    return std::min(available, cgroupLimit(root));
}

uint64_t addressSpaceLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnlimited;
    const uint64_t mapped = kibibyteField("/proc/self/status", "VmSize:").value_or(0);
    const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
    return cap > mapped ? cap - mapped : 0;
}

void shareHeapArenasUnderAddressCap()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, kCappedHeapArenas);
}

uint64_t availableMemoryBytes(size_t jobThreads)
{
    const uint64_t left = addressSpaceLeft();
    const uint64_t reserved = jobThreads * threadStackBytes();
    const uint64_t usable = left == kUnlimited ? left : left > reserved ? left - reserved : 0;
    return std::min(memoryLimitUnder("/"), usable / kAddressSpacePerClaimedByte);
}

uint64_t conversionMemoryClaim(const std::string& input, int32_t traceType, int32_t detail)
{
    // The decoder's own reading of the header: it refuses what it would refuse to decode (a compressed
    // SVG is not inflated here to find its size).
    const uint64_t threads = kConversionThreads * threadStackBytes() / kAddressSpacePerClaimedByte;
    const QSize size = announcedPixelSize(QString::fromLocal8Bit(input.c_str()));
    if (!size.isValid() || !traceImageSizeIsValid(size.width(), size.height()))
        return threads;
    const uint64_t pixels = static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
    // The engine's source buffer, four bytes a pixel, beside the engine's own work.
    return threads + pixels * 4 + traceImagePeakBytes(traceType, size.width(), size.height(), detail);
}
