#pragma once
#include <cstdint>
#include <vector>

// Splits a signal into bands by its level: each band passes at 0 dB while the
// level lies 6/k dB inside its range and loses k dB per dB beyond; on an edge
// both neighbours sit at -6 dB.
// Threads: Design on the set-up path, or on the audio thread when the band
// count is unchanged (it then allocates nothing); ApplyBandWeights on the
// audio thread.
class YLevelSplitter {
public:
    // Sizes the thresholds (Reserve first to keep the audio thread free of allocation).
    void Reserve(int32_t bands);
    // n bands, n - 1 edge levels in dB, slope k in dB per dB (its magnitude is used).
    void Design(int32_t n, const double* levels, double k);
    // destination = source times band b's weight at each sample's level in dB
    // (the same array allowed).
    void ApplyBandWeights(int32_t band, const float* source, float* destination, int32_t count,
                          const float* levels) const noexcept;
    // Band b's weight in dB at one level.
    double BandWeight(int32_t band, double level) const noexcept;

    int32_t bandCount = 0;
    // L_j + 6/k and L_j - 6/k for each edge; the last entry stays 0.
    std::vector<double> upper;
    std::vector<double> lower;
    double slope = 1.0;
};
