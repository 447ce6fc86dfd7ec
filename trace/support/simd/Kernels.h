// The loops that run on every pixel of a picture, each with a plain version and, on x86-64, one
// written with the processor's vector instructions. Both versions of a kernel give the same bytes;
// kernels() hands out the fastest the processor and the build allow.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace cv {
class Mat;
}

// Largest colour distance at which a pixel still counts as the key colour of a mask.
constexpr int kMaxKeyDistance = 128;

// What a smoothing kernel did: every row went to the sink; it stopped (cancel flag or sink); or it
// could not have its memory, and nothing was handed out.
enum class SmoothingOutcome { kDone, kStopped, kNoMemory };

// The kernels. Each may run on any thread and on several at once; none allocates, except the
// smoothing.
struct Kernels {
    // Each grey byte v of [grey, grey + count) into the opaque pixel (255 − v, 255 − v, 255 − v, 255).
    void (*invertGreyIntoRgba)(const unsigned char* grey, int32_t count, unsigned char* rgba);

    // A smoothed RGB row into the picture: each colour byte limited to the source pixel's alpha,
    // then that alpha. With onWhite (may be null): the picture's colour bytes plus 255 − alpha, modulo
    // 256, three bytes a pixel. Writes exactly count pixels to each; reads count pixels from each input.
    void (*restoreAlphaRow)(const unsigned char* rgb, const unsigned char* source, int32_t count,
                            unsigned char* picture, unsigned char* onWhite);

    // The bitmap row of palette entry `index` from a row of index bytes, the first pixel in the top bit
    // of words[0]: set where the index is `index` (with scanStack: at most `index`). Only the bits
    // inside the width are written.
    void (*layerRowBitsOfBytes)(const unsigned char* indices, int32_t width, uint64_t* words, int32_t index,
                                bool scanStack);

    // The bitmap row of an RGBA row's key-colour mask, laid out as layerRowBitsOfBytes lays it: set where a
    // pixel is within kMaxKeyDistance (the four channels' differences added) of key (red, green, blue,
    // alpha) and not fully transparent.
    void (*keyMaskRow)(const unsigned char* pixels, int32_t width, uint64_t* words, const int key[4]);

    // The bilateral smoothing of an 8-bit three- or four-channel picture's first three channels, row
    // by row into sink, every byte as cv::bilateralFilter with BORDER_DEFAULT gives it; the rows of the
    // upper and lower halves on two threads, the cancel flag (may be null) tested after every row.
    // Null where only the library's filter itself reproduces the library's bytes.
    SmoothingOutcome (*bilateralSmoothRows)(const cv::Mat& src, int d, double sigmaColor, double sigmaSpace,
                                            const std::atomic<bool>* cancel,
                                            const std::function<bool(int y, const unsigned char* row)>& sink);
};

// The kernels for this processor and build: each the vector version where there is one that runs
// here, else the plain one. Any thread.
const Kernels& kernels();

// Every kernel in its plain version, for the tests to compare with.
const Kernels& plainKernels();
