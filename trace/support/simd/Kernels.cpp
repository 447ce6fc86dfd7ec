// The one place where a kernel's version is chosen: by the build (QM_SIMD, x86-64) and, for the
// instructions not every x86-64 processor has, by the processor the program runs on.
#include "support/simd/KernelVersions.h"

#if QM_SIMD_X86
#include <opencv2/core/utility.hpp>
#endif

namespace {

const Kernels kPlain = {
    .invertGreyIntoRgba = invertGreyIntoRgbaPlain,
    .restoreAlphaRow = restoreAlphaRowPlain,
    .layerRowBitsOfBytes = layerRowBitsOfBytesPlain,
    .keyMaskRow = keyMaskRowPlain,
    .bilateralSmoothRows = nullptr, // the library's filter itself
};

Kernels chooseKernels()
{
    Kernels chosen = kPlain;
#if QM_SIMD_X86
    chosen.invertGreyIntoRgba = invertGreyIntoRgbaSse2;
    chosen.layerRowBitsOfBytes = layerRowBitsOfBytesSse2;
    chosen.keyMaskRow = keyMaskRowSse2;
    if (__builtin_cpu_supports("avx2"))
        chosen.restoreAlphaRow = restoreAlphaRowAvx2;
    // The smoothing's vector code gives the library's bytes only where the library takes its own
    // AVX2 and FMA path, which it decides for itself.
    if (cv::checkHardwareSupport(CV_CPU_AVX2) && cv::checkHardwareSupport(CV_CPU_FMA3))
        chosen.bilateralSmoothRows = bilateralSmoothRowsAvx2;
#endif
    return chosen;
}

} // namespace

const Kernels& kernels()
{
    static const Kernels chosen = chooseKernels();
    return chosen;
}

const Kernels& plainKernels()
{
    return kPlain;
}
