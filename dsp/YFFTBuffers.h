#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YOwnedList.h"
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
    // The FFT size the state's queues and overlap were filled for.
    int32_t fftSize = 0;
    // Zero samples in a row up to the last one given.
    int64_t silentRun = 0;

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
    // Turns a designed low-pass into its complement (delta - LP) with the same centre.
    void InvertToHighPass();
    // Multiplies the stored spectrum by the spectrum of other's complement
    // (delta - other), zero-padded to this kernel's FFT size.
    void MultiplyByHighPass(const YFFTBuffers& other);
    // Takes other's taps, design, window type and spectrum.
    void CopyFrom(const YFFTBuffers& other);
    // Chooses the FFT size (the power of two at or above 2 L - 2), plans it
    // and stores the spectrum of the taps. Must follow every change of the taps.
    void PrepareSpectrum();
    // Gives a stream the room that Convolve calls of up to maxCount samples
    // need, so that they never allocate.
    void PrepareState(YConvolutionState& state, int32_t maxCount) const;
    // Filters count samples from input to output (the same array allowed):
    // output t is the sum of tap k times input t - H - k, H half the FFT size.
    // A kernel without a spectrum copies (one tap: scales). A state last
    // used with another FFT size starts again from silence, and so does one
    // that was given two FFT sizes of zeros: all it holds is zeros then, and
    // its blocks start again with the sound that follows, so that this does
    // not depend on how long the stream ran before the silence.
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

// The convolution states of one channel, one per band.
using YConvolutionStateList = YOwnedList<YConvolutionState>;
// One YConvolutionStateList per channel.
using YChannelConvolutionLists = YOwnedList<YConvolutionStateList>;
// Owned kernels, one per band of a linear-phase crossover.
using YFFTBuffersList = YOwnedList<YFFTBuffers>;
