/*
 * Maps FFT bins onto logarithmically spaced display points. Setup lays out the grid and works out
 * each point's fractional bin, the split between interpolated and grouped points, and how much
 * work space Apply needs. Apply changes nothing in the map, so callers with their own work arrays
 * can share it once Setup is done.
 */
#include "dsp/YSpectrumBinMap.h"

#include <algorithm>
#include <cmath>

void YFrequencyGrid::Setup(int32_t n, double fmin, double fmax) {
    if (n == count && std::fabs(fmin - minFrequency) < 1e-10 && std::fabs(fmax - maxFrequency) < 1e-10)
        return;
    count = n;
    minFrequency = fmin;
    maxFrequency = fmax;
    logMin = std::log10(fmin);
    logMax = std::log10(fmax);
    pointsPerDecade = n / (logMax - logMin);
    frequencies.SetCountZeroed(std::max(n, 0));
    // There are n - 1 steps between n points, so the last one lands on fmax. From 20 to 20000 Hz
    // with 1024 points, each is about 0.68 % above the one before.
    const double step = n > 1 ? (logMax - logMin) / (n - 1) : 0.0;
    for (int32_t i = 0; i < n; i++) frequencies[i] = float(std::pow(10.0, logMin + i * step));
}

void YSpectrumBinMap::Setup(int32_t n, int32_t pointCount, double newRate, double fmin, double fmax) {
    // Read before grid.Setup overwrites them, to tell whether the positions still fit the grid.
    const int32_t oldCount = grid.count;
    const double oldMin = grid.minFrequency, oldMax = grid.maxFrequency;
    grid.Setup(pointCount, fmin, fmax);
    const bool gridSame =
        oldCount == grid.count && oldMin == grid.minFrequency && oldMax == grid.maxFrequency;
    if (gridSame && n == fftSize && std::fabs(newRate - rate) < 1e-10) return;
    fftSize = n;
    rate = newRate;
    const int32_t h = n / 2;
    positions.SetCountZeroed(pointCount);
    // Frequencies are held 1 Hz below half the rate, which keeps the position under h. At n = 4096
    // and 48000 Hz, 1000 Hz falls on bin 85.33.
    for (int32_t i = 0; i < pointCount; i++)
        positions[i] = float(std::min(double(grid.frequencies[i]), 0.5 * rate - 1.0) * 2.0 * h / rate);
    spectrum.SetCountZeroed(h);
    // Spacing in bins grows with frequency, so one split is enough. With 0.68 % steps it comes
    // near bin 149.
    splitIndex = pointCount;
    for (int32_t i = 1; i < pointCount; i++)
        if (positions[i] - positions[i - 1] > 1.0f) {
            splitIndex = i;
            break;
        }
    if (pointCount < 1)
        interpolationBins = 2;
    else
        interpolationBins = int32_t(positions[std::min(splitIndex, pointCount - 1)]) + 2;
}

void YSpectrumBinMap::Apply(const float* magnitudes, float* output, bool peak, bool linear,
                            float* work) const noexcept {
    const int32_t n = grid.count;
    if (n <= 0) return;
    const int32_t h = fftSize / 2;
    const int32_t bins = interpolationBins;
    // The last positions may reach one bin past the magnitudes; that bin
    // holds no energy.
    for (int32_t i = 0; i < bins; i++) work[i] = i < h ? magnitudes[i] : 0.0f;
    if (!linear)
        for (int32_t i = 0; i < bins; i++) work[i] = std::log(work[i] + 1e-15f);
    const int32_t split = std::min(splitIndex, n);
    for (int32_t v = 0; v < split; v++) {
        const float p = positions[v];
        const int32_t d0 = std::clamp(int32_t(p), 0, std::max(bins - 2, 0));
        const float d = p - float(d0);
        const float e = work[d0], f = work[d0 + 1];
        float g = f - e;
        if (d0 >= 1 && d0 < bins - 2) {
            // Cubic through four bins, meeting e at d = 0 and f at d = 1. For 0, 4, 3, 0 and d =
            // 0.5 it gives 3.94, where a straight line gives 3.5.
            const float before = work[d0 - 1], after = work[d0 + 2];
            if ((e > before && e > f) || (e < f && f > after))
                g = 0.5f * (f - before) +
                    d * (before + 2 * f + 0.5f * (-5 * e - after + d * (3 * (e - f) - before + after)));
        }
        output[v] = e + d * g;
    }
    if (!linear)
        for (int32_t v = 0; v < split; v++) output[v] = std::exp(output[v]);
    int32_t k = std::max(split, 1);
    for (; k < n; k++) {
        // A point takes the bins from its predecessor's position up to, but not including, its
        // own.
        const int32_t lo = int32_t(positions[k - 1]), hi = std::min(int32_t(positions[k]), h);
        // Positions held at the top no longer move, so the remaining ranges are empty too and are
        // zeroed below.
        if (hi <= lo) break;
        float value = magnitudes[lo];
        if (peak) {
            for (int32_t i = lo + 1; i < hi; i++) value = std::max(value, magnitudes[i]);
        } else {
            double sum = 0;
            for (int32_t i = lo; i < hi; i++) sum += magnitudes[i];
            value = float(sum / (hi - lo));
        }
        output[k] = value;
    }
    for (; k < n; k++) output[k] = 0.0f;
}
