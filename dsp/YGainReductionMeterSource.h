#pragma once
#include "dsp/YPeakMeterSource.h"

// Gain-reduction meter: measures gains (1 = no reduction) and keeps their
// reciprocals, attenuation factors of at least 1; every getter turns them
// back into gains, so the maximum is the deepest reduction. Gains above
// 0.99999 count as 1 and below 1e-5 as 1e-5 (100 dB); the ballistic value
// never exceeds 100 (40 dB).
class YGainReductionMeterSource : public YPeakMeterSource {
public:
    YGainReductionMeterSource();

    double ToBarPosition(double value) const noexcept override;
    double ToGraphPosition(double value) const noexcept override;
    double GetCurrent() const noexcept override;
    double GetHeld() const noexcept override;
    double GetMaximum() const noexcept override;
    double GetChannelCurrent(int32_t channel) const noexcept override;
    double GetChannelHeld(int32_t channel) const noexcept override;
    double GetChannelMaximum(int32_t channel) const noexcept override;
    double PushValue(double x) noexcept override;
    void ProcessBlock(const float* const* blocks, int32_t count, int32_t channels) noexcept override;
    double ChannelBlockValue(int32_t channel, const float* samples, int32_t count) const noexcept override;
    void UpdateChannel(int32_t channel, double x, int32_t count) noexcept override;
};
