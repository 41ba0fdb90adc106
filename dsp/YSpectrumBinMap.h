#pragma once
#include <cstdint>

#include "dsp/YFloatArray.h"

// The display points of an analyzer axis: count frequencies spaced evenly on
// a logarithmic scale from the minimum to the maximum.
// Threads: set up on the thread that applies settings.
struct YFrequencyGrid {
    void Setup(int32_t count, double minFrequency, double maxFrequency);

    YFloatArray frequencies;
    int32_t count = 0;
    double minFrequency = 0;
    double maxFrequency = 0;
    double logMin = 0;
    double logMax = 0;
    double pointsPerDecade = 0;
};

// Where each display point of a grid falls among the bins of an FFT of one
// size at one rate: the fractional bin per point and the point from which a
// display point covers more than one bin.
// Threads: set up on the thread that applies settings; Apply on any thread
// that owns its work array (one map serves both inputs of an analyzer, so
// each caller brings its own work).
struct YSpectrumBinMap {
    void Setup(int32_t fftSize, int32_t pointCount, double rate, double minFrequency, double maxFrequency);
    // The magnitudes of an FFT (fftSize / 2 values) on the grid's points.
    // Points before the split are interpolated between their two bins, in
    // the log domain unless linear, with a cubic through a local peak so
    // that a tone's top is not flattened; from the split on a point takes
    // its bin range's maximum (peak) or mean. Points whose range is empty
    // (at and above the highest bin) are 0. work holds interpolationBins
    // floats; bins beyond the magnitudes read as 0.
    void Apply(const float* magnitudes, float* output, bool peak, bool linear, float* work) const noexcept;

    YFrequencyGrid grid;
    // Scratch of the mapping, N/2 values.
    YFloatArray spectrum;
    YFloatArray positions;
    int32_t splitIndex = 0;
    int32_t interpolationBins = 0;
    int32_t fftSize = 0;
    double rate = 0;
};
