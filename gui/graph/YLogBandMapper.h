#pragma once
#include <cstdint>
#include <vector>

// Maps the magnitudes of an N-point spectrum onto log-spaced frequency bands:
// bands narrower than a bin take the magnitude interpolated in the log
// domain, wider bands the mean of the bins they cover.
// Threads: one caller per object; Setup allocates, Map does not.
class YLogBandMapper {
public:
    // Lays out the bands; does nothing when already set up alike.
    void Setup(int32_t n, int32_t bandCount, double sampleRate, double lowest, double highest);
    // Reads N/2 magnitudes and writes the band count values.
    void Map(const float* magnitudes, float* bands) const noexcept;
    int32_t BandCount() const noexcept { return int32_t(positions.size()); }

private:
    int32_t size = 0;
    double rate = 0, low = 0, high = 0;
    // Fractional bin of each band and the bins [first, last] a wide band
    // averages (first > last: a narrow band).
    std::vector<double> positions;
    std::vector<int32_t> firstBin, lastBin;
};
