#pragma once
#include <cstdint>
#include <limits>

#include "gui/controls/YValueControl.h"

// The value control edited by dragging (the base of the knob and the value
// button): a vertical or horizontal left drag changes the value (four times
// finer with Ctrl or the middle button), the wheel and the arrow keys step
// it, Home and End go to the ends, Escape or Backspace in mid-drag go back
// to the value of the press, Alt with a press and a release measures a tap,
// Shift+click or a double-click asks for text entry, and the right button
// resets the value or opens its menu. Each drag step goes on from where the
// previous one left the value. A relative drag puts the pointer back
// on the point it measures from, except for touch input, in tablet mode and
// where the window system refuses the warp.
// Threads: the GUI thread.
class YDragValueControl : public YValueControl {
public:
    // Drag flags.
    static constexpr uint8_t kDragging = 0x01, kClickChooses = 0x02, kClickSteps = 0x04, kHalfSpeed = 0x08,
                             kHorizontalDrag = 0x10;

    YDragValueControl(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    void SetValueObject(YValueBase* newValue, bool own) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void GetHelpEntry(YXMLItem& item) override;

    // The points of the control (control coordinates) where a press asks
    // for text entry; none here.
    virtual bool IsTextEntryPoint(YPoint) { return false; }
    virtual void EndDrag() { dragFlags &= uint8_t(~kDragging); }
    bool IsDragging() const noexcept { return dragFlags & kDragging; }
    // Text entry of the value: the step chooser for a list value, else the
    // value-entry dialog.
    virtual void OpenTextEntry();

    uint8_t dragFlags = 0;
    YPoint anchor;
    int32_t unitsPerStep = 1;
    int32_t remainder = 0;
    double startPosition = 0;

private:
    // The normalized value the drag's last step left; NaN before its first
    // step and after input that sets the value itself. A value moved back since (a host that
    // hands the plug-in's edits back to it a block late) goes back there
    // before the next step, which would otherwise lose the moves between.
    static constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();
    double steppedPosition = kNoPosition;

    void StartDrag(YPoint at);
    void DragTo(YPoint at, const YInputEvent& event);
    // Drag units per step for the value's step count.
    void UpdateUnitsPerStep();
    // Whether the pointer is still captured along the path to this control.
    bool HoldsCapture() const;
    // The value-bar and step edits of the keys.
    int32_t OnKeyDown(const YInputEvent& event);
};
