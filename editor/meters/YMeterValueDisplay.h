#pragma once
#include <cstdint>

#include "gui/displays/YMeterValue.h"
#include "plugin/core/YMeterDisplay.h"

// A meter source's named value display: the meter value's look (shown,
// alpha, colour and its style), kept in the meters' settings as the
// display's sub-item, with the value's range pair and range flag (a new one
// carries the meter values' defaults: range 0..1, flag off).
// Threads: settings on the UI thread; the visibility bytes as the base says.
class YMeterValueDisplay : public YMeterDisplay {
public:
    explicit YMeterValueDisplay(const YString& displayName = YString())
        : YMeterDisplay(displayName), look(displayName) {}

    // The look's keys; a load that finds no sub-item restores the defaults.
    void Store(YXMLStore& store) override { look.Store(store); }
    void RestoreDefaults() override;

    YMeterValue look;
    float rangePair[2] = {0.0f, 1.0f};
    int32_t rangeFlag = 0;
};
