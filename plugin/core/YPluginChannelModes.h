#pragma once
#include <cstdint>

#include "plugin/core/YChannelModes.h"
#include "plugin/core/YSurroundSettings.h"

class YAudioPlugin;

// The plug-in's channel-mode staging: the stage that set-up derives from the
// stored mode and the surround settings, the surround settings themselves,
// and what the stage calls back on its plug-in (the output stage's mode
// delay lines and the plug-in's ProcessBypassed).
// Threads: set up with both plug-in locks held exclusively; the stage and
// the callbacks run on the audio thread; the surround settings are written
// on the UI thread by edits and state loads.
class YPluginChannelModes final : public YChannelModeHost {
public:
    explicit YPluginChannelModes(YAudioPlugin& plugin) : plugin(plugin) {}
    YPluginChannelModes(const YPluginChannelModes&) = delete;
    YPluginChannelModes& operator=(const YPluginChannelModes&) = delete;

    YChannelModeStage& GetStage() noexcept { return stage; }
    const YChannelModeStage& GetStage() const noexcept { return stage; }
    YSurroundSettings& GetSurroundSettings() noexcept { return surroundSettings; }

    int32_t GetModeDelayLineCount() const override;
    void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n) override;
    void ProcessBypassed(float* channel, int32_t n, int32_t flag) override;

private:
    YAudioPlugin& plugin;
    YChannelModeStage stage;
    YSurroundSettings surroundSettings;
};
