#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "dsp/YMeterGraphBase.h"
#include "gui/controls/YBarMeter.h"
#include "runtime/YEvent.h"

class YButton;
class YControl;
class YLevelMeter;
class YPanel;
class YStatic;

// What a level meter shows: the level-meter values of its holder, as display
// positions 0..1 per channel and as texts.
// Threads: the GUI thread (the holder feeds its values on the audio thread).
class YLevelMeterValues {
public:
    virtual ~YLevelMeterValues() = default;
    virtual int32_t GetChannelCount() const = 0;
    // Channel -1: the one value of a mono source.
    virtual double GetLevel(int32_t channel) const = 0;
    virtual double GetPeak(int32_t channel) const = 0;
    // The overall value (channel -1) or a channel's, of the first or the
    // second kind.
    virtual YString GetValueText(int32_t channel, bool secondKind, bool flag) const = 0;
};

// The base of the GUI's meter graphs: the values they show, a name and
// the texts (YMeterGraphBase is what the meters hold of them).
// Threads: the GUI thread; the feed switches also on the audio thread.
class YMeterGraph : public YMeterGraphBase {
public:
    explicit YMeterGraph(const YString& name) : YMeterGraphBase(name) {}
    ~YMeterGraph() override = default;

    YLevelMeterValues* source = nullptr;
    int32_t channelsToShow = 2;
    bool defaultEnabled = true;
    // Which of the source's two values the texts show.
    bool secondKind = false;
    YString texts[2];
};

// A meter channel: a bar with the level below the peak, and with texts a
// button at its end that shows the channel's value (font, width for a
// horizontal bar, height for a vertical one); a click on either resets.
class YLevelMeterChannel : public YBarMeter {
public:
    YLevelMeterChannel(YControl* parent, const YString& id, YLevelMeter& meter, bool texts = false,
                       bool horizontal = false, int32_t font = 0, int32_t width = 40, int32_t height = 16);
    int32_t OnEvent(YInputEvent& event) override;

    double level = 0, peak = 0;

private:
    void OnTextClick(YClickRecord*);
    YLevelMeter& meter;
};

// Levels and peaks of a source, a bar per channel, in a panel with the
// meter's name and an optional button that shows the current value. A click
// on a channel or the button resets every meter of the owner; with Ctrl only
// this one.
// Threads: the GUI thread.
class YLevelMeter : public YMeterGraph {
public:
    static constexpr int32_t kPixelsPerChannel = 50, kShortestPanel = 100;
    // The panel's least extent across the channels.
    static constexpr int32_t kBarsAcross = 120;

    explicit YLevelMeter(const YString& name);
    // A meter that goes while its container stays takes its panel with it.
    ~YLevelMeter() override;

    // A panel named by the meter's name in container, built and remembered.
    YControl* CreateControl(YControl* container) override;
    void BuildPanel(const YString& panelName);
    // Panel and channel visibility, and the panel's length: 50 pixels per
    // shown channel, at least 100. The panel's layouts place its parts.
    void UpdateVisibility() override;
    // Levels, peaks and texts into the controls; only channels the source
    // has and a control shows.
    void Update() override;
    void Reset() override { ++resets; }
    // The container went (the editor closed) and took the panel with it.
    void ForgetControls() noexcept override;
    // GUI tick: the feed follows whether the panel can be seen (a panel in a
    // hidden holder is not fed); without a panel the flag stays as it is.
    void FollowPanelOnScreen() override;
    void OnClick(bool ctrl);
    virtual void SetChannelValues(int32_t channel, double level, double peak);

    YPanel* GetPanel() const noexcept { return panel; }
    int32_t GetChannelControlCount() const noexcept { return int32_t(channels.size()); }
    YLevelMeterChannel* GetChannelControl(int32_t i) const { return channels[size_t(i)]; }
    YButton* GetContentButton() const noexcept { return content; }
    // Resets of this meter alone.
    int32_t resets = 0;

private:
    void OnContentClick(YClickRecord*);
    static void ShowText(YButton& button, const YString& text);
    void OnPanelDestroyed(YControlRecord* record);
    uint8_t Flags() const { return meters ? meters->GetDisplayFlags() : YLevelMeterHost::kContentButton; }

    YPanel* panel = nullptr;
    YStatic* nameControl = nullptr;
    YButton* content = nullptr;
    std::vector<YLevelMeterChannel*> channels;
};
