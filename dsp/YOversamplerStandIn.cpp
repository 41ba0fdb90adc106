/*
 * Takes a channel's blocks up to a multiple of the host rate and back down, using either a
 * windowed-sinc FIR or two biquads in series as the low-pass. Configure designs both kinds
 * whatever the mode; Up fills a stage's input buffer, the caller writes its output buffer, and
 * Down reads that back. The filter state lives in the stage and carries over between blocks, while
 * the coefficients live here and serve every stage. Grow lays a stage out for the current design,
 * and Down reads only a stage that matches it.
 */
#include "dsp/YOversamplerStandIn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Pass band edge as a share of the host rate's Nyquist frequency.
constexpr double kPassBand = 0.9;
// Q of the two sections of a fourth-order Butterworth low-pass.
constexpr double kButterworthQ[2] = {0.54119610014619701, 1.3065629648763764};

double Sinc(double x) {
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

} // namespace

YOversamplerStandIn::YOversamplerStandIn() {
    Configure(48000.0, 1, true);
}

YOversamplerStandIn::~YOversamplerStandIn() = default;

bool YOversamplerStandIn::Configure(double rate, int32_t newFactor, bool newLinearPhase) {
    newFactor = std::max(newFactor, int32_t(1));
    // Testing taps forces a design on the first call, when no filter exists yet. The factor is
    // clamped before the comparison, so 0 and 1 count as the same setting.
    if (taps && rate == sampleRate && newFactor == factor && newLinearPhase == linearPhase) return false;
    sampleRate = rate;
    factor = newFactor;
    linearPhase = newLinearPhase;

    // Cut-off as a share of the oversampled rate.
    const double cutoff = 0.5 * kPassBand / factor;
    // The length is odd, so one tap sits exactly at the centre and the delay is a whole number of
    // samples. Factor 2 gives 65 taps around index 32, and 33 taps in each branch.
    filterLength = 2 * kHalfTaps * factor + 1;
    branchTaps = 2 * kHalfTaps + 1;
    std::unique_ptr<double[]> design(new double[size_t(filterLength)]);
    const int32_t centre = kHalfTaps * factor;
    double sum = 0.0;
    for (int32_t k = 0; k < filterLength; ++k) {
        const double phase = 2.0 * std::numbers::pi * k / (filterLength - 1);
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        design[k] = 2.0 * cutoff * Sinc(2.0 * cutoff * (k - centre)) * window;
        sum += design[k];
    }
    taps.reset(new float[size_t(filterLength)]);
    for (int32_t k = 0; k < filterLength; ++k) taps[k] = float(design[k] / sum);
    branches.reset(new float[size_t(factor) * size_t(branchTaps)]);
    for (int32_t p = 0; p < factor; ++p)
        for (int32_t q = 0; q < branchTaps; ++q) {
            const int32_t k = p + q * factor;
            // Only branch 0 reaches the last tap: at factor 2, q = 32 gives k = 64 for p = 0 but
            // 65 for p = 1, which is past the end and padded with 0. The gain of factor makes up
            // for the zeros that up-sampling puts between input samples.
            const double tap = k < filterLength ? factor * design[k] / sum : 0.0;
            // Stored back to front, so that Up can multiply a branch with a window that runs from
            // the oldest sample to the newest.
            branches[size_t(p) * size_t(branchTaps) + size_t(branchTaps - 1 - q)] = float(tap);
        }

    for (int32_t s = 0; s < 2; ++s) {
        const double w0 = 2.0 * std::numbers::pi * cutoff;
        const double alpha = std::sin(w0) / (2.0 * kButterworthQ[s]);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha;
        // Dividing by a0 lets RunSections do without that coefficient. The b terms add up to 1 +
        // a1 + a2, so each section passes a constant signal at unit gain.
        sections[s][0] = (1.0 - c) / 2.0 / a0;
        sections[s][1] = (1.0 - c) / a0;
        sections[s][2] = (1.0 - c) / 2.0 / a0;
        sections[s][3] = -2.0 * c / a0;
        sections[s][4] = (1.0 - alpha) / a0;
    }
    return true;
}

bool YOversamplerStandIn::StageMatches(const ChannelState& stage) const noexcept {
    // A stage that was never grown has factor 0 and cannot match, since Configure keeps the factor
    // at 1 or more.
    return stage.factor == factor && stage.upHistory == (linearPhase ? branchTaps - 1 : 0) &&
           stage.downHistory == (linearPhase ? filterLength - 1 : 0);
}

void YOversamplerStandIn::InitializeStage(ChannelState& stage, int32_t maxSamples) {
    Grow(stage, std::max(maxSamples, int32_t(1)));
    ResetStage(stage);
}

void YOversamplerStandIn::Grow(ChannelState& stage, int32_t n) {
    if (StageMatches(stage) && n <= stage.capacity) return;
    const int32_t capacity = std::max(n, StageMatches(stage) ? stage.capacity : int32_t(0));
    stage.factor = factor;
    stage.upHistory = linearPhase ? branchTaps - 1 : 0;
    stage.downHistory = linearPhase ? filterLength - 1 : 0;
    const size_t oversampled = size_t(factor) * size_t(capacity);
    stage.upBuffer.reset(new float[size_t(stage.upHistory) + size_t(capacity)]());
    stage.input.reset(new float[oversampled]());
    stage.downBuffer.reset(new float[size_t(stage.downHistory) + oversampled]());
    stage.capacity = capacity;
    // The new buffers hold no past signal, so the biquad states are cleared with them: a block
    // that makes the stage grow starts from silence.
    ResetStage(stage);
}

void YOversamplerStandIn::ResetStage(ChannelState& stage) noexcept {
    if (stage.upBuffer) std::memset(stage.upBuffer.get(), 0, sizeof(float) * size_t(stage.upHistory));
    if (stage.downBuffer) std::memset(stage.downBuffer.get(), 0, sizeof(float) * size_t(stage.downHistory));
    std::memset(stage.upSections, 0, sizeof(stage.upSections));
    std::memset(stage.downSections, 0, sizeof(stage.downSections));
}

void YOversamplerStandIn::RunSections(double (&state)[2][4], float* samples, int32_t count) const noexcept {
    for (int32_t s = 0; s < 2; ++s) {
        const double* k = sections[s];
        double y1 = state[s][0], y2 = state[s][1], x1 = state[s][2], x2 = state[s][3];
        for (int32_t i = 0; i < count; ++i) {
            const double x = samples[i];
            const double y = k[0] * x + k[1] * x1 + k[2] * x2 - k[3] * y1 - k[4] * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = float(y);
        }
        state[s][0] = y1;
        state[s][1] = y2;
        state[s][2] = x1;
        state[s][3] = x2;
    }
    // A sample that was not a number or infinite would stay in the feedback
    // for good and silence the channel: the filters start again from rest.
    bool finite = true;
    for (const double(&section)[4] : state)
        for (double word : section) finite = finite & std::isfinite(word);
    if (!finite) std::memset(state, 0, sizeof(state));
}

void YOversamplerStandIn::Up(ChannelState& stage, const float* source, int32_t n) {
    if (n <= 0) return;
    Grow(stage, n);
    float* out = stage.input.get();
    if (factor == 1) {
        if (source)
            std::memcpy(out, source, sizeof(float) * size_t(n));
        else
            std::memset(out, 0, sizeof(float) * size_t(n));
        return;
    }
    if (!linearPhase) {
        std::memset(out, 0, sizeof(float) * size_t(factor) * size_t(n));
        if (source)
            for (int32_t j = 0; j < n; ++j) out[size_t(j) * size_t(factor)] = source[j] * float(factor);
        RunSections(stage.upSections, out, factor * n);
        return;
    }
    float* history = stage.upBuffer.get();
    float* block = history + stage.upHistory;
    // Silence still goes through the filter as zeros, so that the end of earlier input rings out.
    if (source)
        std::memcpy(block, source, sizeof(float) * size_t(n));
    else
        std::memset(block, 0, sizeof(float) * size_t(n));
    for (int32_t j = 0; j < n; ++j) {
        const float* window = history + j;
        for (int32_t p = 0; p < factor; ++p) {
            const float* branch = branches.get() + size_t(p) * size_t(branchTaps);
            float sum = 0.0f;
            for (int32_t r = 0; r < branchTaps; ++r) sum += branch[r] * window[r];
            out[size_t(j) * size_t(factor) + size_t(p)] = sum;
        }
    }
    // Keeps the newest upHistory samples for the next block. The two ranges overlap when n is
    // smaller than upHistory, say 8 against 32, hence memmove.
    std::memmove(history, history + n, sizeof(float) * size_t(stage.upHistory));
}

void YOversamplerStandIn::Prepare(ChannelState& stage, int32_t n) {
    if (n > 0) Grow(stage, n);
}

void YOversamplerStandIn::Down(ChannelState& stage, float* output, int32_t n, bool add) {
    if (n <= 0) return;
    if (!StageMatches(stage) || n > stage.capacity) {
        // No block was up-sampled into this stage: nothing to give back.
        if (!add) std::memset(output, 0, sizeof(float) * size_t(n));
        return;
    }
    float* block = stage.Output();
    if (factor == 1) {
        for (int32_t j = 0; j < n; ++j) output[j] = add ? output[j] + block[j] : block[j];
        return;
    }
    if (!linearPhase) {
        // The filter has to run over every oversampled sample, although only one in factor is
        // kept, because its feedback depends on each of them.
        RunSections(stage.downSections, block, factor * n);
        for (int32_t j = 0; j < n; ++j) {
            const float y = block[size_t(j) * size_t(factor)];
            output[j] = add ? output[j] + y : y;
        }
        return;
    }
    const float* history = stage.downBuffer.get();
    const float* h = taps.get();
    for (int32_t j = 0; j < n; ++j) {
        const float* window = history + size_t(j) * size_t(factor);
        float sum = 0.0f;
        for (int32_t m = 0; m < filterLength; ++m) sum += h[m] * window[m];
        output[j] = add ? output[j] + sum : sum;
    }
    std::memmove(stage.downBuffer.get(), stage.downBuffer.get() + size_t(factor) * size_t(n),
                 sizeof(float) * size_t(stage.downHistory));
}

int32_t YOversamplerStandIn::GetLatency() const noexcept {
    if (factor < 2 || !linearPhase) return 0;
    // Each direction delays by half of filterLength - 1 oversampled samples. At factor 4 that is
    // (128 / 2 x 2) / 4 = 32 host samples, and because filterLength - 1 grows with the factor,
    // every factor from 2 up gives 32.
    return ((filterLength - 1) / 2 * 2) / factor;
}

int32_t YOversamplerStandIn::GetTailLength() const noexcept {
    if (factor < 2) return 0;
    return linearPhase ? filterLength / factor : kRecursiveTail;
}
