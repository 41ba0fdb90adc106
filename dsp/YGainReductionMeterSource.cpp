/*
 * Reduces each block of gain samples to its lowest value and keeps that as attenuation factors in
 * the inherited channel records and the overall record. UpdateChannel folds one channel's block
 * value into its record and raises the overall maximum, while PushValue feeds the overall record
 * directly with single gains. The ballistic values are stored squared, so the getters of current
 * values take a square root first; held and maximum values are plain factors.
 */
#include "dsp/YGainReductionMeterSource.h"

#include <algorithm>
#include <cmath>

namespace YGainReductionMeterSourceDetail {

// An attenuation factor back to a gain.
double ToGain(double attenuation) noexcept {
    // The lower limit of 1 also covers a record that still holds 0: it reads as gain 1 and not as
    // a division by zero.
    return 1 / std::clamp(attenuation, 1.0, 1e10);
}

// A gain as an attenuation factor 1..100000; NaN reads as no reduction.
double ToAttenuation(double gain) noexcept {
    // Written as a negated comparison because a comparison with NaN is false, so NaN leaves here
    // too.
    if (!(gain <= 0.99999)) return 1;
    return 1 / std::max(gain, 1e-5);
}

} // namespace YGainReductionMeterSourceDetail

YGainReductionMeterSource::YGainReductionMeterSource() {
    defaultValue = 1.0f;
}

double YGainReductionMeterSource::ToBarPosition(double value) const noexcept {
    // One unit per decade of gain: 1 gives 1, 0.1 gives 0 and 0.01 gives -1. The floor of 1e-20
    // keeps the logarithm finite for a gain of 0.
    return std::log10(std::max(value, 1e-20)) + 1;
}

double YGainReductionMeterSource::ToGraphPosition(double value) const noexcept {
    const double range = host ? host->rangeDb : YMeterHost().rangeDb;
    // A range of practically zero would be divided by below, so the value passes unscaled.
    if (std::fabs(range) < 1e-10) return value;
    return (range - 20 * std::log10(std::max(value, 1e-20))) / range;
}

double YGainReductionMeterSource::GetCurrent() const noexcept {
    return YGainReductionMeterSourceDetail::ToGain(std::sqrt(overall.value));
}

double YGainReductionMeterSource::GetHeld() const noexcept {
    double held = 0;
    // Held values are attenuation factors, so the largest one is the channel with the deepest
    // reduction. Without channels the 0 becomes gain 1.
    for (int32_t c = 0; c < channelRecordCount; ++c) held = std::max(held, channelRecords[c].held);
    return YGainReductionMeterSourceDetail::ToGain(held);
}

double YGainReductionMeterSource::GetMaximum() const noexcept {
    return YGainReductionMeterSourceDetail::ToGain(overall.maximum);
}

double YGainReductionMeterSource::GetChannelCurrent(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    return record ? YGainReductionMeterSourceDetail::ToGain(std::sqrt(record->value)) : defaultValue;
}

double YGainReductionMeterSource::GetChannelHeld(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    return record ? YGainReductionMeterSourceDetail::ToGain(record->held) : defaultValue;
}

double YGainReductionMeterSource::GetChannelMaximum(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    return record ? YGainReductionMeterSourceDetail::ToGain(record->maximum) : defaultValue;
}

double YGainReductionMeterSource::PushValue(double x) noexcept {
    const double a = 1 / std::max(std::min(x, 1.0), 1e-5);
    // A NaN input passes through both limits above and is caught here as no reduction.
    const double attenuation = std::isfinite(a) ? a : 1.0;
    // The new value replaces the old one at once, without the release that UpdateChannel applies.
    overall.value = attenuation * attenuation;
    overall.maximum = std::max(overall.maximum, attenuation);
    return attenuation;
}

void YGainReductionMeterSource::ProcessBlock(const float* const* blocks, int32_t count,
                                             int32_t channels) noexcept {
    // The smallest gain is the deepest reduction.
    ProcessChannels(blocks, count, channels, [](double a, double b) { return std::min(a, b); });
}

double YGainReductionMeterSource::ChannelBlockValue(int32_t, const float* samples,
                                                    int32_t count) const noexcept {
    if (!samples || count < 1) return defaultValue;
    float low = samples[0];
    for (int32_t i = 1; i < count; ++i) low = std::min(low, samples[i]);
    return low;
}

void YGainReductionMeterSource::UpdateChannel(int32_t channel, double x, int32_t count) noexcept {
    if (channel < 0 || channel >= channelRecordCount) return;
    YMeterChannel& record = channelRecords[channel];
    const double a = YGainReductionMeterSourceDetail::ToAttenuation(x);
    // The cap applies to the ballistic value alone: a gain of 0.001 gives 1000 for hold and
    // maximum but 100 here.
    const double ballistic = std::min(a, 100.0);
    // The release factor is raised to the sample count, so the decay does not depend on the block
    // size. It acts on the square: an old 100 decayed by 0.5 is 50, which beats a new factor of 2
    // (squared 4) and reads as gain 0.14.
    record.value = std::max(ballistic * ballistic, std::pow(record.release, count) * record.value);
    Hold(record, a, count);
    overall.maximum = std::max(overall.maximum, a);
}
