#pragma once
#include <cstdint>

#include "dsp/YDSPUnit.h"
#include "gui/displays/YLevelMeter.h"

// The level meter of a meter source: its bars show the unit's current and
// held values, per channel where the unit keeps them, else the overall one.
// The unit is owned by the meters with this meter and outlives it.
// Threads: the GUI thread, reading what the audio thread measures (the
// owner's update step holds the lock that keeps the unit alive).
class YUnitLevelMeter : public YLevelMeter, public YLevelMeterValues {
public:
    YUnitLevelMeter(const YString& name, YDSPUnit& meterUnit) : YLevelMeter(name), unit(meterUnit) {
        source = this;
    }

    int32_t GetChannelCount() const override { return unit.GetChannelCount(); }
    double GetLevel(int32_t channel) const override;
    double GetPeak(int32_t channel) const override;
    YString GetValueText(int32_t channel, bool secondKind, bool flag) const override;

private:
    YDSPUnit& unit;
};
