#pragma once
#include <memory>

#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"

// The editor's meter displays, as the meters and the meter sources ask for
// them: a YUnitLevelMeter's bars for a level source, a YMeterValueDisplay
// for a caption and a YHistoryDisplay for a level history. One object
// serves every plug-in of the process.
// Threads: UI.
class YEditorMeterDisplays final : public YLevelMeterMaker, public YMeterDisplayMaker {
public:
    static YEditorMeterDisplays& Get() noexcept;

    std::unique_ptr<YMeterGraphBase> MakeLevelMeter(const YString& name, YDSPUnit& unit) override;
    std::unique_ptr<YMeterDisplay> MakeValueDisplay(const YString& caption, YDSPUnit& unit) override;
    std::unique_ptr<YMeterDisplay> MakeHistoryDisplay(const YString& name, const YString& caption,
                                                      YLevelHistory& history) override;
};
