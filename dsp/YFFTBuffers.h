#pragma once
#include <cstdint>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YSampleFIFO.h"
#include "dsp/YSignalWindow.h"

// What one filtered stream keeps between YFFTBuffers::Convolve calls: the
// queue of samples not yet filtered, the queue of filtered samples not yet
// given out, and the overlap tail of the last block. A fresh state gives
// half an FFT size of zeros before its first filtered sample.
// Threads: one stream, one thread at a time.
struct YConvolutionState {
    YSampleFIFO input;
    YSampleFIFO output;
    YFloatArray overlap;
    bool fresh = true;

    // Starts the stream again from silence; keeps the room.
    void Reset() noexcept {
        input.Clear();
        output.Clear();
        overlap.Zero();
        fresh = true;
    }
};

// A long FIR kernel (odd length, linear phase about its centre tap) and its
// spectrum, applied by uniform FFT block convolution with overlap-add in
// blocks of half the FFT size, so that the cost per sample does not depend on
// the caller's block length.
// Threads: design, PrepareSpectrum and PrepareState on the set-up path (they
// allocate and plan); Convolve on the audio thread, one call per kernel at a
// time since the kernel's transform and scratch are shared by its streams.
class YFFTBuffers {
public:
    YFFTBuffers();
    YFFTBuffers(const YFFTBuffers&) = delete;
    YFFTBuffers& operator=(const YFFTBuffers&) = delete;

    // A windowed-sinc low-pass of length | 1 taps with cutoff and sampleRate
    // in Hz. A transition width above 0 designs only the taps Kaiser's length
    // estimate asks for (the rest stay zero); window applies the Kaiser
    // window to the designed taps.
    void DesignLowPass(double cutoff, double sampleRate, int32_t length, double transitionWidth, bool window);
    // Multiplies the designed taps by a window of the given YSignalWindow type.
    void ApplyWindow(int32_t type);
    // Resizes the taps: growing adds zeros, shrinking keeps the first length.
    void SetLength(int32_t length);
    // Chooses the FFT size (the power of two at or above 2 L - 2), plans it
    // and stores the spectrum of the taps. Must follow every change of the taps.
    void PrepareSpectrum();
    // Gives a stream the room that Convolve calls of up to maxCount samples
    // need, so that they never allocate.
    void PrepareState(YConvolutionState& state, int32_t maxCount) const;
    // Filters count samples from input to output (the same array allowed):
    // output t is the sum of tap k times input t - H - k, H half the FFT size.
    // Allocates only when a stream outgrows what PrepareState made room for.
    void Convolve(YConvolutionState& state, const float* input, float* output, int32_t count);

    int32_t Length() const noexcept { return taps.Count(); }
    int32_t DesignedLength() const noexcept { return designedLength; }
    int32_t FFTSize() const noexcept { return fftSize; }

    YFloatArray taps;
    // Taps around the centre that the last design filled (odd).
    int32_t designedLength = 0;
    // The design window; its attenuation is the Kaiser window's stop band.
    YSignalWindow window;
    // The packed spectrum of the zero-padded taps, fftSize floats.
    YFloatArray spectrum;
    int32_t fftSize = 0;
    YFFT fft;

private:
    // One transform block, made with the spectrum.
    YFloatArray scratch;
};
