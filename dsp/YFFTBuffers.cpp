#include "dsp/YFFTBuffers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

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
    const int32_t L = std::max(length, int32_t(0)) | 1;
    designedLength = L;
    SetLength(L);
    if (transitionWidth > 0.0) {
        // Kaiser's length estimate for 188 dB: (A - 8) / (2.285 x transition in radians).
        const double estimate =
            std::floor(180.0 * sampleRate / (2.285 * 2.0 * std::numbers::pi * transitionWidth));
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
    if (D <= 0 || D > L) return;
    window.Update(D, type, false);
    float* t = taps.Data() + (L - D) / 2;
    for (int32_t i = 0; i < D; ++i) t[i] *= window.values[i];
}

void YFFTBuffers::PrepareSpectrum() {
    const int32_t L = taps.Count();
    const int32_t span = 2 * L - 2;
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
    if (fftSize < 2) {
        // A single tap (or none) has no spectrum: it only scales.
        const float gain = taps.Count() > 0 ? taps[0] : 0.0f;
        for (int32_t i = 0; i < count; ++i) output[i] = input[i] * gain;
        return;
    }
    const int32_t N = fftSize;
    const int32_t H = N / 2;
    if (state.overlap.Count() != H) state.overlap.SetCountZeroed(H);
    if (state.fresh) {
        state.fresh = false;
        state.output.Fill(0.0f, H);
    }
    state.input.Write(input, count);
    float* block = scratch.Data();
    const float* kernel = spectrum.Data();
    float* overlap = state.overlap.Data();
    const bool scaled = std::fabs(fft.outputScale - 1.0f) >= 1e-10f;
    while (state.input.Count() >= H) {
        state.input.Read(block, H);
        std::memset(block + H, 0, sizeof(float) * std::size_t(H));
        fft.Forward(block, block);
        block[0] *= kernel[0];
        block[1] *= kernel[1];
        for (int32_t k = 2; k < N; k += 2) {
            const float re = block[k] * kernel[k] - block[k + 1] * kernel[k + 1];
            const float im = block[k] * kernel[k + 1] + block[k + 1] * kernel[k];
            block[k] = re;
            block[k + 1] = im;
        }
        fft.Inverse(block, block);
        if (scaled)
            for (int32_t i = 0; i < N; ++i) block[i] *= fft.outputScale;
        for (int32_t i = 0; i < H; ++i) block[i] += overlap[i];
        state.output.Write(block, H);
        std::memcpy(overlap, block + H, sizeof(float) * std::size_t(H));
    }
    state.output.Read(output, count);
}
