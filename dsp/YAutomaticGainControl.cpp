/*
 * Measures the weighted loudness of a plug-in's input and output and ramps the output toward the
 * input's level. Both sides share one path: Measure cuts a block into chunks, WeightedMeanSquare
 * filters and averages the channels, and the result goes into that side's window. Setup must run
 * first, as it sizes the filter states that the audio calls index by channel. Within a block,
 * MeasureInput belongs before ApplyGain, which reads the input window to choose its target.
 */
#include "dsp/YAutomaticGainControl.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>

#include "dsp/YFilterBandGraph.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"

namespace {

// Scales the high-pass's feed-forward coefficients: the weighting's overall level.
constexpr double kKWeightingScale = 1.0049859725991726;

// Starts a window again when a sum went non-finite.
void RecoverWindow(YRMSWindow& window) noexcept {
    if (!std::isfinite(window.GetSum())) window.Reset();
}

} // namespace

YAutomaticGainControl::YAutomaticGainControl() {
    inputWindow.SetLength(1);
    outputWindow.SetLength(1);
}

void YAutomaticGainControl::Setup(int32_t channelCount, double rate) {
    sampleRate = rate;
    channels = std::max(channelCount, int32_t(0));
    inputWindow.SetLength(windowTime * rate);
    outputWindow.SetLength(windowTime * rate);
    inputWindow.Reset();
    outputWindow.Reset();
    inputReference = false;

    YBiquadDesign::Design(sections[0], YBiquad::kHighShelf, 4.0, 1501.5, rate, 0.7072);
    YBiquadDesign::Design(sections[1], YBiquad::kHighPass, 0.0, 38.05, rate, 0.5);
    // Only the feed-forward coefficients are scaled, which changes the level but leaves the poles
    // where they are. This has to follow Design, which sets the coefficients.
    sections[1].b0 *= kKWeightingScale;
    sections[1].b1 *= kKWeightingScale;
    sections[1].b2 *= kKWeightingScale;

    inputStates.assign(size_t(channels) * kSectionCount, YBiquadState{});
    outputStates.assign(size_t(channels) * kSectionCount, YBiquadState{});
    if (delayLength > 0) {
        delays.resize(size_t(channels));
        for (YDelayLine& line : delays) {
            line.SetLength(delayLength);
            line.Clear();
        }
    }
    gain = 0.0;
    const double hold = 2.0 * rate;
    // Two seconds in samples, 96000 at 48000 Hz. The limit of 2e9 keeps the cast within int32_t,
    // and a rate that is not finite or positive gives no hold.
    boostHold = std::isfinite(hold) && hold > 0 ? int32_t(std::min(hold, 2e9)) : 0;
}

double YAutomaticGainControl::GetInputMeanSquare() const noexcept {
    return inputReference ? kReferenceMeanSquare : inputWindow.GetMean();
}

void YAutomaticGainControl::WeightedMeanSquare(const float* const* blocks, int32_t offset, int32_t n,
                                               int32_t channelCount, YBiquadState* states, bool delayed,
                                               float* meanSquares) noexcept {
    float weighted[kChunk];
    std::fill(meanSquares, meanSquares + n, 0.0f);
    for (int32_t c = 0; c < channelCount; c++) {
        // A missing channel counts as silence.
        if (!blocks[c]) continue;
        const float* source = blocks[c] + offset;
        // The delay comes before the weighting, and its output buffer then serves as both source
        // and destination of the filter.
        if (delayed && delayLength >= 1 && size_t(c) < delays.size()) {
            delays[size_t(c)].Process(source, weighted, n);
            source = weighted;
        }
        YBiquadState* channelStates = states + size_t(c) * kSectionCount;
        VecIIRCascade(sections, channelStates, kSectionCount, source, weighted, n, false);
        YFilterBandGraph::RecoverStates(channelStates, kSectionCount, weighted, n);
        for (int32_t i = 0; i < n; i++) meanSquares[i] += weighted[i] * weighted[i];
    }
    // The divisor includes missing channels: one channel at 0.1 beside a null one gives 0.05.
    const float scale = 1.0f / float(channelCount);
    for (int32_t i = 0; i < n; i++) meanSquares[i] *= scale;
}

void YAutomaticGainControl::Measure(const float* const* signals, int32_t n, int32_t count,
                                    YBiquadState* states, bool delayed, YRMSWindow& window) noexcept {
    float meanSquares[kChunk];
    // A block of 2500 samples runs as 1024, 1024 and 452, so the stack scratch is enough for any
    // block size.
    for (int32_t done = 0; done < n; done += kChunk) {
        const int32_t m = std::min(kChunk, n - done);
        WeightedMeanSquare(signals, done, m, count, states, delayed, meanSquares);
        window.Push(meanSquares, m);
    }
    RecoverWindow(window);
}

void YAutomaticGainControl::MeasureInput(const float* const* inputs, int32_t n,
                                         int32_t channelCount) noexcept {
    const int32_t count = std::min(channelCount, channels);
    if (!inputs || n <= 0 || count <= 0) return;
    // A real measurement replaces the fixed reference; a call turned away above leaves it in
    // force.
    inputReference = false;
    Measure(inputs, n, count, inputStates.data(), true, inputWindow);
}

void YAutomaticGainControl::ApplyGain(float* const* outputs, int32_t n, int32_t channelCount) noexcept {
    const int32_t count = std::min(channelCount, channels);
    if (!outputs || n <= 0 || count <= 0) return;
    // The output has to be measured before it is scaled in place; otherwise the gain would feed
    // back into its own measurement.
    Measure(outputs, n, count, outputStates.data(), false, outputWindow);

    const double in = GetInputMeanSquare(), out = outputWindow.GetMean();
    double target = 1.0;
    // Mean squares are powers, so the square root turns their ratio into an amplitude gain: 0.02
    // in and 0.08 out give 0.5. A negative input mean counts as 0, which keeps the root from
    // becoming NaN.
    if (std::max(out, 0.0) >= kSilentMeanSquare)
        target = std::clamp(std::sqrt(std::max(in, 0.0) / out), kMinimumGain, kMaximumGain);
    if (boostHold >= 1) {
        // The block that uses up the last of the hold is still limited to 1. With 96000 samples to
        // go and blocks of 512, that is the 188th block.
        boostHold -= std::min(n, boostHold);
        target = std::min(target, 1.0);
    }
    const float step = float((target - gain) / n);
    const float g0 = float(gain);
    for (int32_t c = 0; c < count; c++) {
        float* block = outputs[c];
        if (!block) continue;
        // A steady gain needs no ramp, and one that is practically 1 leaves the samples untouched.
        if (std::fabs(step) >= 1e-10f)
            VecMultiplyRamp(block, block, n, g0, step);
        else if (std::fabs(g0 - 1.0f) >= 1e-10f)
            for (int32_t i = 0; i < n; i++) block[i] *= g0;
    }
    gain = target;
}
