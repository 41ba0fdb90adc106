#include "dsp/YOversampler.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"

namespace {

// The FIR length per oversampled hertz: one tap per 187.5 Hz of the high rate.
constexpr double kTapsPerHertz = 0.005333333333333333;
// FIR cut-off as a share of the base rate.
constexpr double kFIRCutoff = 0.49;
// Butterworth corner as a share of the base rate: 20 kHz at 44.1 kHz.
constexpr double kIIRCorner = 0.45351473922902497;

bool AllFinite(const float* samples, int32_t count) noexcept {
    return VecAllAbsWithin(samples, count, FLT_MAX);
}

// Replaces every infinite or NaN sample by silence.
void ClearNonFinite(float* samples, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) samples[i] = 0.0f;
}

bool StatesFinite(const YBiquadState* states, int32_t count) noexcept {
    bool finite = true;
    for (int32_t k = 0; k < count; ++k)
        finite = finite && std::isfinite(states[k].y1) && std::isfinite(states[k].x1) &&
                 std::isfinite(states[k].y2) && std::isfinite(states[k].x2);
    return finite;
}

} // namespace

YOversampler::YOversampler() {
    fir.window.attenuation = kStopBand;
    Design();
}

bool YOversampler::Configure(double newSampleRate, int32_t newFactor, bool newHQ) {
    if (std::fabs(newSampleRate - sampleRate) < 1e-10 && newFactor == factor && newHQ == hq) return false;
    sampleRate = newSampleRate;
    factor = newFactor;
    hq = newHQ;
    Design();
    return true;
}

void YOversampler::Design() {
    DesignFilters();
    Publish();
}

void YOversampler::DesignFilters() {
    if (factor < 2) return;
    // A rate that is no rate designs nothing; the filters keep what they had.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
    const double highRate = double(factor) * sampleRate;
    if (hq) {
        const double target = std::nearbyint(highRate * kTapsPerHertz);
        double power = target;
        if (target >= 3.0) power = std::exp2(std::ceil(std::log2(target)));
        const double request =
            std::fabs(power - target) < std::fabs(power / 2.0 - target) ? power : power / 2.0;
        fir.DesignLowPass(kFIRCutoff * sampleRate, highRate, int32_t(request), -1.0, true);
        fir.PrepareSpectrum();
        return;
    }
    for (int32_t k = 1; k <= kSectionCount; ++k) {
        const double q = 1.0 / (2.0 * std::sin(double(2 * k - 1) * std::numbers::pi / 40.0));
        YBiquadDesign::Design(sections[k - 1], YBiquad::kLowPass, 0.0, kIIRCorner * sampleRate, highRate, q);
    }
    sectionCount = kSectionCount;
    sections[0].mergeAllowed = 1;
    // The merged pairs are made here rather than on the audio thread's
    // first block, which would allocate them.
    for (int32_t k = 0; k + 1 < sectionCount; k += 2)
        sections[k].PrepareBlockState(sections[k + 1], nullptr, nullptr);
}

void YOversampler::PrepareChannel(Channel& channel, int32_t maxSamples) {
    const int32_t m = std::max(maxSamples, int32_t(1)) * std::max(factor, int32_t(1));
    channel.up.SetCountZeroed(m);
    channel.down.SetCountZeroed(m);
    if (factor >= 2 && hq) {
        fir.PrepareState(channel.upConvolution, m);
        fir.PrepareState(channel.downConvolution, m);
    }
    ResetChannel(channel);
}

void YOversampler::ResetChannel(Channel& channel) noexcept {
    if (factor < 2) return;
    if (hq) {
        channel.upConvolution.Reset();
        channel.downConvolution.Reset();
    } else {
        std::fill(std::begin(channel.upCascade), std::end(channel.upCascade), YBiquadState{});
        std::fill(std::begin(channel.downCascade), std::end(channel.downCascade), YBiquadState{});
    }
}

void YOversampler::Filter(YConvolutionState& convolution, YBiquadState* cascade, float* samples, int32_t m) {
    if (factor < 2 || m <= 0) return;
    if (hq) {
        fir.Convolve(convolution, samples, samples, m);
        if (!AllFinite(samples, m)) {
            // Only sums past the float range get here (the inputs are finite):
            // the stream starts again from silence.
            convolution.Reset();
            std::memset(samples, 0, sizeof(float) * std::size_t(m));
        }
        return;
    }
    VecIIRCascade(sections, cascade, sectionCount, samples, samples, m, true);
    if (!StatesFinite(cascade, sectionCount) || !AllFinite(samples, m)) {
        // An infinite or NaN state would stay in the feedback for good.
        std::fill(cascade, cascade + kSectionCount, YBiquadState{});
        ClearNonFinite(samples, m);
    }
}

void YOversampler::Upsample(Channel& channel, const float* input, int32_t n) {
    if (n <= 0) return;
    const int32_t f = std::max(factor, int32_t(1));
    const int32_t m = n * f;
    channel.up.SetCountZeroed(m);
    channel.down.SetCountZeroed(m);
    float* up = channel.up.Data();
    std::memset(up, 0, sizeof(float) * std::size_t(m));
    if (input) {
        // Zero-stuffing keeps the level when each sample carries factor.
        const float gain = float(f);
        for (int32_t i = 0; i < n; ++i) up[std::size_t(i) * std::size_t(f)] = input[i] * gain;
        if (!AllFinite(up, m)) ClearNonFinite(up, m);
        Filter(channel.upConvolution, channel.upCascade, up, m);
    }
    std::memset(channel.down.Data(), 0, sizeof(float) * std::size_t(m));
}

void YOversampler::PrepareOutput(Channel& channel, int32_t n) {
    if (n <= 0) return;
    const int32_t m = n * std::max(factor, int32_t(1));
    channel.down.SetCountZeroed(m);
    std::memset(channel.down.Data(), 0, sizeof(float) * std::size_t(m));
}

void YOversampler::Downsample(Channel& channel, float* output, int32_t n) {
    if (n <= 0) return;
    const int32_t f = std::max(factor, int32_t(1));
    const int32_t m = n * f;
    // A channel that was given no block of this length holds silence.
    if (channel.down.Count() < m) {
        channel.down.SetCountZeroed(m);
        std::memset(channel.down.Data(), 0, sizeof(float) * std::size_t(m));
    }
    float* down = channel.down.Data();
    if (!AllFinite(down, m)) ClearNonFinite(down, m);
    Filter(channel.downConvolution, channel.downCascade, down, m);
    VecDecimate(output, down, n, f);
}

void YOversampler::Publish() noexcept {
    const int32_t L = fir.Length();
    latency.store(factor < 2 || !hq ? 0 : ((L + fir.FFTSize()) / 2 * 2) / factor, std::memory_order_relaxed);
    tailLength.store(factor < 2 ? 0 : hq ? L / factor : kRecursiveTail, std::memory_order_relaxed);
}

int32_t YOversampler::GetLatency() const noexcept {
    return latency.load(std::memory_order_relaxed);
}

int32_t YOversampler::GetTailLength() const noexcept {
    return tailLength.load(std::memory_order_relaxed);
}
