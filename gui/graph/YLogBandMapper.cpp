/*
 * Turns evenly spaced spectrum bins into log-spaced bands in two stages. Setup works out the
 * position and bin range of each band, and Map applies these tables to one spectrum after another.
 */
#include "gui/graph/YLogBandMapper.h"

#include <algorithm>
#include <cmath>

void YLogBandMapper::Setup(int32_t n, int32_t bandCount, double sampleRate, double lowest, double highest) {
    if (n == size && bandCount == BandCount() && sampleRate == rate && lowest == low && highest == high)
        return;
    size = n;
    rate = sampleRate;
    low = lowest;
    high = highest;
    const int32_t count = std::max(bandCount, 0);
    positions.assign(size_t(count), 0.0);
    firstBin.assign(size_t(count), 0);
    // An empty range marks a band to be interpolated. After unusable parameters these defaults
    // stay, and Map then reads each band from bin 0.
    lastBin.assign(size_t(count), -1);
    const int32_t bins = n / 2;
    if (count == 0 || bins <= 0 || !(sampleRate > 0) || !(lowest > 0) || !(highest >= lowest)) return;
    // Equal steps in the logarithm: four bands from 20 to 20000 fall on 20, 200, 2000 and 20000.
    const double ratio = count > 1 ? std::log(highest / lowest) / double(count - 1) : 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double f = std::min(lowest * std::exp(ratio * i), sampleRate / 2 - 1);
        positions[size_t(i)] = std::max(f, 0.0) * n / sampleRate;
    }
    // A band reaches half way to each neighbour.
    for (int32_t i = 0; i < count; ++i) {
        const double p = positions[size_t(i)];
        const double from = i > 0 ? (positions[size_t(i - 1)] + p) / 2 : p;
        const double to = i + 1 < count ? (positions[size_t(i + 1)] + p) / 2 : p;
        // A span below one bin might hold no whole bin to average. A span from 10.2 to 13.7
        // averages bins 11 to 13.
        if (to - from < 1.0) continue;
        firstBin[size_t(i)] = std::clamp(int32_t(std::ceil(from)), 0, bins - 1);
        lastBin[size_t(i)] = std::clamp(int32_t(std::floor(to)), firstBin[size_t(i)], bins - 1);
    }
}

void YLogBandMapper::Map(const float* magnitudes, float* bands) const noexcept {
    const int32_t bins = size / 2;
    const int32_t count = BandCount();
    if (bins <= 0) {
        std::fill(bands, bands + count, 0.0f);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t first = firstBin[size_t(i)], last = lastBin[size_t(i)];
        if (first <= last) {
            double sum = 0;
            for (int32_t k = first; k <= last; ++k) sum += magnitudes[k];
            bands[i] = float(sum / (last - first + 1));
            continue;
        }
        const double p = std::clamp(positions[size_t(i)], 0.0, double(bins - 1));
        const int32_t k = std::min(int32_t(p), bins - 1);
        const double f = p - k;
        const double a = magnitudes[k], b = magnitudes[std::min(k + 1, bins - 1)];
        // The floor keeps the logarithm of a silent bin finite. Half way between magnitudes 1 and
        // 4 the result is 2, not 2.5.
        const double la = std::log(std::max(a, 1e-30)), lb = std::log(std::max(b, 1e-30));
        bands[i] = float(std::exp(la + (lb - la) * f));
    }
}
