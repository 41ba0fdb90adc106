#pragma once
#include <cstdint>

#include "gui/core/ControlTimer.h"
#include "plugin/core/YSignalCapture.h"

class YAudioPluginBase;
class YTunerDisplay;

// Feeds a tuner display from the plug-in's audio: its tracker and string
// analyser take the tuner slot of their source in the plug-in's analyzer
// holder, so that the first channel captured for that source reaches them
// after every sub-block. On the GUI tick the feed passes the display's
// switches to the audio side, sets the analyses up again when the
// plug-in's rate changed, and repaints the display.
// Threads: the GUI thread; the audio thread reads the slot under the
// holder's lock, which it only tries.
class YTunerFeed : public ControlTimer {
public:
    static constexpr int32_t kTickMilliseconds = 50;

    // slot 0..15 (source - 1). Takes the slot (a tuner there before is
    // replaced) and switches the holder on.
    YTunerFeed(YAudioPluginBase& plugin, int32_t slot, YTunerDisplay& display);
    // Leaves the slot; the holder goes off when no slot holds anything.
    ~YTunerFeed() override;

    void OnTimer() override;
    YTunerAnalysis& GetAnalysis() noexcept { return analysis; }
    double GetSampleRate() const noexcept { return rate; }

private:
    void ApplySwitches() noexcept;
    void SetUp(double sampleRate);

    YAudioPluginBase& plugin;
    int32_t slot;
    YTunerDisplay& display;
    YTunerAnalysis analysis;
    double rate = 0.0;
};
