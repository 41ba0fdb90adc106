#pragma once
#include <cstdint>
#include <memory>

#include "gui/controls/YStaticControls.h"

class YLock;
class YMenu;
class YValueBase;
class YValueControl;

// Shows the dialog in which a value is typed: its title, the starting text
// and (from the control's value) the character filter. On confirmation the
// dialog hands the text to YValueControl::OnValueEntered.
class YValueEntryOpener {
public:
    virtual ~YValueEntryOpener() = default;
    virtual void Open(YValueControl& control, const YString& title, const YString& text, bool ofMaximum) = 0;
};

// The base of the controls that show and edit a value object (a plug-in
// parameter's value in the editor): it holds the value and, for an
// interval, a second one for its upper end, keeps its label equal to the
// value's display text, paints an optional value bar, saves the value with
// the window state, and offers the edits that derived controls call from
// their input (steps, normalized positions, step cycling, tap timing, the
// right-button reset). Every edit runs the change event at once; the
// control calls no plug-in.
// Threads: the GUI thread.
class YValueControl : public YStaticBase {
public:
    // Value flags.
    static constexpr uint8_t kHorizontal = 0x01, kOwnsValue = 0x02, kOwnsMaximum = 0x04,
                             kListEntryChooses = 0x08, kTextEntry = 0x10, kThumbContent = 0x20,
                             kKeepInverted = 0x40, kGroupedChooser = 0x80;
    static constexpr uint8_t kDefaultValueFlags = 0xB9;

    YValueControl(YControl* parent, const YString& id, YValueBase* value, bool ownValue,
                  YValueBase* maximum = nullptr, bool ownMaximum = false);
    ~YValueControl() override;

    // Whether the value names its steps (a choice among names) and so is
    // cycled and chosen from a list.
    static bool IsListValue(const YValueBase* value) noexcept;

    YValueBase* GetValue() const noexcept { return value; }
    YValueBase* GetMaximum() const noexcept { return maximum; }
    // Replaces the value object (owned when own is set); the maximum stays.
    virtual void SetValueObject(YValueBase* newValue, bool own);

    // The label from the value's display text (an interval as "a .. b",
    // swapped first when it is inverted and the flag does not keep it so).
    void UpdateValueText();
    // The edits of the input handlers; each runs the change event.
    void StepBy(int32_t count, bool ofMaximum = false);
    void SetNormalized(double x, bool ofMaximum = false);
    void CycleStep(int32_t count);
    // Alt taps: a press starts the one tap clock of every value control, a
    // release applies the time since then.
    void HandleTap(bool press, bool ofMaximum = false);
    // The right-button release rule: the reset gesture resets value and
    // maximum (null event: reset too); any other opens the parameter menu
    // and answers true. After a reset, whether anything changed.
    bool HandleValueClick(YInputEvent* event);
    virtual YLabelRef GetCaptionLabel() const;
    YString GetCaptionText() const;

    // The parameter menu at the pointer, run modally: "Default value" and,
    // with a help text, "Help"; whether one of them was chosen.
    bool ShowParameterMenu();
    // For a list value (with kListEntryChooses): a menu of its named steps,
    // the current one bold, shown modeless, or the value's grid of step
    // buttons; a choice selects the step.
    void ShowStepChooser();
    YMenu* GetStepMenu() const noexcept { return stepMenu.get(); }
    // The typed entry of the value (or of the maximum) through the installed
    // opener; nothing without one.
    void EnterValueDialog(bool ofMaximum);
    // The typed text: parsed, clamped, the change event.
    void OnValueEntered(const YString& text, bool ofMaximum);
    // Installs the opener (null: none); returns the previous one.
    static YValueEntryOpener* InstallValueEntryOpener(YValueEntryOpener* opener) noexcept;
    // The colour of the value bar.
    uint32_t GetValueBarColor();

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    void RestoreDefaultState() override;

    uint8_t valueFlags = kDefaultValueFlags;
    bool valueTextStyle = true;
    // 0 no bar; negative: the style's "ValueButtonAlpha"; else that alpha.
    int16_t valueBarAlpha = 0;
    // Negative: the style's "ValueButtonColorize"; 0 none; else that amount.
    int16_t valueBarColorize = -1;
    uint8_t textAlphaDefault = 255;
    int32_t textAlphaMetric = -1;
    int32_t textColorizeMetric = -1;
    // The lock under which another thread writes the value (a host's values
    // under the plug-in's parameter lock), or null: an edit that goes on
    // from the value holds it until its change event has run.
    YLock* valueLock = nullptr;

protected:
    // The parameter menu of the value: until the menus exist, the control
    // base's own right-click handling (its help) answers.
    virtual void OpenParameterMenu(YInputEvent* event);
    // After an edit: repaint when changed, then the change event.
    void AfterEdit(bool changed);

    YValueBase* value = nullptr;
    YValueBase* maximum = nullptr;

private:
    void OnStepMenuSelect(YControlRecord* record);
    // The grid form of the step chooser: a popup of buttons, columns a row,
    // run modally at the pointer.
    void ShowStepGrid(const YString& popupId, int32_t count, int32_t columns);
    // The grouped form: columns of step buttons under group headings, for
    // " # " group marks or long lists with groups; false when the steps
    // have no groups worth it (the list menu is used then).
    bool ShowGroupedSteps(const YString& popupId, int32_t count);

    std::unique_ptr<YMenu> stepMenu;
    // The tap start of every value control, in the GUI clock's
    // milliseconds; 0 when none.
    static inline uint32_t tapStart = 0;
};
