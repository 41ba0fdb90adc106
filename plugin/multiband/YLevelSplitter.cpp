/*
 * Weights a signal by its level, one band at a time: Design turns the edge levels into two
 * thresholds per edge, BandWeight adds the losses in dB at those thresholds, and ApplyBandWeights
 * turns the sum into a gain for each sample.
 */
#include "plugin/multiband/YLevelSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void YLevelSplitter::Reserve(int32_t bands) {
    upper.reserve(std::size_t(std::max(bands, int32_t(1))));
    lower.reserve(std::size_t(std::max(bands, int32_t(1))));
}

void YLevelSplitter::Design(int32_t n, const double* levels, double k) {
    bandCount = std::max(n, int32_t(0));
    slope = std::fabs(k);
    upper.assign(std::size_t(bandCount), 0.0);
    lower.assign(std::size_t(bandCount), 0.0);
    for (int32_t j = 0; j < bandCount - 1; ++j) {
        // With slope 2 and an edge at -20 dB the thresholds are -17 and -23. At a level of -20 the
        // band above gets 2 * (-20 + 17) = -6 dB and the band below 2 * (-23 + 20) = -6 dB.
        upper[std::size_t(j)] = levels[j] + 6.0 / slope;
        lower[std::size_t(j)] = levels[j] - 6.0 / slope;
    }
}

double YLevelSplitter::BandWeight(int32_t band, double level) const noexcept {
    double weight = 0.0;
    for (int32_t e = 0; e < band; ++e) weight += std::min(slope * (level - upper[std::size_t(e)]), 0.0);
    for (int32_t e = band; e <= bandCount - 2; ++e)
        weight += std::min(slope * (lower[std::size_t(e)] - level), 0.0);
    return weight;
}

void YLevelSplitter::ApplyBandWeights(int32_t band, const float* source, float* destination, int32_t count,
                                      const float* levels) const noexcept {
    if (count <= 0) return;
    if (bandCount <= 1 || band < 0 || band >= bandCount) {
        if (destination != source) std::memmove(destination, source, sizeof(float) * std::size_t(count));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A NaN level counts as silence rather than reaching the output.
        const double level = std::isnan(levels[i]) ? -1000.0 : double(levels[i]);
        const float weight = float(BandWeight(band, level));
        // The factor is ln(10) / 20, which turns dB into a linear gain: -6 dB gives about 0.501.
        destination[i] = source[i] * float(std::exp(double(weight) * 0.11512925464970228));
    }
}
