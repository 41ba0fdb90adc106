#pragma once
#include <cstdint>

#include "core/YString.h"
#include "dsp/YMeterFeedTarget.h"
#include "runtime/YEvent.h"

class YControl;
class YMeterGraphBase;

// What a level meter reads of the meters it is registered with; the
// plug-in's meters implement it.
// Threads: the GUI thread.
class YLevelMeterHost {
public:
    // Display flags bits.
    static constexpr uint8_t kHorizontal = 0x01, kContentButton = 0x02, kChannelTexts = 0x04,
                             kTextFlag = 0x08;

    virtual ~YLevelMeterHost() = default;
    // Every meter and time graph of the owner back to silence.
    virtual void ResetAllMeters() = 0;
    virtual uint8_t GetDisplayFlags() const { return kContentButton; }
    // Layout number i (0..4): 1, 0, 40, 80, 30. A level meter's panel takes
    // the name's font from 0 and its width beside horizontal bars from 3,
    // the font of the value texts from 1 and their width from 2.
    virtual int32_t GetLayoutNumber(int32_t i) const;
    static int32_t DefaultLayoutNumber(int32_t i) noexcept;
    virtual int32_t GetMaxShownChannels() const { return 8; }
};

// The argument record of a meter graph's released event.
struct YMeterGraphEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YMeterGraphBase* graph = nullptr;
};

// A meter graph as the meters own it: what they set up, reset, update and
// place in the editor's container. The graphs are GUI controls' models
// (gui/displays/YMeterGraph); the meters and the sources that feed them know
// them only through this. Shown and enabled from the start; the owner feeds
// the graph's source while its meters say so (YMeterFeedTarget).
// Threads: the GUI thread; the feed switches also on the audio thread.
class YMeterGraphBase : public YEventReceiver, public YMeterFeedTarget {
public:
    explicit YMeterGraphBase(const YString& graphName = YString())
        : YMeterFeedTarget(true), name(graphName) {}
    ~YMeterGraphBase() override = default;

    virtual void Reset() {}
    // The graph's control inside container, or null.
    virtual YControl* CreateControl(YControl* container) = 0;
    // The container went (the editor closed) and took the controls with it.
    virtual void ForgetControls() noexcept {}
    // GUI tick: the feed follows whether the graph's control can be seen.
    virtual void FollowPanelOnScreen() {}
    virtual void UpdateVisibility() {}
    virtual void Update() {}

    // Runs, immediately, when the meters let go of the graph, before they
    // delete it: whoever feeds its source forgets both.
    YEvent<YMeterGraphEventRecord> released;
    YLevelMeterHost* meters = nullptr;
    YString name;
};
