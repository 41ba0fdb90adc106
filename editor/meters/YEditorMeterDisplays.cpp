/*
 * Builds the concrete meter widgets behind two maker interfaces. Each call returns a new object
 * that the caller owns, while the unit or history handed in is only referred to and must outlive
 * the display.
 */
#include "editor/meters/YEditorMeterDisplays.h"

#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"
#include "editor/meters/YUnitLevelMeter.h"

YEditorMeterDisplays& YEditorMeterDisplays::Get() noexcept {
    // Created on the first call; the language makes that initialisation happen once even with
    // concurrent callers.
    static YEditorMeterDisplays displays;
    return displays;
}

std::unique_ptr<YMeterGraphBase> YEditorMeterDisplays::MakeLevelMeter(const YString& name, YDSPUnit& unit) {
    return std::make_unique<YUnitLevelMeter>(name, unit);
}

std::unique_ptr<YMeterDisplay> YEditorMeterDisplays::MakeValueDisplay(const YString& caption,
                                                                      YDSPUnit& unit) {
    auto value = std::make_unique<YMeterValueDisplay>(caption);
    value->source = &unit;
    return value;
}

std::unique_ptr<YMeterDisplay> YEditorMeterDisplays::MakeHistoryDisplay(const YString& name,
                                                                        const YString& caption,
                                                                        YLevelHistory& history) {
    auto display = std::make_unique<YHistoryDisplay>(name, &history);
    display->caption = caption;
    // Replaces the defaults of 0..1 with the flag off: a history display starts with 0.8..1 and
    // the flag on.
    display->rangePair[0] = 0.8f;
    display->rangePair[1] = 1.0f;
    display->rangeFlag = 1;
    return display;
}
