#pragma once
#include <cstdint>

#include "dsp/YFFT.h"
#include "dsp/YFFTBuffers.h"

class YAnalogCrossover;

// The linear-phase crossover: one FIR kernel per band, all centred on one tap,
// run by FFT block convolution; every band's latency is 3L/2 for L taps.
// Threads: the designs on the set-up path (they allocate and plan); the
// kernels' Convolve on the audio thread.
class YFIRCrossover {
public:
    YFIRCrossover();

    // Kernels of length taps (a power of two) with the magnitude response of
    // the analog crossover's bands (slopes 2 to 7) and linear phase.
    void DesignAnalogLP(int32_t bandCount, YAnalogCrossover& analog, int32_t length);
    // Windowed-sinc kernels from a transform length fftLength; hybrid limits
    // the designed taps by the edge frequency, so higher edges get shorter kernels.
    void DesignLinearPhase(int32_t bandCount, const double* edges, double sampleRate, int32_t fftLength,
                           bool hybrid);
    // (L + N) / 2 of band 0's kernel: the latency of every band.
    int32_t Latency() const noexcept;

    int32_t bandCount = 0;
    YFFTBuffersList kernels;
    // The transform of the analog design's impulse responses.
    YFFT designFFT;
};
