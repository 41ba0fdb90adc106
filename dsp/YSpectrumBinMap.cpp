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
    const double step = n > 1 ? (logMax - logMin) / (n - 1) : 0.0;
    for (int32_t i = 0; i < n; i++) frequencies[i] = float(std::pow(10.0, logMin + i * step));
}

void YSpectrumBinMap::Setup(int32_t n, int32_t pointCount, double newRate, double fmin, double fmax) {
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
    for (int32_t i = 0; i < pointCount; i++)
        positions[i] = float(std::min(double(grid.frequencies[i]), 0.5 * rate - 1.0) * 2.0 * h / rate);
    spectrum.SetCountZeroed(h);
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
