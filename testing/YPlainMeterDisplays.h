#pragma once
#include <memory>

#include "plugin/core/YMeterDisplay.h"
#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"

// Meter displays without controls, for the tests of the audio side: a level
// meter that makes no control, and value and history displays that keep only
// what every meter display keeps. They switch the feeding as the editor's do.
class YPlainMeterDisplays final : public YLevelMeterMaker, public YMeterDisplayMaker {
public:
    struct LevelMeter final : YMeterGraphBase {
        using YMeterGraphBase::YMeterGraphBase;
        YControl* CreateControl(YControl*) override { return nullptr; }
    };

    std::unique_ptr<YMeterGraphBase> MakeLevelMeter(const YString& name, YDSPUnit&) override {
        return std::make_unique<LevelMeter>(name);
    }
    std::unique_ptr<YMeterDisplay> MakeValueDisplay(const YString& caption, YDSPUnit& unit) override {
        auto display = std::make_unique<YMeterDisplay>(caption);
        display->source = &unit;
        return display;
    }
    std::unique_ptr<YMeterDisplay> MakeHistoryDisplay(const YString& name, const YString& caption,
                                                      YLevelHistory& history) override {
        auto display = std::make_unique<YMeterDisplay>(name);
        display->caption = caption;
        display->source = &history;
        return display;
    }
};
