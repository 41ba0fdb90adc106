/*
 * Finds the largest magnitude in a block of floats, alone or while copying the block, with the
 * widest vector build the processor can run. Both public calls go through a kernel pointer that
 * starts at a dispatcher. The dispatcher picks a build, stores its function in the pointer and
 * calls through the pointer again, so later calls reach the kernel directly.
 */
#include "plugin/core/YBlockScan.h"

#include "kernels/YKernelDispatch.h"

namespace YBlockScanDetail {

using YBlockScan::MagnitudeBits;

// Forced inlining compiles this loop anew under each wrapper's target attribute; as an ordinary
// call it would keep the baseline instructions. Samples 0.5 and -1.0 give 0x3f000000 and
// 0x3f800000, so the second wins. An empty block gives 0, as silence does.
[[gnu::always_inline]] inline int32_t LargestBody(const float* channel, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t bits = MagnitudeBits(channel[i]);
        largest = bits > largest ? bits : largest;
    }
    return largest;
}

// The __restrict pointers promise that the buffers do not overlap, so equal pointers must not get
// here.
[[gnu::always_inline]] inline int32_t CopyBody(const float* __restrict input, float* __restrict output,
                                               int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float x = input[i];
        output[i] = x;
        const int32_t bits = MagnitudeBits(x);
        largest = bits > largest ? bits : largest;
    }
    return largest;
}

int32_t LargestBaseline(const float* channel, int32_t n) noexcept {
    return LargestBody(channel, n);
}
[[gnu::target("avx2")]] int32_t LargestAvx2(const float* channel, int32_t n) noexcept {
    return LargestBody(channel, n);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx2")]] int32_t LargestAvx512(const float* channel,
                                                                        int32_t n) noexcept {
    return LargestBody(channel, n);
}

int32_t CopyBaseline(const float* input, float* output, int32_t n) noexcept {
    return CopyBody(input, output, n);
}
[[gnu::target("avx2")]] int32_t CopyAvx2(const float* input, float* output, int32_t n) noexcept {
    return CopyBody(input, output, n);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx2")]] int32_t CopyAvx512(const float* input, float* output,
                                                                     int32_t n) noexcept {
    return CopyBody(input, output, n);
}

// Falls back step by step: an AVX-512 level that CanRun refuses still tries AVX2 before the
// baseline.
YKernels::Build ChosenBuild() noexcept {
    using YKernels::Build;
    const Build build = YKernels::BuildForLevel(GetCPULevel());
    if (build == Build::Avx512 && YKernels::CanRun(Build::Avx512)) return Build::Avx512;
    if (build != Build::Baseline && YKernels::CanRun(Build::Avx2)) return Build::Avx2;
    return Build::Baseline;
}

// Declared ahead because the pointers start at these functions, whose bodies use the pointers in
// turn.
int32_t LargestDispatch(const float* channel, int32_t n) noexcept;
int32_t CopyDispatch(const float* input, float* output, int32_t n) noexcept;
YKernels::YKernelPointer<int32_t(const float*, int32_t)> Largest(&LargestDispatch);
YKernels::YKernelPointer<int32_t(const float*, float*, int32_t)> Copy(&CopyDispatch);

int32_t LargestDispatch(const float* channel, int32_t n) noexcept {
    using YKernels::Build;
    const Build build = ChosenBuild();
    // Set has to come before the call below, which would otherwise enter this dispatcher again.
    Largest.Set(build == Build::Avx512 ? &LargestAvx512
                : build == Build::Avx2 ? &LargestAvx2
                                       : &LargestBaseline);
    return Largest(channel, n);
}

int32_t CopyDispatch(const float* input, float* output, int32_t n) noexcept {
    using YKernels::Build;
    const Build build = ChosenBuild();
    Copy.Set(build == Build::Avx512 ? &CopyAvx512 : build == Build::Avx2 ? &CopyAvx2 : &CopyBaseline);
    return Copy(input, output, n);
}

} // namespace YBlockScanDetail

int32_t YBlockScan::LargestBits(const float* channel, int32_t n) noexcept {
    return YBlockScanDetail::Largest(channel, n);
}

int32_t YBlockScan::CopyLargestBits(const float* input, float* output, int32_t n) noexcept {
    // In place there is nothing to copy, and CopyBody's __restrict would not hold.
    if (input == output) return YBlockScanDetail::Largest(input, n);
    return YBlockScanDetail::Copy(input, output, n);
}
