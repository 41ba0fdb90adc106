#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFloatArray.h"

// A symmetric Gaussian kernel over display points, normalised to sum 1: the
// value at distance width is e^-4 of the centre before normalisation, and a
// shape towards 1 lifts the tails to a box.
// Threads: built on the thread that applies settings, under the owner's lock.
class YGaussKernel {
public:
    explicit YGaussKernel(double width = 1.0) { Set(width, 0.0); }

    void Set(double width, double shape);

    int32_t halfLength = 0;
    double width = 0;
    double shape = 0;
    YFloatArray taps;
    // Prepared size of the kernel's application; a new Set clears it.
    int32_t fftSize = 0;
    double tapSum = 0;
};

// The analyzer's spectral smoothing: kernels from the narrowest to the widest,
// widths growing quadratically, one more than the octaves between them.
// Threads: as YGaussKernel.
class YSmoothingBank {
public:
    void Configure(double minWidth, double maxWidth);
    void Resize(int32_t count, bool deleteSurplus);
    void Truncate(int32_t count, bool detachOnly);

    int32_t GetKernelCount() const noexcept { return int32_t(kernels.size()); }
    YGaussKernel& GetKernel(int32_t index) noexcept { return *kernels[size_t(index)]; }
    // Advances with every Configure that changed the widths: the per-point
    // positions built from the smoothness curve are stale.
    uint32_t GetLayoutVersion() const noexcept { return layoutVersion; }

    double maxWidth = 0;
    double minWidth = 0;

private:
    std::vector<std::unique_ptr<YGaussKernel>> kernels;
    uint32_t layoutVersion = 0;
};
