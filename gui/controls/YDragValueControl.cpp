/*
 * Turns pointer, wheel and key events into changes of a value. OnEvent sorts them: a press may
 * start a drag, moves go to DragTo, keys to OnKeyDown, and clicks step, tap or open the text entry
 * as the flags say. The drag's state is shared: anchor is the point moves are measured from,
 * remainder keeps movement too small for a step, and steppedPosition is where the last drag step
 * left the value. Code that changes the value by another route must reset steppedPosition to
 * kNoPosition, or the next step puts the older value back.
 */
#include "gui/controls/YDragValueControl.h"

#include <cmath>
#include <cstdlib>

#include "core/YHashedString.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"

namespace yc = YControlConstants;

namespace {

constexpr int32_t kWheelNotch = 120;

// Seven entries, as adjacent literals join into one string. GetHelpEntry relies on both the count
// and the order: its loop runs to 7 and treats index 5, the text entry, specially.
const char* const kDragHelp[] = {
    "<control>Click and drag using the left mouse button</control> to change the value.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold "
    "<control>ctrl/cmd</control> to select the default value.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle "
    "mouse button</control> or using <control>left mouse button while holding Ctrl</control> modifies the "
    "value more precisely.",
    "<control>Home key</control> configures the minimal possible value, conversely <control>end "
    "key</control> "
    "setups the maximal one.",
    "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
    "dragging.",
    "<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> "
    "lets you edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In "
    "some cases this shows a menu with all possible values instead.",
    "<control>Alt + press then release</control> measures the time between the press and the release and "
    "applies it as time/frequency tap. Usable only for certain values of course.",
};

} // namespace

// While the base constructor takes the value, this class's SetValueObject cannot be reached, so
// the units are worked out here.
YDragValueControl::YDragValueControl(YControl* parent, const YString& controlId, YValueBase* initial,
                                     bool ownValue)
    : YValueControl(parent, controlId, initial, ownValue) {
    valueFlags |= kHorizontal;
    UpdateUnitsPerStep();
}

// Sets how many drag units make one step, so that a list of few steps does not race by: 10 steps
// give 100 units each, 500 give 2. From 501 steps on, and for a value without steps or no value at
// all, it is 1, which DragTo and OpenTextEntry take as the mark of a value that is not a short
// list.
void YDragValueControl::UpdateUnitsPerStep() {
    const int32_t steps = value ? value->GetStepCount() : 0;
    const int32_t units = steps > 0 ? 1000 / steps : 1;
    unitsPerStep = units >= 2 ? units : 1;
}

void YDragValueControl::SetValueObject(YValueBase* newValue, bool own) {
    YValueControl::SetValueObject(newValue, own);
    UpdateUnitsPerStep();
    // Both belong to the old value: the remainder counts in its units, and its position would
    // otherwise be written into the new value by the next drag step.
    remainder = 0;
    steppedPosition = kNoPosition;
}

// Follows the chain of capturing children down from the root; the control counts as holding the
// capture anywhere on that path, not just at its end. Without a root the answer is false.
bool YDragValueControl::HoldsCapture() const {
    for (const YControl* c = GetRoot(); c; c = c->captureChild)
        if (c == this) return true;
    return false;
}

void YDragValueControl::StartDrag(YPoint at) {
    dragFlags |= kDragging;
    anchor = at;
    remainder = 0;
    steppedPosition = kNoPosition;
    // Kept for Escape and Backspace, which bring this value back during the drag.
    if (value) startPosition = value->GetNormalized();
}

void YDragValueControl::DragTo(YPoint at, const YInputEvent& event) {
    // Moving right or up raises the value; y grows downwards, hence the swapped operands.
    const int32_t delta = (dragFlags & kHorizontalDrag) ? at.x - anchor.x : anchor.y - at.y;
    double scale = 1.0;
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem(); system && GetRoot())
        scale = system->GetScaleFactor(*GetRoot());
    // Written as a negation so that a NaN scale is caught as well as zero and negative ones,
    // before the division.
    if (!(scale > 0)) scale = 1.0;
    // Four units per unscaled pixel, plus what earlier moves left over. With 100 units per step at
    // scale 1, a move of 30 pixels gives 120 units: one step and a remainder of 20. The remainder
    // keeps its sign, so -120 gives one step down and -20. Dropping it would make slow drags stand
    // still.
    const int32_t units = int32_t(std::rint(4.0 * delta / scale)) + remainder;
    remainder = units % unitsPerStep;
    int32_t steps = units / unitsPerStep;
    const bool fine = (event.Modifiers & kModifierCtrl) || (event.Modifiers & kModifierMiddle) ||
                      Has(YControlFlag::MiddlePressed);
    // Applies only where a unit is a whole step: one pixel at scale 1 is then 16 steps, 8 at half
    // speed and 4 when fine. Short lists move at the same pace with or without the modifiers.
    if (unitsPerStep == 1 && !fine) steps *= (dragFlags & kHalfSpeed) ? 2 : 4;
    if (steps != 0 && value) {
        // A host's value written on its thread between the restore and the
        // change event would be what the step goes on from and what the
        // host is told.
        const YScopedLock hold = YScopedLock::IfAny(valueLock);
        // The step goes on from where the last one left the value, not from
        // an older value put back since: that step would be lost.
        const bool restored = !std::isnan(steppedPosition) && value->GetNormalized() != steppedPosition &&
                              value->SetNormalized(steppedPosition);
        const bool stepped = value->Increment(steps, 0);
        steppedPosition = value->GetNormalized();
        AfterEdit(restored || stepped);
    }
    // Putting the pointer back can itself cause a move event at the anchor; it adds no distance
    // and ends here.
    if (at == anchor) return;
    // The pointer goes back to the anchor, so that a drag never runs into
    // the screen's edge; where that cannot be, the anchor follows.
    if (event.TouchPoint != 0 || YWindows::GetGlobalSettings().tabletMode) {
        anchor = at;
        return;
    }
    YControl* window = GetRoot();
    if (!window || !window->Has(YControlFlag::HasNativeWindow)) {
        anchor = at;
        return;
    }
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // The anchor is relative to the control, while the cursor is set relative to the window, so
    // the control's offset is added again.
    const YPoint back{anchor.x + totalPosition.x, anchor.y + totalPosition.y};
    if (!system || !system->SetCursorPos(*window, back)) anchor = at;
}

// Escape and Backspace act here only during a drag and do not end it: the value returns to
// startPosition and further moves go on from there.
int32_t YDragValueControl::OnKeyDown(const YInputEvent& event) {
    const bool ctrl = (event.Modifiers & kModifierCtrl) != 0;
    switch (event.KeyCode) {
    case yc::kKeyBackspace:
    case yc::kKeyEscape:
    case yc::kKeyEnd:
    case yc::kKeyHome:
    case yc::kKeyLeftArrow:
    case yc::kKeyDownArrow:
    case yc::kKeyUpArrow:
    case yc::kKeyRightArrow:
        // These keys set the value; the next drag step goes on from there.
        steppedPosition = kNoPosition;
        break;
    default:
        break;
    }
    switch (event.KeyCode) {
    case yc::kKeyBackspace:
    case yc::kKeyEscape:
        if (!IsDragging()) return YValueControl::OnEvent(const_cast<YInputEvent&>(event));
        // The text follows before the handlers see the change.
        if (value) value->SetNormalized(startPosition);
        Refresh();
        ExecuteOnChange(*this);
        return 1;
    case yc::kKeyEnd:
        // Normalized positions run from 0 to 1, so End and Home go straight to the two ends.
        YValueControl::SetNormalized(1);
        return 1;
    case yc::kKeyHome:
        YValueControl::SetNormalized(0);
        return 1;
    case yc::kKeyLeftArrow:
    case yc::kKeyDownArrow:
        // Arrows move by 10 steps, or by 1 with Ctrl.
        StepBy(ctrl ? -1 : -10);
        return 1;
    case yc::kKeyUpArrow:
    case yc::kKeyRightArrow:
        StepBy(ctrl ? 1 : 10);
        return 1;
    default:
        return YValueControl::OnEvent(const_cast<YInputEvent&>(event));
    }
}

int32_t YDragValueControl::OnEvent(YInputEvent& event) {
    // Events carry window coordinates; the anchor and the text entry test work relative to the
    // control.
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const uint8_t keys = event.Modifiers & yc::kCtrlAltShift;
    const bool alt = (event.Modifiers & kModifierAlt) != 0;
    const bool shift = (event.Modifiers & kModifierShift) != 0;
    const bool textEntry = (valueFlags & kTextEntry) != 0;
    // The buttons and the wheel change the value themselves; a modifier
    // key, an enter or a leave mid-drag does not, and the drag goes on.
    switch (event.Type) {
    case kLeftDown:
    case kLeftUp:
    case kLeftDoubleClick:
    case kMiddleDown:
    case kRightDown:
    case kRightDoubleClick:
    case kRightUp:
    case kMouseWheel:
        steppedPosition = kNoPosition;
        break;
    default:
        break;
    }
    switch (event.Type) {
    case kLeftDown:
        EndDrag();
        if (alt) {
            // Alt + press only begins the tap; the release below completes it, so no drag may
            // start in between.
            HandleTap(true);
        } else if (!(dragFlags & (kClickChooses | kClickSteps)) &&
                   !(textEntry && (shift || IsTextEntryPoint(at)))) {
            // Reached only when the press cannot mean a click action or text entry; those wait for
            // the release.
            StartDrag(at);
        }
        return 1;
    case kLeftUp:
        if (!Has(YControlFlag::LeftPressed)) return 1;
        if (IsDragging()) {
            // Tested before the click actions, so a press that began a drag never also opens the
            // text entry, even if Shift is down at the release.
            EndDrag();
        } else if (alt) {
            HandleTap(false);
        } else if ((dragFlags & kClickSteps) && !(event.Modifiers & kModifierCtrl)) {
            // Stepping comes before choosing: with both flags set a plain click steps, and Ctrl +
            // click goes on to the chooser.
            CycleStep(1);
        } else if (dragFlags & kClickChooses) {
            if (value && !maximum && IsListValue(value)) OpenTextEntry();
        } else if (textEntry && (shift || IsTextEntryPoint(at))) {
            OpenTextEntry();
        }
        return 1;
    // The second press of a quick pair arrives as this event instead of a left down, so it has to
    // begin a tap or a drag itself.
    case kLeftDoubleClick:
        EndDrag();
        if (alt)
            HandleTap(true);
        else if (dragFlags & kClickChooses)
            return 1;
        else if (textEntry)
            OpenTextEntry();
        else
            StartDrag(at);
        return 1;
    case kMiddleDown:
        dragFlags |= kDragging;
        anchor = at;
        return 1;
    case kMiddleUp:
        EndDrag();
        return 1;
    case kRightDown:
    case kRightDoubleClick:
        EndDrag();
        if (keys == kModifierAlt) {
            HandleTap(true, true);
            return 1;
        }
        if (keys == kModifierCtrl && (dragFlags & kClickSteps)) {
            CycleStep(-1);
            return 1;
        }
        return YValueControl::OnEvent(event);
    case kRightUp:
        if (alt) {
            // A right-button tap is completed only when there is a second value, maximum; either
            // way Alt keeps the release from HandleValueClick.
            if (maximum) HandleTap(false, true);
            return 1;
        }
        HandleValueClick(value ? &event : nullptr);
        return 1;
    case kMouseMove:
        if (!IsDragging()) return YValueControl::OnEvent(event);
        DragTo(at, event);
        return 1;
    case kMouseWheel: {
        if (keys != 0) return YValueControl::OnEvent(event);
        int32_t notches = event.WheelDelta / kWheelNotch;
        // Division drops part notches: 240 gives 2, but 30 would give 0. A smaller turn therefore
        // counts as one whole notch in its direction, so that fine-grained wheels still move the
        // value.
        if (event.WheelDelta != 0 && std::abs(event.WheelDelta) < kWheelNotch)
            notches = event.WheelDelta > 0 ? 1 : -1;
        if (notches != 0 && value) AfterEdit(value->Increment(4 * notches, 0));
        return 1;
    }
    case kMouseLeave:
        // The capture's loss arrives as the leave: a drag ends with it, an
        // ordinary leave while captured does not reach here.
        if (!HoldsCapture()) EndDrag();
        return YValueControl::OnEvent(event);
    case kFocusOut:
        EndDrag();
        return YValueControl::OnEvent(event);
    case kKeyDown:
        return OnKeyDown(event);
    case kKeyUp:
        // Releases of the keys that OnKeyDown handles stop here. Escape and Backspace go to the
        // base when no drag is on, as their presses do.
        switch (event.KeyCode) {
        case yc::kKeyEnd:
        case yc::kKeyHome:
        case yc::kKeyLeftArrow:
        case yc::kKeyUpArrow:
        case yc::kKeyRightArrow:
        case yc::kKeyDownArrow:
            return 1;
        case yc::kKeyBackspace:
        case yc::kKeyEscape:
            if (IsDragging()) return 1;
            break;
        default:
            break;
        }
        return YValueControl::OnEvent(event);
    default:
        return YValueControl::OnEvent(event);
    }
}

int32_t YDragValueControl::GetMouseCursor(YPoint at, const YBitmap*&) {
    // Follows the order of the press handling in OnEvent, so that the cursor shows what a click
    // would do: click modes first, then text entry, then dragging.
    if (dragFlags & (kClickChooses | kClickSteps)) return yc::kCursorLink;
    if (valueFlags & kTextEntry) {
        YControl* window = GetRoot();
        // The modifier keys are asked for only when the window has a native one behind it;
        // otherwise Shift counts as up.
        const bool shift =
            window && window->Has(YControlFlag::HasNativeWindow) && (GetModifierKeys() & kModifierShift);
        if (shift || IsTextEntryPoint(at)) return yc::kCursorLink;
    }
    // Needs unitsPerStep of at least 2, thus 1 to 500 steps; a value with a maximum beside it
    // always gets the dialog.
    if (IsDragging()) return yc::kCursorHollow;
    return (dragFlags & kHorizontalDrag) ? yc::kCursorArrowLeftRight : yc::kCursorArrowUpDown;
}

void YDragValueControl::GetHelpEntry(YXMLItem& item) {
    YValueControl::GetHelpEntry(item);
    for (int32_t i = 0; i < 7; ++i) {
        if (i == 5 && !(valueFlags & kTextEntry)) continue;
        item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::FromUtf8(kDragHelp[i]));
    }
}

void YDragValueControl::OpenTextEntry() {
    // A list of up to 500 steps is chosen from; an interval is typed.
    if (unitsPerStep >= 2 && value && !maximum && IsListValue(value) && (valueFlags & kListEntryChooses))
        ShowStepChooser();
    else
        EnterValueDialog(false);
}
