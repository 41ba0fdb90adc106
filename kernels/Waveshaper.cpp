/*
 * Two process-wide pointers each start at a selector that, when called, chooses a build's getter,
 * stores it in its own pointer and answers the call through it, so later calls through that
 * pointer go straight to the build.
 */
#include "kernels/Waveshaper.h"

// The getter pointer: its first call picks the build of this processor.

WaveshaperBlockFunction SelectWaveshaperGetter(bool antialiased, bool withThreshold, bool withFold,
                                               int32_t shapeType) {
    // The three getters share one type, so a swapped order would still compile.
    auto getter = YKernels::ChooseBuild<WaveshaperGetterSignature*>(&YKernels::Sse2::GetWaveshaperKernel,
                                                                    &YKernels::Avx2::GetWaveshaperKernel,
                                                                    &YKernels::Avx512::GetWaveshaperKernel);
    GetWaveshaperKernel.Set(getter);
    // For example (false, true, false, 7) maps to family 1 and entry 1 * 5 + 1 + 2 = 8,
    // WaveshapeType1Threshold.
    return getter(antialiased, withThreshold, withFold, shapeType);
}

YKernels::YKernelPointer<WaveshaperGetterSignature> GetWaveshaperKernel(&SelectWaveshaperGetter);

WaveshaperRampFunction SelectWaveshaperRampGetter(bool antialiased, bool withThreshold, bool withFold,
                                                  int32_t shapeType) {
    auto getter = YKernels::ChooseBuild<WaveshaperRampGetterSignature*>(
        &YKernels::Sse2::GetWaveshaperRampKernel, &YKernels::Avx2::GetWaveshaperRampKernel,
        &YKernels::Avx512::GetWaveshaperRampKernel);
    // Stored whatever the flags are: a type outside 0 to 8 answers null, yet the choice of build
    // stands.
    GetWaveshaperRampKernel.Set(getter);
    return getter(antialiased, withThreshold, withFold, shapeType);
}

YKernels::YKernelPointer<WaveshaperRampGetterSignature> GetWaveshaperRampKernel(&SelectWaveshaperRampGetter);
