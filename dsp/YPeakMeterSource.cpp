/*
 * Measures the largest absolute sample in a channel's block and keeps for each channel the latest
 * value, a held peak and the maximum since the last Reset. ChannelBlockValue finds the peak of one
 * block; UpdateChannel stores a value in the channel's record and passes it to Hold. Setup, Reset
 * and the two history methods call YDSPUnit first and then bring the channel records into line.
 */
#include "dsp/YPeakMeterSource.h"

#include <algorithm>
#include <cmath>

void YPeakMeterSource::Setup(int32_t newChannelCount, double newTime) {
    YDSPUnit::Setup(newChannelCount, newTime);
    // A changed count means a new array, into which the channels common to both are carried over:
    // going from 2 to 6 keeps the first two and starts four fresh records.
    if (channelRecordCount != channelCount) {
        auto records = std::make_unique<YMeterChannel[]>(size_t(channelCount));
        for (int32_t c = 0; c < std::min(channelCount, channelRecordCount); ++c) {
            records[c].value = channelRecords[c].value;
            records[c].held = channelRecords[c].held;
            records[c].holdCounter = channelRecords[c].holdCounter;
            records[c].maximum = channelRecords[c].maximum;
            records[c].history = std::move(channelRecords[c].history);
            records[c].position = channelRecords[c].position;
        }
        channelRecords = std::move(records);
        channelRecordCount = channelCount;
    }
    for (int32_t c = 0; c < channelCount; ++c) {
        SetChannelTime(channelRecords[c], newTime);
        FreeHistoryInUse(channelRecords[c]);
    }
}

void YPeakMeterSource::Reset() noexcept {
    YDSPUnit::Reset();
    for (int32_t c = 0; c < channelRecordCount; ++c) {
        YMeterChannel& record = channelRecords[c];
        record.maximum = defaultValue;
        record.value = record.held = 0;
        record.holdCounter = 0;
    }
}

void YPeakMeterSource::ClearHistory() noexcept {
    YDSPUnit::ClearHistory();
    for (int32_t c = 0; c < channelRecordCount; ++c) FillHistory(channelRecords[c], defaultValue);
}

void YPeakMeterSource::SetHistoryPosition(int32_t index) noexcept {
    YDSPUnit::SetHistoryPosition(index);
    for (int32_t c = 0; c < channelRecordCount; ++c) MoveHistoryPosition(channelRecords[c], index);
}

const YMeterChannel* YPeakMeterSource::GetChannel(int32_t channel) const noexcept {
    return channel >= 0 && channel < channelRecordCount ? &channelRecords[channel] : nullptr;
}

double YPeakMeterSource::GetHeld() const noexcept {
    double held = 0;
    for (int32_t c = 0; c < channelRecordCount; ++c) held = std::max(held, GetChannelHeld(c));
    return held;
}

double YPeakMeterSource::GetChannelCurrent(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    // UpdateChannel stores the square, so the root gives back the level: 0.5 is kept as 0.25 and
    // read as 0.5.
    return record ? std::sqrt(record->value) : defaultValue;
}

double YPeakMeterSource::GetChannelHeld(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    return record ? record->held : defaultValue;
}

double YPeakMeterSource::GetChannelMaximum(int32_t channel) const noexcept {
    const YMeterChannel* record = GetChannel(channel);
    return record ? record->maximum : defaultValue;
}

void YPeakMeterSource::ProcessBlock(const float* const* blocks, int32_t count, int32_t channels) noexcept {
    ProcessChannels(blocks, count, channels, [](double a, double b) { return std::max(a, b); });
}

double YPeakMeterSource::ChannelBlockValue(int32_t, const float* samples, int32_t count) const noexcept {
    if (!samples) return defaultValue;
    if (count < 1) return 0;
    float peak = 0;
    // NaN fails the comparison and is left out.
    for (int32_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        if (magnitude > peak) peak = magnitude;
    }
    // The cap turns an infinite peak into 1e10, whose square in UpdateChannel stays finite.
    return std::min(double(peak), 1e10);
}

void YPeakMeterSource::Hold(YMeterChannel& record, double v, int32_t count) noexcept {
    record.holdCounter += count;
    // A higher value takes over at once, a lower or equal one only when the hold has run out. With
    // a holdLength of 1000 and blocks of 400, a peak survives two lower blocks (counter 400, then
    // 800) and gives way at the third (1200).
    if (v > record.held || record.holdCounter >= record.holdLength) {
        record.held = v;
        record.holdCounter = 0;
    }
    record.maximum = std::max(record.maximum, v);
}

void YPeakMeterSource::UpdateChannel(int32_t channel, double x, int32_t count) noexcept {
    if (channel < 0 || channel >= channelRecordCount) return;
    YMeterChannel& record = channelRecords[channel];
    record.value = x * x;
    Hold(record, x, count);
    overall.maximum = std::max(overall.maximum, x);
}
