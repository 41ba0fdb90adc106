/*
 * Designs one FIR kernel per band, either from the magnitude of the analog bands' impulse
 * responses or from low-passes combined into band-passes. Both designs leave the kernels centred
 * on the same tap and prepare their spectra for block convolution. With fewer than two bands they
 * only store the band count, which makes Latency return 0 whatever kernels remain.
 */
#include "plugin/multiband/YFIRCrossover.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"
#include "plugin/multiband/YAnalogCrossover.h"

YFIRCrossover::YFIRCrossover() {
    designFFT.SetNormalizeInverse(true);
    designFFT.outputScale = 1.0f;
}

void YFIRCrossover::DesignAnalogLP(int32_t newBandCount, YAnalogCrossover& analog, int32_t length) {
    bandCount = newBandCount;
    if (bandCount < 2) return;
    int32_t L = std::max(length, int32_t(2));
    if (L >= 3) L = int32_t(std::bit_ceil(uint32_t(L)));
    kernels.SetCount(bandCount);
    YCrossoverState impulseState;
    designFFT.SetSize(L);
    const bool scaled = std::fabs(designFFT.outputScale - 1.0f) >= 1e-10f;
    for (int32_t b = 0; b < bandCount; ++b) {
        YFFTBuffers& kernel = kernels[b];
        kernel.SetLength(L);
        float* taps = kernel.taps.Data();
        std::fill(taps, taps + L, 0.0f);
        taps[0] = 1.0f;
        analog.FilterBand(impulseState, b, taps, taps, L);
        designFFT.Forward(taps, taps);
        // Keep only the magnitude: the zero-phase form of the band's response.
        if (2 * L >= 8)
            for (int32_t k = 2; k < L; k += 2) {
                // A pair (3, 4) becomes (5, 0). The loop starts at slot 2, so slots 0 and 1 go
                // into the inverse transform as they came out of the forward one.
                taps[k] = float(std::hypot(double(taps[k]), double(taps[k + 1])));
                taps[k + 1] = 0.0f;
            }
        designFFT.Inverse(taps, taps);
        if (scaled)
            for (int32_t i = 0; i < L; ++i) taps[i] *= designFFT.outputScale;
        // Centre the zero-phase response on tap L/2.
        VecSwap(taps, taps + L / 2, L / 2);
        kernel.designedLength = L - 1;
        kernel.PrepareSpectrum();
    }
}

void YFIRCrossover::DesignLinearPhase(int32_t newBandCount, const double* edges, double sampleRate,
                                      int32_t fftLength, bool hybrid) {
    bandCount = newBandCount;
    if (bandCount < 2) return;
    const int32_t A = std::max(int32_t(std::bit_ceil(uint32_t(std::max(fftLength, int32_t(8))))), int32_t(8));
    kernels.SetCount(bandCount);
    for (int32_t j = 0; j <= bandCount - 2; ++j) {
        const double cutoff = double(float(edges[j]));
        kernels[j].DesignLowPass(cutoff, double(float(sampleRate)), A / 2, hybrid ? cutoff : -1.0, true);
    }
    YFFTBuffers& top = kernels[bandCount - 1];
    // The copy must come before the loop below, which turns this low-pass into a middle band.
    top.CopyFrom(kernels[bandCount - 2]);
    top.InvertToHighPass();
    // Middle bands: LP(edge b) times the complement of the still plain LP(edge b - 1).
    for (int32_t b = bandCount - 2; b >= 1; --b) {
        kernels[b].SetLength(A);
        kernels[b].PrepareSpectrum();
        kernels[b].MultiplyByHighPass(kernels[b - 1]);
    }
    // Bottom and top band: move the centre from A/4 to A/2, where the products have theirs.
    for (YFFTBuffers* kernel : {&kernels[0], &top}) {
        const int32_t designed = kernel->Length();
        kernel->SetLength(A);
        float* taps = kernel->taps.Data();
        // Source and target overlap, hence memmove. With A = 2048 the taps shift by 512, and at
        // most 1536 of them are moved so that the copy ends inside the kernel.
        std::memmove(taps + A / 4, taps, sizeof(float) * std::size_t(std::min(designed, A - A / 4)));
        std::fill(taps, taps + A / 4, 0.0f);
        kernel->PrepareSpectrum();
    }
}

int32_t YFIRCrossover::Latency() const noexcept {
    if (bandCount < 2 || kernels.Count() == 0) return 0;
    // With 2048 taps and a transform of 4096 this is (2048 + 4096) / 2 = 3072 samples.
    return (kernels[0].Length() + kernels[0].FFTSize()) / 2;
}
