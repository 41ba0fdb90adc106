#pragma once
#include <cstdint>

#include "gui/controls/YButton.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/style/YStyledControl.h"

// The round knob with its caption and value text ("knob", and "rotator" in
// the large font): a drag value control whose square knob sits at the left;
// a press right of it asks for text entry. Under a style with a knob
// element (the textured style) the style paints the whole knob with its
// caption above the dial and its value text below, where a press asks for
// text entry; under one without, the knob draws itself.
// Threads: the GUI thread.
class YKnob : public YDragValueControl, public YStyledControl {
public:
    YKnob(YControl* parent, const YString& id, YValueBase* value, bool ownValue);
    // A knob captioned with the text.
    static YKnob* Create(YControl* parent, const YString& caption, const YString& id, YValueBase* value,
                         bool ownValue);

    // Takes the caption (made private, centred on one line) and repaints.
    void SetCaption(const YLabelRef& caption);
    YLabelRef* GetCaptionLabelRef() noexcept { return &captionLabel; }
    YLabelRef GetCaptionLabel() const override;

    // The value control's attributes, then "label": the caption.
    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override { return 1; }
    void Paint(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool IsTextEntryPoint(YPoint at) override;

    // What the style's knob element paints.
    YValueBase* GetStyleValue() const override { return value; }
    YString GetKnobCaption() const override;
    YString GetKnobValueText() const override;
    int32_t GetKnobCaptionBorder() const override;
    // A standard knob sizes itself to its value text.
    bool SizesToValueText() const override { return true; }

    // Whether the value text shows beside the knob.
    bool showValueText = true;

private:
    // The knob, its arc and its texts, for a style that paints no knobs.
    void PaintKnob(YDrawer& drawer);
    bool StylePaintsKnob() const;
    int32_t KnobSide() const;

    YLabelRef captionLabel{nullptr};
};

// The small value field ("valuebutton"): the value text over its value bar,
// operated like a knob.
class YValueButton : public YDragValueControl {
public:
    YValueButton(YControl* parent, const YString& id, YValueBase* value, bool ownValue);
    uint8_t GetResizable() override { return 1; }
    bool PaintDecoration(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;
};

// A value field with a left and a right arrow ("switcher") that steps
// through a limited set of values; a switcher without a value does nothing.
class YSwitcher : public YValueControl {
public:
    YSwitcher(YControl* parent, const YString& id, YValueBase* value, bool ownValue, bool arrows);

    uint8_t GetResizable() override { return 1; }
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool PaintDecoration(YDrawer& drawer) override;
    void Paint(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;
    // One step of the arrows and the Up and Down keys.
    void Step(int32_t direction);

    YRepeatButton* GetRightArrow() const noexcept { return rightArrow; }
    YRepeatButton* GetLeftArrow() const noexcept { return leftArrow; }

private:
    void OnRight(YClickRecord*) { Step(1); }
    void OnLeft(YClickRecord*) { Step(-1); }
    bool Inside(const YInputEvent& event) const;

    YRepeatButton* rightArrow = nullptr;
    YRepeatButton* leftArrow = nullptr;
};

// A knob in this control's last layout (a new two-column grid when there
// is none), spanning both columns.
YKnob* AddKnob(YControl& owner, const YLabelRef& caption, const YString& id, YValueBase* value,
               bool ownValue);
// A captioned knob in this control's last layout, which must exist.
YKnob* AddLabeledKnob(YControl& owner, const YString& caption, const YString& id, YValueBase* value,
                      bool ownValue);
