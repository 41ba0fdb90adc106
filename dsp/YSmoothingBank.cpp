#include "dsp/YSmoothingBank.h"

#include <algorithm>
#include <cmath>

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
    fftSize = 0;
    taps[l] = 1.0f;
    for (int32_t k = 1; k <= l; k++) {
        const double r = k * 2.0 / limited;
        taps[l - k] = float(std::exp(-double(float(r * r))));
    }
    if (std::fabs(newShape) >= 1e-10)
        for (int32_t k = 1; k <= l; k++) taps[l - k] = float(taps[l - k] * (1.0 - newShape) + newShape);
    double s = 0;
    for (int32_t k = 1; k <= l; k++) s += taps[l - k];
    for (int32_t k = 1; k <= l; k++) taps[l + k] = taps[l - k];
    tapSum = 2.0 * s + 1.0;
    const float scale = float(1.0 / tapSum);
    for (int32_t i = 0; i < 2 * l + 1; i++) taps[i] *= scale;
}

void YSmoothingBank::Configure(double a, double b) {
    if (!std::isfinite(a)) a = 1.0;
    if (!std::isfinite(b)) b = 1.0;
    const double lo = std::max(a, 1.0);
    const double hi = std::max(b, lo);
    if (std::fabs(hi - maxWidth) < 1e-10 && std::fabs(minWidth - lo) < 1e-10) return;
    minWidth = lo;
    maxWidth = hi;
    const int32_t g = int32_t(std::ceil(std::log(hi / lo) * (1.0 / std::log(2.0))));
    if (g > 0) {
        Resize(g + 1, true);
        for (int32_t i = 0; i <= g; i++)
            kernels[size_t(i)]->Set(lo + double(i) * i * (hi - lo) / (double(g) * g), 0.0);
    } else if (lo > 1.0) {
        Resize(1, true);
        kernels[0]->Set(lo, 0.0);
    } else {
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
    if (detachOnly)
        for (int32_t i = c; i < count; i++) (void)kernels[size_t(i)].release();
    kernels.resize(size_t(c));
    kernels.shrink_to_fit();
}
