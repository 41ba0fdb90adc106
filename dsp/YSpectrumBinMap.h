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
// Threads: set up on the thread that applies settings.
struct YSpectrumBinMap {
    void Setup(int32_t fftSize, int32_t pointCount, double rate, double minFrequency, double maxFrequency);

    YFrequencyGrid grid;
    // Scratch of the mapping, N/2 values.
    YFloatArray spectrum;
    YFloatArray positions;
    int32_t splitIndex = 0;
    int32_t interpolationBins = 0;
    YFloatArray work;
    int32_t fftSize = 0;
    double rate = 0;
};
