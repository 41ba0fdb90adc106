#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YGeometry.h"

class YDrawer;
class YValueBase;
struct YInputEvent;

// What the style's painters read of a standard control beyond the control
// base: its values, check state, progress, texts and scroll bar locator.
// The standard controls (a room above the style) implement it beside
// YControl; a control without it paints with the neutral answers below.
// Threads: the GUI thread.
class YStyledControl {
public:
    virtual ~YStyledControl() = default;

    // The "value" and "maxvalue" links of a value control; null for none.
    virtual YValueBase* GetStyleValue() const { return nullptr; }
    virtual YValueBase* GetStyleMaxValue() const { return nullptr; }
    // The value control option that shows a value button (on by default).
    virtual bool ShowsValueButton() const { return true; }
    // A check box: 0 off, 1 on, 2 grayed; radio kind or in a radio group.
    virtual int32_t GetCheckState() const { return 0; }
    virtual bool IsRadioButton() const { return false; }
    // A progress bar's normalized value.
    virtual double GetProgress() const { return 0; }
    // A knob's name and value text; the horizontal border its name label
    // sets (0: the style's); whether the knob sizes itself to its value
    // text, which then is drawn unclipped.
    virtual YString GetKnobCaption() const { return {}; }
    virtual YString GetKnobValueText() const { return {}; }
    virtual int32_t GetKnobCaptionBorder() const { return 0; }
    virtual bool SizesToValueText() const { return false; }
    // A scroll bar recomputes its locator from the style's arrow and
    // minimal locator sizes; the span is its first and last pixel.
    virtual void UpdateLocatorSpan(int32_t, int32_t) {}
    virtual YPoint GetLocatorSpan() const { return {0, -1}; }
    virtual bool IsLocatorDragged() const { return false; }
    // The scroll bar's own mouse handling for the style's arrow size.
    virtual void HandleScrollMouse(int32_t, YInputEvent&) {}
    // A value control's value bar, painted under a tracker's pointers.
    virtual void PaintValueOverlay(YDrawer&) {}
};
