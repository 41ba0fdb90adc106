#pragma once
#include <cstdint>

#include "gui/controls/YStaticControls.h"
#include "gui/core/YSwitchItem.h"

// The argument of an event-source control's value event.
struct YValueRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    int64_t value = 0;
};

// A static text control that is also an event source: its enable event runs
// when ExpandAndEnable reaches it, its value event when FireEvent is called.
class YEventStatic : public YStaticBase {
public:
    YEventStatic(YControl* parent, const YString& id);
    YEventStatic(YControl* parent, const YString& id, const YLabelRef& label);

    void ExpandAndEnable() override;
    // Runs the value event at once; true when a handler ran.
    bool FireEvent(int64_t value) override;
    // Raises the manual event at once, so that its handlers open the
    // sub-windows the control leads to (YManualGenerator::OpenSubWindow).
    void AddManualSubPages(YManualGenerator& generator) override;

    YEvent<YControlRecord> enableEvent;
    YEvent<YValueRecord> valueEvent;
    YEvent<YManualEventRecord> manualEvent;
};
