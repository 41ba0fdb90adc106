/*
 * Smooths a row of display values with Gaussian kernels of different widths. Configure turns the
 * narrowest and widest width into a set of kernels; ApplyBank runs each of them over the whole
 * input and blends two neighbouring results per point, at positions UpdatePositions takes from the
 * curve. A kernel that does more than copy first puts its input into a padded work buffer, so
 * input and output may be the same array. Prepare caches the taps' spectrum until the taps or the
 * transform size change.
 */
#include "dsp/YSmoothingBank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"
#include "parameters/envelope/YEnvelope.h"

// Computes one side of the bell and mirrors it, so the taps are exactly symmetric, which
// ConvolveFFT relies on. Width 2.5 gives halfLength 3 and unscaled side taps 0.527, 0.077 and
// 0.003. A non-finite width gives halfLength 0, which the smoothing methods treat as a plain copy.
void YGaussKernel::Set(double newWidth, double newShape) {
    if (std::fabs(width - newWidth) < 1e-10 && std::fabs(shape - newShape) < 1e-10) return;
    width = newWidth;
    shape = newShape;
    // Wider than the display is no different from the display's width.
    const double limited = std::isfinite(newWidth) ? std::min(newWidth, 4096.0) : 0.0;
    const int32_t l = int32_t(std::ceil(limited));
    halfLength = l;
    if (l < 1) return;
    if (taps.Count() != 2 * l + 1) taps.SetCountZeroed(2 * l + 1);
    // The cached spectrum belongs to the old taps; 0 makes Prepare transform the new ones.
    fftSize = 0;
    taps[l] = 1.0f;
    for (int32_t k = 1; k <= l; k++) {
        const double r = k * 2.0 / limited;
        taps[l - k] = float(std::exp(-double(float(r * r))));
    }
    // Pulls the side taps towards the centre's 1: with shape 0.5 a tap of 0.2 becomes 0.6.
    if (std::fabs(newShape) >= 1e-10)
        for (int32_t k = 1; k <= l; k++) taps[l - k] = float(taps[l - k] * (1.0 - newShape) + newShape);
    double s = 0;
    for (int32_t k = 1; k <= l; k++) s += taps[l - k];
    for (int32_t k = 1; k <= l; k++) taps[l + k] = taps[l - k];
    // Taken before scaling, so the final centre tap is 1 / tapSum; Apply uses this to undo the
    // normalisation.
    tapSum = 2.0 * s + 1.0;
    const float scale = float(1.0 / tapSum);
    for (int32_t i = 0; i < 2 * l + 1; i++) taps[i] *= scale;
}

int32_t YGaussKernel::Prepare(int32_t a, bool fft) {
    const int32_t n = halfLength;
    const int32_t span = a + 2 * n;
    // An FFT convolves circularly. With at least a + 2n points the wrapped part stays within the
    // first 2n results, which ConvolveFFT skips. A block of 1024 with n = 40 needs 1104 points and
    // takes 2048.
    const int32_t L = fft ? int32_t(std::bit_ceil(uint32_t(span))) : span;
    if (work.Count() < L) work.SetCountZeroed(L);
    if (fft && (fftSize != L || kernelSpectrum.Count() != L)) {
        transform.SetSize(L);
        transform.SetNormalizeInverse(true);
        kernelSpectrum.SetCountZeroed(L);
        std::memset(kernelSpectrum.Data(), 0, sizeof(float) * size_t(L));
        std::memcpy(kernelSpectrum.Data(), taps.Data(), sizeof(float) * size_t(2 * n + 1));
        transform.Forward(kernelSpectrum.Data(), kernelSpectrum.Data());
        fftSize = L;
    }
    return L;
}

void YGaussKernel::FillPeriodicBuffer(const float* x, float* r, int32_t a, int32_t L) const noexcept {
    // The last n values, the block, then its start up to L; the copies
    // repeat the block where n or L - a - n exceeds it.
    int32_t from = (a - halfLength % a) % a;
    // With a = 4 and halfLength 6, from is 2 and r begins x[2], x[3], x[0], x[1]. Only the first
    // copy can start inside the block.
    for (int32_t j = 0; j < L;) {
        const int32_t m = std::min(a - from, L - j);
        std::memcpy(r + j, x + from, sizeof(float) * size_t(m));
        j += m;
        from = 0;
    }
}

// r must hold a + 2n values and not overlap y, which is written while r is still being read.
void YGaussKernel::ConvolveDirect(float* y, const float* r, int32_t a) const noexcept {
    const int32_t n = halfLength;
    for (int32_t k = 0; k < a; ++k) y[k] = taps[0] * r[k];
    for (int32_t i = 1; i <= 2 * n; ++i) VecMultiplyAdd(y, r + i, a, taps[i]);
}

void YGaussKernel::ConvolveFFT(float* y, float* r, int32_t a, int32_t N) noexcept {
    const float* K = kernelSpectrum.Data();
    transform.Forward(r, r);
    MultiplyPacked(r, K, N);
    transform.Inverse(r, r);
    const float g = transform.outputScale;
    if (std::fabs(g - 1.0f) >= 1e-10f)
        for (int32_t i = 0; i < N; ++i) r[i] *= g;
    // The product yields sums of taps[i] r[m - i]; as the taps are symmetric, the result at m = k
    // + 2n equals the direct path's y[k].
    std::memmove(y, r + 2 * halfLength, sizeof(float) * size_t(a));
}

void YGaussKernel::Process(float* y, const float* x, int32_t a, bool fft) {
    if (a <= 0) return;
    if (halfLength <= 1) {
        if (y != x) std::memmove(y, x, sizeof(float) * size_t(a));
        return;
    }
    const bool viaFFT = fft && halfLength >= 31;
    const int32_t L = Prepare(a, viaFFT);
    FillPeriodicBuffer(x, work.Data(), a, L);
    if (viaFFT)
        ConvolveFFT(y, work.Data(), a, L);
    else
        ConvolveDirect(y, work.Data(), a);
}

namespace {

// L copies of x[0], x[0 .. n), then x[n - 1] up to L.
void FillEdgeExtended(const float* x, float* r, int32_t n, int32_t halfLength, int32_t L) noexcept {
    for (int32_t j = 0; j < halfLength; ++j) r[j] = x[0];
    std::memcpy(r + halfLength, x, sizeof(float) * size_t(n));
    for (int32_t j = halfLength + n; j < L; ++j) r[j] = x[n - 1];
}

} // namespace

void YGaussKernel::Apply(const float* x, float* y, int32_t n) {
    if (n <= 0) return;
    if (halfLength <= 1) {
        if (y != x) std::memmove(y, x, sizeof(float) * size_t(n));
        return;
    }
    const int32_t L = Prepare(n, false);
    FillEdgeExtended(x, work.Data(), n, halfLength, L);
    ConvolveDirect(y, work.Data(), n);
    // Brings the centre tap's weight back to 1: a single 1 among zeros keeps its height, while a
    // flat run comes out tapSum times as high.
    const float k = float(tapSum);
    for (int32_t i = 0; i < n; ++i) y[i] *= k;
}

void YGaussKernel::ApplyFast(const float* x, float* y, int32_t n, bool fft) {
    if (n <= 0) return;
    if (halfLength <= 1) {
        if (y != x) std::memmove(y, x, sizeof(float) * size_t(n));
        return;
    }
    const bool viaFFT = fft && halfLength >= 31;
    const int32_t L = Prepare(n, viaFFT);
    FillEdgeExtended(x, work.Data(), n, halfLength, L);
    if (viaFFT)
        ConvolveFFT(y, work.Data(), n, L);
    else
        ConvolveDirect(y, work.Data(), n);
}

void YSmoothingBank::SetPositionCurve(const YEnvelope* curve) noexcept {
    positionCurve = curve;
    positionsValid = false;
}

void YSmoothingBank::UpdatePositions(int32_t n) {
    if (positionsValid && kernelPosition.Count() == n && positionsVersion == layoutVersion) return;
    kernelPosition.SetCountZeroed(n);
    const int32_t k = GetKernelCount();
    if (positionCurve) {
        // Spreads the points over 0 to 1 inclusive; the special case avoids dividing by zero for a
        // single point.
        const double step = n < 3 ? 1.0 : 1.0 / double(n - 1);
        for (int32_t j = 0; j < n; ++j) {
            double e = positionCurve->GetValueAt(double(j) * step);
            if (!std::isfinite(e)) e = 0;
            e = std::clamp(e, 0.0, 1.0);
            // With five kernels, e = 0.5 gives 0.25 * 4 = 1, exactly kernel 1.
            kernelPosition[j] = float(e * e * double(k - 1));
        }
    }
    positionsValid = true;
    positionsVersion = layoutVersion;
}

void YSmoothingBank::ApplyBank(const float* x, float* y, int32_t n, bool maximized) {
    if (n <= 0) return;
    const int32_t k = GetKernelCount();
    auto one = [&](YGaussKernel& kernel, const float* from, float* to) {
        if (maximized)
            kernel.Apply(from, to, n);
        else
            kernel.ApplyFast(from, to, n, true);
    };
    if (k == 0) {
        if (y != x) std::memmove(y, x, sizeof(float) * size_t(n));
        return;
    }
    if (k == 1) {
        one(*kernels[0], x, y);
        return;
    }
    YScopedLock hold(lock);
    UpdatePositions(n);
    // Grows once to the largest n seen; the display's 1024 points keep it.
    if (outputs.Count() < int64_t(k) * n) outputs.SetCountZeroed(int32_t(int64_t(k) * n));
    for (int32_t i = 0; i < k; ++i) one(*kernels[size_t(i)], x, outputs.Data() + int64_t(i) * n);
    const float* out = outputs.Data();
    for (int32_t j = 0; j < n; ++j) {
        const float p = kernelPosition[j];
        // p = 1.25 blends three quarters of row 1 with one quarter of row 2. The last kernel has
        // no neighbour above it, so its row is taken as it is.
        const int32_t w = int32_t(p);
        float v;
        if (w < 0)
            v = out[j];
        else if (w < k - 1) {
            const float a = out[int64_t(w) * n + j], b = out[int64_t(w + 1) * n + j];
            v = a + (p - float(w)) * (b - a);
        } else
            v = out[int64_t(k - 1) * n + j];
        y[j] = v;
    }
}

void YSmoothingBank::Configure(double a, double b) {
    if (!std::isfinite(a)) a = 1.0;
    if (!std::isfinite(b)) b = 1.0;
    const double lo = std::max(a, 1.0);
    const double hi = std::max(b, lo);
    if (std::fabs(hi - maxWidth) < 1e-10 && std::fabs(minWidth - lo) < 1e-10) return;
    minWidth = lo;
    maxWidth = hi;
    // One step per started octave: widths 2 to 10 span 2.32 octaves, so g is 3 and the four
    // kernels get widths 2, 2.89, 5.56 and 10.
    const int32_t g = int32_t(std::ceil(std::log(hi / lo) * (1.0 / std::log(2.0))));
    if (g > 0) {
        Resize(g + 1, true);
        for (int32_t i = 0; i <= g; i++)
            kernels[size_t(i)]->Set(lo + double(i) * i * (hi - lo) / (double(g) * g), 0.0);
    } else if (lo > 1.0) {
        Resize(1, true);
        kernels[0]->Set(lo, 0.0);
    } else {
        // A kernel of width 1 would only copy, which ApplyBank does by itself for an empty bank.
        Resize(0, true);
    }
    layoutVersion++;
}

void YSmoothingBank::Resize(int32_t n, bool deleteSurplus) {
    n = std::max(n, 0);
    const int32_t count = GetKernelCount();
    if (n > count) {
        for (int32_t i = count; i < n; i++) kernels.push_back(std::make_unique<YGaussKernel>(1.0));
    } else if (n < count && deleteSurplus) {
        Truncate(n, false);
    }
}

void YSmoothingBank::Truncate(int32_t n, bool detachOnly) {
    const int32_t count = GetKernelCount();
    if (n > count) return;
    const int32_t c = std::max(n, 0);
    // release() gives up ownership without deleting, so the detached kernels need another owner;
    // without detachOnly, resize destroys the surplus.
    if (detachOnly)
        for (int32_t i = c; i < count; i++) (void)kernels[size_t(i)].release();
    kernels.resize(size_t(c));
    kernels.shrink_to_fit();
}
