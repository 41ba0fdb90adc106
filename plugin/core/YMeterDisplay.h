#pragma once
#include <atomic>
#include <cstdint>

#include "core/YString.h"
#include "dsp/YDSPUnit.h"
#include "dsp/YMeterFeedTarget.h"
#include "runtime/YEvent.h"

// What the meters and the meter sources hold of a meter display. The audio
// side reads a display only as YMeterFeedTarget.

struct YXMLStore;
class YMeterDisplay;

// The argument record of a display's released event.
struct YMeterDisplayEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YMeterDisplay* display = nullptr;
};

// The base of the meter displays the meters own (value displays, histories).
// What every meter display holds: its source unit, two visibility bytes
// (shown, enabled), the range, mode and style settings, a name and a caption.
// The released event runs, immediately, when the meters let go of the display
// (the editor closes), before the display is deleted.
// Threads: settings on the UI thread; the visibility bytes and the meters are
// also read on the audio thread (YMeterFeedTarget).
class YMeterDisplay : public YMeterFeedTarget {
public:
    explicit YMeterDisplay(const YString& displayName = YString()) : name(displayName) {}
    YMeterDisplay(const YMeterDisplay&) = delete;
    YMeterDisplay& operator=(const YMeterDisplay&) = delete;
    virtual ~YMeterDisplay() = default;

    // GUI tick: takes the source's current value.
    virtual void Update();
    // What the meters ask of their graphs and displays: set-up for a channel
    // count and rate, reset (graphs), and the display's own settings in a
    // sub-item of the meters' settings; RestoreDefaults when a load finds
    // none. The base keeps nothing of its own.
    virtual void Setup(int32_t /*channels*/, double /*sampleRate*/) {}
    virtual void Reset() noexcept {}
    virtual void Store(YXMLStore& /*store*/) {}
    virtual void RestoreDefaults() {}

    YDSPUnit* source = nullptr;
    int32_t rangeSetting[2] = {0, 0};
    int32_t mode = 0;
    int32_t style = 0;
    YString name;
    YString caption;
    double value = 0;
    YEvent<YMeterDisplayEventRecord> released;
};
