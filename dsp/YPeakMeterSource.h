#pragma once
#include <algorithm>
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
    // Updates each channel from its block and pushes what pick makes of the
    // channels' block values, taken in channel order.
    template <typename Pick>
    void ProcessChannels(const float* const* blocks, int32_t count, int32_t channels, Pick pick) noexcept {
        channels = std::min(channels, channelRecordCount);
        if (channels < 1) return;
        double picked = 0;
        for (int32_t c = 0; c < channels; ++c) {
            const double x = ChannelBlockValue(c, blocks ? blocks[c] : nullptr, count);
            UpdateChannel(c, x, count);
            picked = c == 0 ? x : pick(picked, x);
        }
        PushValue(picked);
    }
    // Raises the channel's held value (or renews it after the hold length)
    // and its maximum to v.
    static void Hold(YMeterChannel& record, double v, int32_t count) noexcept;

    std::unique_ptr<YMeterChannel[]> channelRecords;
    int32_t channelRecordCount = 0;
};
