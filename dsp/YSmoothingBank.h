#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "runtime/YLock.h"

class YEnvelope;

// A symmetric Gaussian kernel over display points, normalised to sum 1: the
// value at distance width is e^-4 of the centre before normalisation, and a
// shape towards 1 lifts the tails to a box.
// Threads: built on the thread that applies settings, under the owner's lock.
class YGaussKernel {
public:
    explicit YGaussKernel(double width = 1.0) { Set(width, 0.0); }
    YGaussKernel(const YGaussKernel&) = delete;
    YGaussKernel& operator=(const YGaussKernel&) = delete;

    void Set(double width, double shape);

    // Smooths a block of a values as one period of a periodic signal: the
    // circular convolution with the taps, centred on the middle tap; y may
    // be x. With fft asked, half-lengths from 31 on convolve through the
    // FFT. A half-length of 1 or less copies. Allocates when the block needs
    // more room than before, or a new transform size (not the audio thread).
    void Process(float* y, const float* x, int32_t a, bool fft);
    // Smooths n values with the ends extended (the first and last value
    // repeat beyond them), so a constant stays constant; y may be x. Apply
    // convolves directly and multiplies by tapSum, so a lone peak keeps its
    // height; ApplyFast keeps the unit sum and, with fft allowed, convolves
    // half-lengths from 31 on through the FFT. Allocation as Process.
    void Apply(const float* x, float* y, int32_t n);
    void ApplyFast(const float* x, float* y, int32_t n, bool fft);
    // Readies the work buffer (and on the FFT path the transform and the
    // taps' spectrum) for a block of a; returns the buffer length L:
    // a + 2 halfLength, on the FFT path the next power of two from there.
    int32_t Prepare(int32_t a, bool fft);
    // r[j] = x[(j - halfLength) mod a] for j in 0 .. L - 1.
    void FillPeriodicBuffer(const float* x, float* r, int32_t a, int32_t L) const noexcept;
    // y[k] = sum of taps[i] r[k + i], tap by tap over the whole block.
    void ConvolveDirect(float* y, const float* r, int32_t a) const noexcept;
    // The same through the transform of size N; overwrites r.
    void ConvolveFFT(float* y, float* r, int32_t a, int32_t N) noexcept;

    int32_t halfLength = 0;
    double width = 0;
    double shape = 0;
    YFloatArray taps;
    // Prepared size of the kernel's application; a new Set clears it.
    int32_t fftSize = 0;
    double tapSum = 0;
    // The extended block of Process.
    YFloatArray work;
    // The transform of the FFT path (inverse divided by its size) and the
    // unscaled spectrum of the taps at 0 .. 2 halfLength, zero-padded to fftSize.
    YFFT transform;
    YFloatArray kernelSpectrum;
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

    // Smooths n display points from x into y (may be x), each point with
    // the kernel the position curve gives it: curve value e puts the point
    // at fractional kernel e^2 (count - 1), blending the two neighbours.
    // ApplyMaximized traces the peaks (YGaussKernel::Apply), Apply keeps
    // the energy (ApplyFast). Without a curve every point takes kernel 0.
    // Threads: any one thread at a time per kernel; the lock serialises
    // applications that share the positions.
    void Apply(const float* x, float* y, int32_t n) { ApplyBank(x, y, n, false); }
    void ApplyMaximized(const float* x, float* y, int32_t n) { ApplyBank(x, y, n, true); }
    // The curve over the display axis (0 .. 1) that spreads the kernels;
    // not owned. Call InvalidatePositions after editing it.
    void SetPositionCurve(const YEnvelope* curve) noexcept;
    void InvalidatePositions() noexcept { positionsValid = false; }

    double maxWidth = 0;
    double minWidth = 0;

private:
    void ApplyBank(const float* x, float* y, int32_t n, bool maximized);
    void UpdatePositions(int32_t n);

    std::vector<std::unique_ptr<YGaussKernel>> kernels;
    uint32_t layoutVersion = 0;
    const YEnvelope* positionCurve = nullptr;
    YFloatArray kernelPosition;
    YFloatArray outputs;
    bool positionsValid = false;
    uint32_t positionsVersion = 0;
    YCriticalSection lock;
};
