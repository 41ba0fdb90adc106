/*
 * Matches output loudness to input loudness by comparing two running averages of block power.
 * MeasureInput, or SetInputReference, supplies the input side before Apply measures the still
 * unscaled output, derives the gain from the ratio and scales the samples in place. The gain
 * reached is where the next block's ramp begins.
 */
#include "dsp/YAutoGainStandIn.h"

#include <algorithm>
#include <cmath>

void YAutoGainStandIn::Configure(int32_t channelCount, double rate) {
    channels = channelCount;
    sampleRate = rate > 0.0 ? rate : 48000.0;
    inputPower = 0.0;
    outputPower = 0.0;
    gain = 1.0;
}

double YAutoGainStandIn::BlockPower(const float* const* samples, int32_t channelCount, int32_t n) noexcept {
    double sum = 0.0;
    int32_t used = 0;
    for (int32_t c = 0; c < channelCount; ++c) {
        if (!samples[c]) continue;
        for (int32_t i = 0; i < n; ++i) sum += double(samples[c][i]) * samples[c][i];
        ++used;
    }
    // Null channels do not count in the divisor, and with none left the power is 0 instead of 0 /
    // 0.
    return used > 0 ? sum / (double(used) * n) : 0.0;
}

double YAutoGainStandIn::Smoothing(int32_t n) const noexcept {
    // Without latency at 48000 Hz the window is 9600 samples, so a block of 480 moves the average
    // by 1 - exp(-0.05), about 4.9 % of the difference.
    const double window = kWindowSeconds * sampleRate + std::max(latency, int32_t(0));
    return 1.0 - std::exp(-double(n) / window);
}

void YAutoGainStandIn::MeasureInput(const float* const* samples, int32_t channelCount, int32_t n) noexcept {
    if (n <= 0 || !samples) return;
    const double power = BlockPower(samples, channelCount, n);
    inputPower += (power - inputPower) * Smoothing(n);
}

void YAutoGainStandIn::Apply(float* const* samples, int32_t channelCount, int32_t n) noexcept {
    if (n <= 0 || !samples) return;
    const double power = BlockPower(samples, channelCount, n);
    outputPower += (power - outputPower) * Smoothing(n);
    // A sample that was not a number or infinite would stay in the averages
    // for good: they start again as Configure leaves them.
    if (!std::isfinite(inputPower) || !std::isfinite(outputPower) || !std::isfinite(gain)) {
        inputPower = 0.0;
        outputPower = 0.0;
        gain = 1.0;
    }
    double target = 1.0;
    if (outputPower >= kSilentPower)
        target = std::clamp(std::sqrt(inputPower / outputPower), kMinimumGain, kMaximumGain);
    // The factor i + 1 makes the last sample land on the target, so the next block continues
    // without a jump.
    const double step = (target - gain) / n;
    for (int32_t c = 0; c < channelCount; ++c) {
        if (!samples[c]) continue;
        float* s = samples[c];
        for (int32_t i = 0; i < n; ++i) s[i] = float(s[i] * (gain + step * (i + 1)));
    }
    gain = target;
}
