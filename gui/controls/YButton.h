#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/controls/YEventStatic.h"
#include "gui/controls/YValueLink.h"
#include "gui/core/ControlTimer.h"

// The push button: plain buttons, the standard dialog buttons, switch
// buttons bound to a bool, members of a radio group that share one integer,
// default buttons that take Enter anywhere in their window, and buttons
// without a background that show only a translucent highlight. A click is a
// left release over the button that was pressed on it, or Enter; it toggles
// a switch button, posts the change event and the click event (run at once,
// followed by the window's end, for a button with a modal result).
// Threads: the GUI thread.
class YButton : public YEventStatic {
public:
    using Action = std::shared_ptr<std::function<void()>>;

    // Flags A.
    static constexpr uint8_t kSwitchedLabel = 0x01, kMousePressed = 0x02, kKeyPressed = 0x04,
                             kSwitchable = 0x10, kSwitchOnClick = 0x20, kUnswitchable = 0x40,
                             kImageLabel = 0x80;
    // Flags B.
    static constexpr uint8_t kColoredByState = 0x01, kHighlightAsIs = 0x02, kDefault = 0x04;
    // The standard kinds of ConstructStandard.
    enum Kind : int32_t { kOk = 0, kCancel = 1, kClose = 2, kYes = 3, kNo = 4, kProcess = 5 };

    YButton(YControl* parent, const YString& id, const YLabelRef& caption, Action action = nullptr);
    // A switch button over an outside bool (null: its own).
    YButton(YControl* parent, const YString& id, const YLabelRef& caption, bool* switched);
    ~YButton() override;
    static YButton* ConstructWithHandler(YControl* parent, const YString& id, const YLabelRef& caption,
                                         Action action);
    // An on/off switch that shows label's content itself (shared, so a later
    // change of that content shows here too) and keeps its state in *state,
    // which must outlive the button; null: its own bool, starting off.
    static YButton* ConstructToggle(YControl* parent, const YString& id, const YLabelRef& label, bool* state);
    // "Ok", "Cancel", "Close", "Yes", "No" or "Process" with its modal result.
    static YButton* ConstructStandard(YControl* parent, const YString& id, int32_t kind);

    // Every switch and highlight setting back to a plain push button's.
    void ResetSwitchState();
    bool IsSwitched() const noexcept;
    // A group member is selected (on is not looked at); a plain switch
    // button takes on.
    void SetSwitched(bool on);
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    // Joins the group that shares the integer (null: leaves it).
    void SetGroupLink(int32_t* value);
    // Binds the switched state by the link rule.
    void SetSwitchedLink(const YValueLink<bool>& link);
    void SetAlternateLink(const YValueLink<bool>& link);
    void SetBackgroundMode(bool show);
    void SetSwitchedLabel(const YLabelRef& shown);
    void ClearSwitchedLabel();
    void SetAlternateLabel(const YLabelRef& shown);
    void SetImageLabel(const YLabelRef& shown);

    void MakeDefault();
    // Replaces the click action, which runs with the click event.
    void SetAction(Action action);
    Action GetAction() const;

    virtual void Click();
    // A press at a point (window coordinates); false refuses it.
    virtual bool OnPress(YPoint at);
    virtual void OnRelease(YPoint at);
    virtual void OnKeyPress() {}
    virtual void OnKeyRelease();

    void ReadAttributes(YXMLItem& element) override;
    void Arrange() override;
    uint8_t GetEffectiveEnabled() override;
    bool PaintDecoration(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    // Enter for a default button: pressed on the key-down, clicked on the
    // key-up that follows it.
    int32_t HandleUnclaimedInput(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    YLabelRef GetLabel(YDrawer* drawer = nullptr, YPoint size = {}) const override;

    // 0 none, 1 ok, 2 cancel, 3 yes, 4 no.
    int32_t resultValue = 0;
    uint8_t buttonFlags = 0;
    uint8_t switchFlags = kSwitchOnClick;
    int32_t switchedValue = 0;
    int32_t unswitchedValue = -1;
    // The next member of the radio ring, or null.
    YButton* nextMember = nullptr;
    int32_t highlightColorIndex = -1;
    uint32_t highlightColor = 0x00FFFFFF;
    uint8_t pressHighlight = 255;
    uint8_t highlightOpacity = 255;
    int8_t fillMode = -1;
    YEvent<YClickRecord> clickEvent;

protected:
    void OnLabelChanged(YLabelRef& changed) override;
    // Presses and releases repaint; key presses also re-arrange.
    void ShowPressChange(bool arrange);

private:
    // Selects this group member (or switches it off when unswitchable and
    // selected already).
    void SelectInGroup();
    void RunAction(YClickRecord*);
    // The face of a button with background, until the style paints buttons.
    void PaintFace(YDrawer& drawer, uint8_t state);
    // The highlight of a button without background.
    void PaintHighlight(YDrawer& drawer, uint8_t state);

    YLabelRef switchedLabel{nullptr};
    YLabelRef alternateLabel{nullptr};
    YLabelRef imageLabel{nullptr};
    YValueLink<bool> switchedState;
    YValueLink<bool> alternateState;
    int32_t* groupValue = nullptr;
    mutable YCriticalSection actionLock;
    Action action;
    bool actionConnected = false;
    // Enter went down while this default button saw it.
    bool defaultKeyPressed = false;
};

// A button that clicks on the press and repeats the click while it is held:
// the first repeat after 500 ms, then each interval 0.9 times the last, at
// least 40 ms. It does not click on the release.
class YRepeatButton : public YButton {
public:
    static constexpr int32_t kFirstDelay = 500, kMinimumInterval = 40;

    YRepeatButton(YControl* parent, const YString& id, const YLabelRef& caption);
    ~YRepeatButton() override;

    void Arrange() override;
    bool OnPress(YPoint at) override;
    void OnRelease(YPoint at) override;
    void OnKeyPress() override;
    void OnKeyRelease() override;
    void StopRepeat() noexcept;
    bool IsRepeating() const noexcept { return timer.IsRunning(); }
    int32_t GetInterval() const noexcept { return interval; }

    int32_t firstDelay = kFirstDelay;
    int32_t minimumInterval = kMinimumInterval;

private:
    class RepeatTimer : public ControlTimer {
    public:
        explicit RepeatTimer(YRepeatButton& owner) : owner(owner) {}
        void OnTimer() override { owner.OnRepeatTimer(); }

    private:
        YRepeatButton& owner;
    };
    void StartRepeat();
    void OnRepeatTimer();

    RepeatTimer timer{*this};
    int32_t interval = kFirstDelay;
};

// A label for control at the front of parent's last layout (a new
// two-column grid when parent has none), then control; the control's label
// follows it in enabling and showing.
YLabel* CreateControlLabel(YControl* parent, const YString& text, YControl* control);
// Posts the control's change event for the GUI tick.
bool PostOwnerEventA(YControl& control);
