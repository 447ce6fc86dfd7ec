// libFuzzer target: traces random masks and checks the promises of the delivered paths.
//
// Input: byte 0 and 1 give the width, 2 and 3 the height (1 … 320 each); byte 4 chooses the form
// of the rest. Even: RGBA bytes of the pixels in buffer order, white after the data ends. Odd: two
// RGBA colours (8 bytes), then one bit per pixel choosing between them, the data repeated.
#include "TracedPathChecks.h"

#include "tracer/traceMaskToPaths.h"
#include "tracer/traceOutlines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxSide = 320;

std::vector<unsigned char> pixelsFrom(const uint8_t* data, size_t size, int width, int height)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> pixels(count * 4, 255);
    if (size == 0 || data[0] % 2 == 0) {
        if (size > 1) {
            std::memcpy(pixels.data(), data + 1, std::min(size - 1, pixels.size()));
        }
        return pixels;
    }
    unsigned char colours[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(colours, data + 1, std::min<size_t>(size - 1, 8));
    const uint8_t* bits = data + 9;
    const size_t bitBytes = size > 9 ? size - 9 : 0;
    for (size_t k = 0; k < count && bitBytes != 0; ++k) {
        size_t bit = k % (bitBytes * 8);
        int choice = (bits[bit / 8] >> (7 - bit % 8)) & 1;
        std::memcpy(pixels.data() + 4 * k, colours + 4 * choice, 4);
    }
    return pixels;
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "broken promise: %s\n", what.c_str());
    std::abort();
}

// Checks the orientation of every outline against its traced path: before truncation shapes have
// positive and holes negative area; truncation to whole numbers may collapse a thin outline to
// area 0, or leave it a sliver of the wrong sign, but never turns it round.
void checkOrientation(const std::vector<unsigned char>& pixels, int width, int height,
                      const std::vector<TracePath>& paths)
{
    OutlineResult* result = traceOutlines(pixels.data(), width, height, 0, 0, 0, 255, nullptr);
    if (result == nullptr) {
        fail("traceOutlines failed without cancellation");
    }
    size_t p = 0;
    for (; nextOutline(result) != -1; ++p) {
        if (p >= paths.size()) {
            fail("more outlines than paths");
        }
        const double sign = result->pCurrent->nSign == kOutlineShape ? 1.0 : -1.0;
        const double exact = outlineSegmentArea(result->pCurrent) * sign;
        const double truncated = tracedPathArea(paths[p]) * sign;
        if (!(exact > 0) || !truncatedAreaKeepsOrientation(exact, truncated, tracedPathPerimeter(paths[p]))) {
            fail("path " + std::to_string(p + 1) + " turns the wrong way: area " + std::to_string(exact * sign)
                 + ", truncated " + std::to_string(truncated * sign));
        }
    }
    if (p != paths.size()) {
        fail("fewer outlines than paths");
    }
    freeOutlineResult(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    const int width = 1 + (data[0] | data[1] << 8) % kMaxSide;
    const int height = 1 + (data[2] | data[3] << 8) % kMaxSide;
    std::vector<unsigned char> pixels = pixelsFrom(data + 4, size - 4, width, height);
    std::vector<TracePath> paths;
    if (!traceMaskToPaths(TraceImage{pixels.data(), width, height}, paths, nullptr)) {
        fail("traceMaskToPaths returned false without cancellation");
    }
    std::string broken = checkTracedPathStructure(paths, width, height);
    if (!broken.empty()) {
        fail(broken);
    }
    checkOrientation(pixels, width, height, paths);
    return 0;
}
