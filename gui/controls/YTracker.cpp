/*
 * Implements two sliders that edit a parameter: a horizontal one with one or two limits, and a
 * vertical one. Thumb geometry comes from the textured style when there is one, otherwise from
 * arithmetic on clientRect. In the horizontal slider a press sets bits in dragState, and later
 * moves read them to choose between jumping to the pointer and stepping relative to dragStart.
 * Keys go through OnKey, and events without a use here pass on to the base class. The vertical
 * slider supplies geometry, painting and help, and leaves dragging to its base class.
 */
#include "gui/controls/YTracker.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

namespace {

constexpr int32_t kThumbWidth = 10;

bool InsideInclusive(const YRect& r, YPoint at) {
    return at.x >= r.x1 && at.x <= r.x2 && at.y >= r.y1 && at.y <= r.y2;
}

// The textured style that paints and measures the control's tracker, or
// null under the neutral style.
YTexturedStyle* TexturedStyleOf(YControl& control) {
    return dynamic_cast<YTexturedStyle*>(&control.GetStyleInstance());
}

} // namespace

// --- Tracker ---

YTracker::YTracker(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue,
                   YValueBase* upper, bool ownMaximum)
    : YValueControl(parent, controlId, initial, ownValue, upper, ownMaximum) {
    controlType = 11;
    layoutRatio.y = 0;
    Set(YControlFlag::RepaintOnPress);
    textAlphaMetric = 45;
    textColorizeMetric = 49;
}

// Under a textured style the maximum has no thumb of its own here, so the answer is an empty
// rectangle that no point can hit. The neutral branch below works for both limits.
YRect YTracker::GetThumbRect(bool ofMaximum) {
    if (YTexturedStyle* style = TexturedStyleOf(*this))
        return ofMaximum ? YRect{0, 0, -1, -1} : style->GetTrackerValueButtonRect(*this);
    const YRect& c = clientRect;
    const int32_t thumb = GetStyleInstance().ScaleX(kThumbWidth);
    // With a width of 110 and a scaled thumb of 10 the travel is 100, so a value of 0.25 puts the
    // thumb's left edge at c.x1 + 25 and its right edge at c.x1 + 34. In a control narrower than
    // the thumb the travel is held at 0 and the thumb stays at the left edge.
    const int32_t travel = std::max(int32_t(c.Width()) - thumb, 0);
    YValueBase* shown = ofMaximum ? maximum : value;
    const double x = shown ? std::clamp(shown->GetSteppedNormalized(), 0.0, 1.0) : 0.0;
    const int32_t left = c.x1 + int32_t(std::rint(x * travel));
    // Along the bottom, under the value text.
    const int32_t high = std::min(GetStyleInstance().ScaleY(kThumbWidth), int32_t(c.Height()));
    return {left, c.y2 - high + 1, left + thumb - 1, c.y2};
}

// Reverse of GetThumbRect: finds the value that would centre the thumb under x. With a width of
// 110 and a thumb of 10, a press at c.x1 + 30 gives (30 - 5) / 100 = 0.25, and one at c.x1 gives
// -0.05.
double YTracker::GetValueAt(int32_t x) {
    if (YTexturedStyle* style = TexturedStyleOf(*this)) return style->GetTrackerValueAt(*this, x);
    const YRect& c = clientRect;
    const int32_t thumb = GetStyleInstance().ScaleX(kThumbWidth);
    const int32_t travel = int32_t(c.Width()) - thumb;
    if (travel <= 0) return 0;
    return double(x - c.x1 - thumb / 2) / travel;
}

bool YTracker::OnThumb(YPoint at) {
    return InsideInclusive(GetThumbRect(), at);
}

bool YTracker::PaintDecoration(YDrawer& drawer) {
    const bool content = YValueControl::PaintDecoration(drawer);
    if (TexturedStyleOf(*this)) return content;
    // The neutral style paints no tracker: a plain track and thumbs.
    const YRect& c = clientRect;
    const uint32_t ink = drawer.GetColor(1);
    const YRect low = GetThumbRect();
    // The track follows the thumb's middle, not the control's, because the thumb lies along the
    // bottom edge.
    const int32_t middle = (low.y1 + low.y2) / 2;
    drawer.FillRectangle({c.x1, middle - 1, c.x2, middle + 1}, yc::WithAlpha(ink, 0x40),
                         YMixingMode::AlphaBlend);
    if (maximum) {
        const YRect high = GetThumbRect(true);
        // The ends are taken by min and max, so the bar spans both thumbs even if the limits stand
        // in reverse order. The upper thumb comes next and the lower one last, which leaves the
        // lower one on top where they overlap.
        drawer.FillRectangle({std::min(low.x1, high.x1), middle - 2, std::max(low.x2, high.x2), middle + 2},
                             GetValueBarColor(), YMixingMode::AlphaBlend);
        drawer.FillRoundRectangle(high, 2, yc::WithAlpha(ink, 0xB0), YMixingMode::AlphaBlend);
    }
    if (value)
        drawer.FillRoundRectangle(low, 2, yc::WithAlpha(ink, GetEffectiveEnabled() & 0x04 ? 0xE0 : 0xB0),
                                  YMixingMode::AlphaBlend);
    return content;
}

// Turns the vertical distance from dragStart into steps, upwards being positive. At scale 2 a move
// of 3 pixels up gives 3 * 4 / 2 = 6 steps. The distance must then be used up, either by putting
// the cursor back at dragStart or by moving dragStart to the pointer; otherwise the next event
// would count it again.
void YTracker::FineDragTo(YPoint at, const YInputEvent& event) {
    double scale = 1.0;
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem(); system && GetRoot())
        scale = system->GetScaleFactor(*GetRoot());
    // Written as a negation so that a NaN scale falls back to 1 as well.
    if (!(scale > 0)) scale = 1.0;
    const int32_t steps = int32_t(std::lround((dragStart.y - at.y) * 4 / scale));
    // Alt is read from each move, so pressing or releasing it during a drag switches between the
    // limits.
    const bool upper = (event.Modifiers & kModifierAlt) && maximum;
    if (steps != 0) {
        YValueBase* target = upper ? maximum : value;
        if (target) AfterEdit(target->Increment(steps, 0));
    }
    // Putting the cursor back can itself be reported as a move; it arrives here with no distance
    // and needs no further work.
    if (at == dragStart) return;
    YControl* window = GetRoot();
    // Touch, tablet mode and a control without a native window leave the pointer where it is, so
    // the anchor follows it.
    if (event.TouchPoint != 0 || YWindows::GetGlobalSettings().tabletMode || !window ||
        !window->Has(YControlFlag::HasNativeWindow)) {
        dragStart = at;
        return;
    }
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // dragStart is relative to the control, so totalPosition is added to reach window coordinates.
    // With the cursor returned each time, a drag is not stopped by the edge of the screen. If the
    // call fails, the anchor moves instead.
    if (!system ||
        !system->SetCursorPos(*window, {dragStart.x + totalPosition.x, dragStart.y + totalPosition.y}))
        dragStart = at;
}

int32_t YTracker::OnKey(const YInputEvent& event) {
    const bool upper = (event.Modifiers & kModifierAlt) && maximum;
    const bool ctrl = (event.Modifiers & kModifierCtrl) != 0;
    switch (event.KeyCode) {
    case yc::kKeyEscape:
    case yc::kKeyBackspace: {
        if (!dragState) break;
        YValueBase* target = upper ? maximum : value;
        // This writes to the value object directly, so the repaint and the change notice are
        // issued here. dragState is left alone: the drag goes on if the pointer moves again.
        if (target) target->SetNormalized(savedPosition);
        Refresh();
        ExecuteOnChange(*this);
        return 1;
    }
    case yc::kKeyEnd:
        SetNormalized(1, upper);
        return 1;
    case yc::kKeyHome:
        SetNormalized(0, upper);
        return 1;
    case yc::kKeyLeftArrow:
    case yc::kKeyDownArrow:
        StepBy(ctrl ? -1 : -10, upper);
        return 1;
    case yc::kKeyUpArrow:
    case yc::kKeyRightArrow:
        StepBy(ctrl ? 1 : 10, upper);
        return 1;
    default:
        break;
    }
    // The base handler takes a non-const event. The cast is allowed because OnEvent, which passes
    // the event in, holds it as a non-const reference.
    return YValueControl::OnEvent(const_cast<YInputEvent&>(event));
}

// Returns 1 for an event dealt with here. A press decides the kind of drag and the release acts on
// what is left in dragState, so the order of the tests within each case matters.
int32_t YTracker::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const uint8_t keys = event.Modifiers & yc::kCtrlAltShift;
    const bool alt = (event.Modifiers & kModifierAlt) != 0;
    const bool shift = (event.Modifiers & kModifierShift) != 0;
    const bool textEntry = (valueFlags & kTextEntry) != 0;
    switch (event.Type) {
    case kLeftDoubleClick:
        if (textEntry) {
            dragState &= uint8_t(~kFineDrag);
            if (alt)
                HandleTap(true);
            else
                EnterValueDialog(false);
            return 1;
        }
        // Without text entry a double click counts as another press, so quick repeated clicks each
        // move the thumb.
        [[fallthrough]];
    case kLeftDown:
        dragState &= uint8_t(~kFineDrag);
        if (alt) {
            HandleTap(true);
            return 1;
        }
        // Taken before the press changes the value, as this is what Esc or Backspace brings back.
        if (value) savedPosition = value->GetNormalized();
        if (event.Modifiers & kModifierCtrl) {
            dragState |= kFineDrag;
            dragStart = at;
            return 1;
        }
        // No drag flag is set here, so moving the pointer leaves the value alone. The dialog opens
        // on release, if the pointer is then on the thumb or Shift is down.
        if (textEntry && (shift || OnThumb(at))) return 1;
        dragState |= kAbsoluteDrag;
        SetNormalized(GetValueAt(at.x));
        return 1;
    case kLeftUp:
        if (!Has(YControlFlag::LeftPressed)) return 1;
        // The end of an absolute drag is tested first: the thumb follows the pointer, so such a
        // release often lies over it and would otherwise open the value dialog.
        if (dragState & kAbsoluteDrag)
            dragState &= uint8_t(~kAbsoluteDrag);
        else if (!(dragState & kFineDrag) && textEntry && (shift || OnThumb(at)))
            EnterValueDialog(false);
        else if (alt)
            HandleTap(false);
        dragState &= uint8_t(~kFineDrag);
        return 1;
    case kRightDoubleClick:
        dragState &= uint8_t(~kFineDrag);
        if (keys == kModifierAlt) {
            HandleTap(true, true);
            return 1;
        }
        if (textEntry) {
            EnterValueDialog(true);
            return 1;
        }
        [[fallthrough]];
    case kRightDown:
        dragState &= uint8_t(~kFineDrag);
        if (keys == kModifierAlt) {
            HandleTap(true, true);
            return 1;
        }
        if (textEntry && (shift || OnThumb(at))) return 1;
        // With a maximum the right button drags the top limit as the left one drags the bottom. A
        // single value has no second limit, so the click goes to HandleValueClick.
        if (maximum) {
            dragState = kAbsoluteDrag;
            SetNormalized(GetValueAt(at.x), true);
        } else {
            HandleValueClick(&event);
        }
        return 1;
    case kRightUp:
        if (!Has(YControlFlag::RightPressed) || !maximum) return 1;
        if (dragState & kAbsoluteDrag)
            dragState = 0;
        else if (keys == kModifierAlt)
            HandleTap(false, true);
        else if (textEntry && (shift || OnThumb(at)))
            EnterValueDialog(true);
        dragState &= uint8_t(~kFineDrag);
        return 1;
    case kMiddleDown:
        dragState |= kFineDrag;
        dragStart = at;
        return 1;
    case kMiddleUp:
        dragState &= uint8_t(~kFineDrag);
        return 1;
    case kMouseMove:
        // Fine drag comes first, so a middle press during an absolute drag takes over until the
        // middle button is released.
        if (dragState & kFineDrag) {
            FineDragTo(at, event);
            return 1;
        }
        // The flag does not tell which limit is dragged; the pressed button does. With both
        // buttons down the left one wins.
        if (dragState & kAbsoluteDrag) {
            if (Has(YControlFlag::LeftPressed)) {
                SetNormalized(GetValueAt(at.x));
                return 1;
            }
            if (Has(YControlFlag::RightPressed) && maximum) {
                SetNormalized(GetValueAt(at.x), true);
                return 1;
            }
        }
        break;
    case kMouseWheel: {
        if (keys != 0) break;
        // A wheel notch is 120 units. A delta of 240 gives 2 notches and 8 steps; a smaller one
        // such as 30 would divide to 0 and is counted as one notch in its direction.
        int32_t steps = event.WheelDelta / 120;
        if (std::abs(event.WheelDelta) < 120)
            steps = event.WheelDelta > 0 ? 1 : event.WheelDelta < 0 ? -1 : 0;
        if (steps != 0 && value) AfterEdit(value->Increment(4 * steps, 0));
        return 1;
    }
    case kKeyDown:
        return OnKey(event);
    case kKeyUp:
        switch (event.KeyCode) {
        case yc::kKeyEscape:
        case yc::kKeyBackspace:
            if (dragState & kFineDrag) return 1;
            break;
        case yc::kKeyEnd:
        case yc::kKeyHome:
        case yc::kKeyLeftArrow:
        case yc::kKeyUpArrow:
        case yc::kKeyRightArrow:
        case yc::kKeyDownArrow:
            return 1;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return YValueControl::OnEvent(event);
}

// Shows the link cursor where a click would open the value dialog, by the same Shift or thumb test
// as OnEvent. The modifier keys are asked for only under a native window.
int32_t YTracker::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (valueFlags & kTextEntry) {
        YControl* window = GetRoot();
        const bool shift =
            window && window->Has(YControlFlag::HasNativeWindow) && (GetModifierKeys() & kModifierShift);
        if (shift || OnThumb(at)) return yc::kCursorLink;
    }
    if (dragState & kFineDrag) return yc::kCursorHollow;
    if (dragState & kAbsoluteDrag) return yc::kCursorArrow;
    return YValueControl::GetMouseCursor(at, custom);
}

void YTracker::GetHelpEntry(YXMLItem& item) {
    YValueControl::GetHelpEntry(item);
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Slider is an alternative to knob control, which is used by dragging "
                        "the handle horizontally. This way it is quicker to set the value "
                        "roughly, but fine tuning is needed to get higher accuracy."));
    const bool entry = (valueFlags & kTextEntry) != 0;
    // The right button edits the top limit here but opens a menu for a single value, so each kind
    // gets its own list and this one returns early.
    if (maximum) {
        YAttributeAccess::SetText(item, "controlname", YString::Static("Interval tracker"));
        yc::AddHelpItem(
            item,
            "<control>Click and drag using the left mouse button</control> to change the bottom limit.");
        if (entry)
            yc::AddHelpItem(
                item, "<control>Shift + left mouse button or double-click</control> lets you edit the bottom "
                      "value as text. You can use the virtual keyboard or type on your computer keyboard.");
        yc::AddHelpItem(
            item, "<control>Click and drag using the right mouse button</control> to change the top limit.");
        if (entry)
            yc::AddHelpItem(
                item, "<control>Shift + right mouse button or double-click</control> lets you edit the top "
                      "value as text. You can use the virtual keyboard or type on your computer keyboard.");
        yc::AddHelpItem(
            item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                  "<control>middle mouse button</control> or using <control>left mouse button while holding "
                  "Ctrl</control> modifies the bottom limit more precisely.");
        yc::AddHelpItem(
            item, "<control>Esc or Backspace keys</control> restore the original value when either one is "
                  "pressed during dragging.");
        yc::AddHelpItem(
            item, "<control>Home key</control> configures the minimal possible value, conversely "
                  "<control>End key</control> sets the maximal one to the bottom limit. Hold <control>Alt "
                  "key</control> to apply remarked tasks to the top limit.");
        yc::AddHelpItem(
            item, "<control>Alt + press then release</control> measures the time between the press and the "
                  "release and applies it as time/frequency tap. Usable only for certain values of course.");
        return;
    }
    YAttributeAccess::SetText(item, "controlname", YString::Static("Tracker"));
    yc::AddHelpItem(item,
                    "<control>Click and drag using the left mouse button</control> to change the value.");
    yc::AddHelpItem(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                          "<control>ctrl/cmd</control> to select the default value.");
    yc::AddHelpItem(
        item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
              "<control>middle mouse button</control> or using <control>left mouse button while holding "
              "Ctrl</control> modifies the value more precisely.");
    yc::AddHelpItem(
        item, "<control>Home key</control> configures the minimal possible value, conversely <control>end "
              "key</control> setups the maximal one.");
    yc::AddHelpItem(item,
                    "<control>Esc or Backspace keys</control> restore the original value when either one is "
                    "pressed during dragging.");
    if (entry)
        yc::AddHelpItem(
            item, "<control>Shift + left mouse button or double-click</control> lets you edit the value as "
                  "text. You can use the virtual keyboard or type on your computer keyboard.");
    yc::AddHelpItem(
        item, "<control>Alt + press then release</control> measures the time between the press and the "
              "release and applies it as a time/frequency tap. Usable only for certain values of course.");
}

// --- Vertical slider ---

YVTracker::YVTracker(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    controlType = 12;
    layoutRatio.x = 0;
    minimalClientSize.y = 80;
    Set(YControlFlag::RepaintOnPress);
}

// Zero is at the bottom and y grows downwards, so the travel is subtracted. With a height of 110
// and a thumb of 10, a value of 0.25 gives a top of c.y2 - 34 and a bottom of c.y2 - 25. The
// neutral thumb spans the full width.
YRect YVTracker::GetThumbRect() {
    if (YTexturedStyle* style = TexturedStyleOf(*this)) return style->GetVTrackerValueButtonRect(*this);
    const YRect& c = clientRect;
    const int32_t thumb = GetStyleInstance().ScaleY(kThumbWidth);
    const int32_t travel = std::max(int32_t(c.Height()) - thumb, 0);
    const double x = value ? std::clamp(value->GetSteppedNormalized(), 0.0, 1.0) : 0.0;
    const int32_t top = c.y2 - thumb + 1 - int32_t(std::rint(x * travel));
    return {c.x1, top, c.x2, top + thumb - 1};
}

bool YVTracker::IsTextEntryPoint(YPoint at) {
    return InsideInclusive(GetThumbRect(), at);
}

bool YVTracker::PaintDecoration(YDrawer& drawer) {
    const bool content = YDragValueControl::PaintDecoration(drawer);
    if (TexturedStyleOf(*this)) return content;
    const YRect& c = clientRect;
    const uint32_t ink = drawer.GetColor(1);
    const int32_t middle = c.x1 + int32_t(c.Width()) / 2;
    drawer.FillRectangle({middle - 1, c.y1, middle + 1, c.y2}, yc::WithAlpha(ink, 0x40),
                         YMixingMode::AlphaBlend);
    // Without a value the bare track remains, as there is no position to show.
    if (value)
        drawer.FillRoundRectangle(GetThumbRect(), 2, yc::WithAlpha(ink, 0xB0), YMixingMode::AlphaBlend);
    return content;
}

void YVTracker::GetHelpEntry(YXMLItem& item) {
    YDragValueControl::GetHelpEntry(item);
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Vertical slider is used in special cases, where the value has "
                        "vertical meaning. It's operated the same way as knobs and value "
                        "buttons, mainly using vertical dragging."));
    YAttributeAccess::SetText(item, "controlname", YString::Static("Vertical slider"));
}
