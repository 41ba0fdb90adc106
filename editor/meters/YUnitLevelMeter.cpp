/*
 * Turns a unit's current and held values into bar positions and texts. A negative channel asks for
 * the overall value; other channels use their own value or fall back to the overall one.
 */
#include "editor/meters/YUnitLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace {

// A unit without per-channel values answers -1 for them.
double ChannelOr(double channelValue, double overall) {
    // Zero is a real reading; only a negative value falls back.
    return channelValue < 0 ? overall : channelValue;
}

// A bar position in 0..1; a non-finite one shows as empty.
double BarPosition(double position) {
    // The finite test comes first because clamp would pass NaN through. Positive infinity also
    // gives 0, not a full bar.
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

} // namespace

double YUnitLevelMeter::GetLevel(int32_t channel) const {
    const double value =
        channel < 0 ? unit.GetCurrent() : ChannelOr(unit.GetChannelCurrent(channel), unit.GetCurrent());
    return BarPosition(unit.ToBarPosition(value));
}

double YUnitLevelMeter::GetPeak(int32_t channel) const {
    const double value =
        channel < 0 ? unit.GetHeld() : ChannelOr(unit.GetChannelHeld(channel), unit.GetHeld());
    return BarPosition(unit.ToBarPosition(value));
}

YString YUnitLevelMeter::GetValueText(int32_t channel, bool secondKind, bool flag) const {
    double value = 0;
    // Picks the same values as the bars, but formats them before any mapping or clamping to 0..1.
    if (secondKind)
        value = channel < 0 ? unit.GetHeld() : ChannelOr(unit.GetChannelHeld(channel), unit.GetHeld());
    else
        value =
            channel < 0 ? unit.GetCurrent() : ChannelOr(unit.GetChannelCurrent(channel), unit.GetCurrent());
    return unit.FormatValue(value, flag);
}
