#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/YLabelRef.h"
#include "gui/core/YControl.h"
#include "gui/core/YSwitchItem.h"
#include "runtime/YLock.h"

// The argument of an event-source control's value event.
struct YValueRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    int64_t value = 0;
};

// The static text control: a control that shows a label (its text), with a
// lock for the label and display flags.
// Stand-in: until the standard controls measure their labels through the
// window's fonts, a label asks for 8 pixels a character and 16 more, 20 high.
// Threads: the GUI thread; the label under the lock.
class YStaticBase : public YControl {
public:
    YStaticBase(YControl* parent, const YString& id, const YLabelRef& label);

    YLabelRef GetLabel() const;
    void SetLabel(const YLabelRef& label);
    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;

    uint8_t displayFlags = 0;

protected:
    mutable YCriticalSection labelLock;
    YLabelRef label;
};

// The label beside a control ("static", control type 7).
class YLabel : public YStaticBase {
public:
    YLabel(YControl* parent, const YString& id, const YString& text);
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

// A push button: a click (a left release inside it, or Enter while it is a
// default button) runs its click event and its click action at once; a
// button with a result value then closes its window with that result. A
// default button is drawn bold and sees the input that no control of its
// window took.
class YButton : public YEventStatic {
public:
    static constexpr uint8_t kDefault = 0x04;
    using Action = std::shared_ptr<std::function<void()>>;

    YButton(YControl* parent, const YString& id, const YLabelRef& caption, Action action = nullptr);
    static YButton* ConstructWithHandler(YControl* parent, const YString& id, const YLabelRef& caption,
                                         Action action);

    void MakeDefault();
    // Replaces the click action under the button's lock.
    void SetAction(Action action);
    Action GetAction() const;
    // Called with the new action.
    virtual void OnActionChanged(const Action&) {}
    void Click();

    int32_t OnEvent(YInputEvent& event) override;
    // Enter: pressed on the key-down, clicked on the key-up.
    int32_t HandleUnclaimedInput(YInputEvent& event) override;
    void Paint(YDrawer& drawer) override;

    int32_t resultValue = 0;
    uint8_t buttonFlags = 0;
    YEvent<YClickRecord> clickEvent;

private:
    mutable YCriticalSection actionLock;
    Action action;
    bool keyPressed = false;
};

// A label for control at the front of parent's last layout (a new
// two-column grid when parent has none), then control; the control's label
// follows it in enabling and showing.
YLabel* CreateControlLabel(YControl* parent, const YString& text, YControl* control);
// Posts the control's change event for the GUI tick.
bool PostOwnerEventA(YControl& control);
