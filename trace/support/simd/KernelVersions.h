// Both versions of every kernel, for the choice in Kernels.cpp; see Kernels.h for what each does.
// The vector versions exist only in x86-64 builds with QM_SIMD on (QM_SIMD_X86 set).
#pragma once

#include "support/simd/Kernels.h"

void invertGreyIntoRgbaPlain(const unsigned char* grey, int32_t count, unsigned char* rgba);
void restoreAlphaRowPlain(const unsigned char* rgb, const unsigned char* source, int32_t count, unsigned char* picture,
                          unsigned char* onWhite);
void layerRowBitsOfBytesPlain(const unsigned char* indices, int32_t width, uint64_t* words, int32_t index,
                              bool scanStack);
void keyMaskRowPlain(const unsigned char* pixels, int32_t width, uint64_t* words, const int key[4]);

// Writes `bits` (the first pixel in the top bit) into the `count` leading bits of `word`, leaving the
// bits past the width as they are for the tracer to clear.
inline void writeLeadingBits(uint64_t& word, uint64_t bits, int32_t count)
{
    const uint64_t written = count == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> count);
    word = (word & ~written) | bits;
}

// The layer bits of indices[first … count), the index at position i in bit 63 − i: set where the index
// is `index` (with Stack Scan: at most `index`).
inline uint64_t layerBitsFrom(const unsigned char* indices, int32_t first, int32_t count, int32_t index, bool scanStack)
{
    uint64_t bits = 0;
    for (int32_t i = first; i < count; ++i) {
        const int32_t value = indices[i];
        const bool inside = scanStack ? value <= index : value == index;
        bits |= static_cast<uint64_t>(inside) << (63 - i);
    }
    return bits;
}

#if QM_SIMD_X86
// SSE2, which every x86-64 processor has.
void invertGreyIntoRgbaSse2(const unsigned char* grey, int32_t count, unsigned char* rgba);
void layerRowBitsOfBytesSse2(const unsigned char* indices, int32_t width, uint64_t* words, int32_t index,
                             bool scanStack);
void keyMaskRowSse2(const unsigned char* pixels, int32_t width, uint64_t* words, const int key[4]);

// AVX2 (the smoothing AVX2 and FMA): only where the processor has them.
void restoreAlphaRowAvx2(const unsigned char* rgb, const unsigned char* source, int32_t count, unsigned char* picture,
                         unsigned char* onWhite);
SmoothingOutcome bilateralSmoothRowsAvx2(const cv::Mat& src, int d, double sigmaColor, double sigmaSpace,
                                         const std::atomic<bool>* cancel,
                                         const std::function<bool(int y, const unsigned char* row)>& sink);
#endif
