#include "QuantizeFixtures.h"
#include "quantize/rgbMapQuantize.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct MisuseCase {
    const char* name;
    bool withMap;
    int32_t ncolor;
    const char* message;
};

const MisuseCase kMisuseCases[] = {
    {"no_map", false, 8, "Assertion failed: rgbmap"},
    {"no_colour", true, 0, "Assertion failed: ncolor > 0"},
    {"negative_colours", true, -3, "Assertion failed: ncolor > 0"},
    {"more_than_the_palette_holds", true, 257, "Assertion failed: ncolor <= 256"},
};

class QuantizeMisuseDeathTest : public testing::TestWithParam<MisuseCase> {};

TEST_P(QuantizeMisuseDeathTest, StopsWithTheFailedCondition)
{
    const MisuseCase& c = GetParam();
    RgbMapPtr rgb = rgbMapFromDrawing({"ab"}, {{'a', packRgb(1, 2, 3)}, {'b', packRgb(4, 5, 6)}});
    const RgbMap* input = c.withMap ? rgb.get() : nullptr;
    EXPECT_DEATH(rgbMapQuantize(input, c.ncolor, nullptr), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantizeMisuseDeathTest, testing::ValuesIn(kMisuseCases),
                         [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long addressSpaceKiB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    long value = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            value = std::strtol(line + 7, nullptr, 10);
        }
    }
    if (f) {
        std::fclose(f);
    }
    return value;
}

// Caps the address space 96 MiB above its current size, quantizes, and exits with 0 when the result
// is none.
void quantizeWithCappedMemory(const RgbMap* rgb)
{
    const rlim_t limit = static_cast<rlim_t>(addressSpaceKiB() + 96 * 1024) * 1024;
    const rlimit cap = {limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    IndexedMap* map = rgbMapQuantize(rgb, 8, nullptr);
    std::_Exit(map == nullptr ? 0 : 1);
}

// In a child process whose address space is capped a little above its current size, a photo-sized
// map of distinct colours needs far more tree nodes than fit: the quantizer returns none instead of
// throwing or crashing.
TEST(QuantizeOutOfMemoryDeathTest, RunningOutOfMemoryGivesNone)
{
    if (kSanitized) {
        GTEST_SKIP() << "sanitizers reserve address space of their own";
    }
    std::mt19937 rng(5);
    RgbMapPtr rgb(rgbMapCreate(2000, 2000));
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    for (int32_t y = 0; y < 2000; ++y) {
        for (int32_t x = 0; x < 2000; ++x) {
            rgb->setPacked(rgb.get(), x, y, colour(rng));
        }
    }
    EXPECT_EXIT(quantizeWithCappedMemory(rgb.get()), testing::ExitedWithCode(0), "");
}

} // namespace
