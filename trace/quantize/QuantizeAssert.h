// Invariant checks of the image maps and the quantizer that stay active in every build type.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the process with the failed condition as the message when cond is false.
#define QUANTIZE_ASSERT(cond)                                          \
    do {                                                               \
        if (!(cond)) {                                                 \
            std::fprintf(stderr, "Assertion failed: %s\n", #cond);     \
            std::abort();                                              \
        }                                                              \
    } while (0)
