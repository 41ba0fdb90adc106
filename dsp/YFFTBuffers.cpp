/*
 * Designs FIR taps, turns them into a spectrum and convolves a stream with it by overlap-add.
 * DesignLowPass fills taps and designedLength, InvertToHighPass may follow, and PrepareSpectrum
 * then sets fftSize and the spectrum; later changes to the taps do not reach the spectrum until it
 * runs again. The stream's queues and tail live in a YConvolutionState, but Convolve also works in
 * this object's scratch and fft, so one object serves one call at a time.
 */
#include "dsp/YFFTBuffers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

YFFTBuffers::YFFTBuffers() {
    window.windowType = YSignalWindow::kHann;
    window.attenuation = 170.0;
    fft.SetNormalizeInverse(true);
    fft.outputScale = 1.0f;
}

void YFFTBuffers::SetLength(int32_t length) {
    taps.SetCountZeroed(std::max(length, int32_t(0)));
}

void YFFTBuffers::DesignLowPass(double cutoff, double sampleRate, int32_t length, double transitionWidth,
                                bool applyWindow) {
    // An odd length gives a centre tap and a whole-sample delay of L / 2: 512 becomes 513 with
    // centre 256.
    const int32_t L = std::max(length, int32_t(0)) | 1;
    designedLength = L;
    SetLength(L);
    if (transitionWidth > 0.0) {
        // Kaiser's length estimate for 188 dB: (A - 8) / (2.285 x transition in radians).
        const double estimate =
            std::floor(180.0 * sampleRate / (2.285 * 2.0 * std::numbers::pi * transitionWidth));
        // The clamp keeps the cast to int32_t in range. At 48000 Hz a transition of 1000 Hz
        // estimates 601, so of 4097 taps only the middle 601 can be non-zero.
        const int32_t limit = int32_t(std::clamp(estimate, 0.0, double(INT32_MAX - 1))) | 1;
        designedLength = std::min(designedLength, limit);
    }
    const int32_t centre = L / 2;
    const double ratio = cutoff / sampleRate;
    float* t = taps.Data();
    t[centre] = float(2.0 * ratio);
    for (int32_t i = 1; i <= centre; ++i) {
        const float v = i <= designedLength / 2
                            ? float(std::sin(2.0 * std::numbers::pi * ratio * i) / (std::numbers::pi * i))
                            : 0.0f;
        t[centre + i] = v;
        t[centre - i] = v;
    }
    if (applyWindow) ApplyWindow(YSignalWindow::kKaiser);
}

void YFFTBuffers::ApplyWindow(int32_t type) {
    const int32_t D = designedLength;
    const int32_t L = taps.Count();
    // designedLength belongs to the last design, and a later SetLength can leave fewer taps than
    // that.
    if (D <= 0 || D > L) return;
    window.Update(D, type, false);
    float* t = taps.Data() + (L - D) / 2;
    for (int32_t i = 0; i < D; ++i) t[i] *= window.values[i];
}

// Subtracts the low pass from a unit impulse at its centre, so both share one delay; taps outside
// the designed span are zero after a design and are skipped.
void YFFTBuffers::InvertToHighPass() {
    const int32_t L = taps.Count();
    if (L == 0) return;
    const int32_t D = std::clamp(designedLength, int32_t(0), L);
    float* t = taps.Data();
    for (int32_t i = (L - D) / 2; i < (L + D) / 2; ++i) t[i] = -t[i];
    t[L / 2] += 1.0f;
}

// Multiplies only the spectrum, which must be prepared; taps stay as they are, so another
// PrepareSpectrum drops the product. The temporary vector allocates.
void YFFTBuffers::MultiplyByHighPass(const YFFTBuffers& other) {
    const int32_t N = fftSize;
    const int32_t otherLength = other.taps.Count();
    if (N < 2 || otherLength == 0 || otherLength > N) return;
    std::vector<float> complement(std::size_t(N), 0.0f);
    for (int32_t i = 0; i < otherLength; ++i) complement[std::size_t(i)] = -other.taps[i];
    complement[std::size_t(otherLength / 2)] += 1.0f;
    fft.SetSize(N);
    fft.Forward(complement.data(), complement.data());
    MultiplyPacked(spectrum.Data(), complement.data(), N);
}

void YFFTBuffers::CopyFrom(const YFFTBuffers& other) {
    taps.SetCountZeroed(other.taps.Count());
    if (other.taps.Count() > 0)
        std::memcpy(taps.Data(), other.taps.Data(), sizeof(float) * std::size_t(other.taps.Count()));
    designedLength = other.designedLength;
    window.windowType = other.window.windowType;
    window.attenuation = other.window.attenuation;
    fftSize = other.fftSize;
    spectrum.SetCountZeroed(other.spectrum.Count());
    if (other.spectrum.Count() > 0)
        std::memcpy(spectrum.Data(), other.spectrum.Data(),
                    sizeof(float) * std::size_t(other.spectrum.Count()));
    scratch.SetCountZeroed(fftSize);
    fft.SetNormalizeInverse(other.fft.normalizeInverse);
    fft.outputScale = other.fft.outputScale;
    fft.SetSize(fftSize);
}

void YFFTBuffers::PrepareSpectrum() {
    const int32_t L = taps.Count();
    const int32_t span = 2 * L - 2;
    // A block of H = N / 2 samples and L taps yield H + L - 1 values, and N >= 2L - 2 makes them
    // fit without wrapping round. 601 taps give a span of 1200 and N = 2048; one tap gives 0,
    // which Convolve treats as a plain gain.
    fftSize = span >= 3 ? int32_t(std::bit_ceil(uint32_t(span))) : std::max(span, int32_t(0));
    spectrum.SetCountZeroed(fftSize);
    scratch.SetCountZeroed(fftSize);
    if (fftSize < 2) return;
    std::memcpy(spectrum.Data(), taps.Data(), sizeof(float) * std::size_t(L));
    std::memset(spectrum.Data() + L, 0, sizeof(float) * std::size_t(fftSize - L));
    fft.SetSize(fftSize);
    fft.Forward(spectrum.Data(), spectrum.Data());
}

void YFFTBuffers::PrepareState(YConvolutionState& state, int32_t maxCount) const {
    const int32_t half = fftSize / 2;
    maxCount = std::max(maxCount, int32_t(0));
    // The input queue keeps fewer than H samples between calls, the output
    // queue at most H, and each takes a call's samples on top.
    state.input.Reserve(half + maxCount);
    state.output.Reserve(half + maxCount);
    state.overlap.SetCountZeroed(half);
}

void YFFTBuffers::Convolve(YConvolutionState& state, const float* input, float* output, int32_t count) {
    if (count < 0) count = 0;
    if (fftSize < 2 || spectrum.Count() != fftSize) {
        // No spectrum: a single tap only scales, no taps pass the input.
        const float gain = taps.Count() == 1 ? taps[0] : 1.0f;
        for (int32_t i = 0; i < count; ++i) output[i] = input[i] * gain;
        return;
    }
    const int32_t N = fftSize;
    const int32_t H = N / 2;
    // Queues filled for another block length would shift the stream and break the latency.
    if (!state.fresh && state.fftSize != N) state.Reset();
    if (state.overlap.Count() != H) state.overlap.SetCountZeroed(H);
    if (state.fresh) {
        state.fresh = false;
        state.fftSize = N;
        state.overlap.Zero();
        // These H zeros are the block latency: after each call on this path the input and output
        // queues together hold H samples, so the read at the end never runs short. With H = 512
        // and calls of 100, five calls read zeros and the sixth runs the first block.
        state.output.Fill(0.0f, H);
        // Holding nothing but zeros, it counts as long silent.
        state.silentRun = 2 * int64_t(N);
    }
    // Read before the output may overwrite it (the same array).
    int32_t trailingZeros = 0;
    while (trailingZeros < count && input[count - 1 - trailingZeros] == 0.0f) ++trailingZeros;
    // Counts the zeros up to the newest sample: an all-zero call extends the run, any other
    // restarts it from its trailing zeros.
    state.silentRun = trailingZeros == count ? state.silentRun + count : trailingZeros;
    state.input.Write(input, count);
    float* block = scratch.Data();
    const float* kernel = spectrum.Data();
    float* overlap = state.overlap.Data();
    const bool scaled = std::fabs(fft.outputScale - 1.0f) >= 1e-10f;
    while (state.input.Count() >= H) {
        state.input.Read(block, H);
        std::memset(block + H, 0, sizeof(float) * std::size_t(H));
        fft.Forward(block, block);
        MultiplyPacked(block, kernel, N);
        fft.Inverse(block, block);
        if (scaled)
            for (int32_t i = 0; i < N; ++i) block[i] *= fft.outputScale;
        // Only the first half is finished; the second is the tail that the next block adds.
        for (int32_t i = 0; i < H; ++i) block[i] += overlap[i];
        state.output.Write(block, H);
        std::memcpy(overlap, block + H, sizeof(float) * std::size_t(H));
    }
    state.output.Read(output, count);
    // After 2N zeros the last non-zero sample and its tail have left the queues, so a reset cuts
    // nothing off.
    if (count > 0 && state.silentRun >= 2 * int64_t(N)) state.Reset();
}
