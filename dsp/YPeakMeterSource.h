#pragma once
#include <cstdint>
#include <memory>

#include "dsp/YDSPUnit.h"

// Per-channel peak meter: each channel's block value is its largest
// magnitude; the overall value follows the loudest channel.
class YPeakMeterSource : public YDSPUnit {
public:
    void Setup(int32_t newChannelCount, double newTime) override;
    void Reset() noexcept override;
    void ClearHistory() noexcept override;
    void SetHistoryPosition(int32_t index) noexcept override;
    double GetHeld() const noexcept override;
    double GetChannelCurrent(int32_t channel) const noexcept override;
    double GetChannelHeld(int32_t channel) const noexcept override;
    double GetChannelMaximum(int32_t channel) const noexcept override;
    void ProcessBlock(const float* const* blocks, int32_t count, int32_t channels) noexcept override;
    double ChannelBlockValue(int32_t channel, const float* samples, int32_t count) const noexcept override;
    void UpdateChannel(int32_t channel, double x, int32_t count) noexcept override;

    const YMeterChannel* GetChannel(int32_t channel) const noexcept;

protected:
    // Raises the channel's held value (or renews it after the hold length)
    // and its maximum to v.
    static void Hold(YMeterChannel& record, double v, int32_t count) noexcept;

    std::unique_ptr<YMeterChannel[]> channelRecords;
    int32_t channelRecordCount = 0;
};
