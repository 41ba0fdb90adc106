#include "gui/core/YX11InputDelivery.h"

#include <cstdlib>

#include <algorithm>

#include "core/YException.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YProcessSettings.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "runtime/YFile.h"

namespace {

// The event type of an X button: 1 left, 2 middle, 3 right.
int32_t ButtonIndex(int32_t xButton) noexcept {
    return xButton == 1 ? 0 : xButton == 3 ? 1 : xButton == 2 ? 2 : -1;
}

// The modifier bits of X buttons 1 to 3: 0x01 left, 0x02 middle, 0x04 right.
constexpr uint8_t kButtonBits = 0x07;
uint8_t ButtonBit(int32_t xButton) noexcept {
    return xButton == 1 ? 0x01 : xButton == 2 ? 0x02 : xButton == 3 ? 0x04 : 0;
}

} // namespace

void YX11InputDelivery::HandleEvent(YControl& control, YX11WindowData& record, const X11Event& event) {
    switch (event.kind) {
    case X11Event::Exposed: {
        TakeAskedFocus(record);
        record.exposedSinceUnseen = true;
        const YRect r{event.x, event.y, event.x + event.width, event.y + event.height};
        system.InvalidateRect(control, &r);
        break;
    }
    case X11Event::Configured: {
        // The server's configure tells the place in the parent, which is a
        // window manager's frame once one manages the window; its own
        // (synthetic) configure tells the place on the screen.
        if (!record.embedded) {
            X11Window::Geometry g;
            YPoint reported = control.position;
            if (event.synthetic)
                reported = {event.x, event.y};
            else if (display && X11Window::GetGeometry(*display, record.window, g))
                reported = {g.x, g.y};
            // While a move of ours waits, only the manager's word or the
            // place asked for ends the wait: an older configure tells an
            // older place.
            if (!record.movePending || event.synthetic || reported == record.requestedPosition) {
                record.movePending = false;
                control.position = reported;
            }
        }
        // The answers to our own resizes come after the size moved on: only
        // a size that nobody here asked for is taken.
        const YPoint reported{event.width, event.height};
        const auto own = std::find(record.requestedSizes.begin(), record.requestedSizes.end(), reported);
        if (own != record.requestedSizes.end()) {
            record.requestedSizes.erase(record.requestedSizes.begin(), own + 1);
            // A host that redirects our resizes carries them out when its
            // own loop comes to them; GL frames painted before went into a
            // drawable of the old size.
            if (OpenGLDrawerOf(record)) system.InvalidateRect(control, nullptr);
        } else if (reported != control.GetEffectiveSize() && !control.Has(YControlFlag::WindowDragActive)) {
            control.Resize(event.width, event.height);
            system.InvalidateRect(control, nullptr);
        }
        system.UpdateDPI(control);
        break;
    }
    case X11Event::FocusGained:
    case X11Event::FocusLost:
        // The focus moved since it was asked for: that request is history.
        record.focusWhenViewable = false;
        DeliverFocus(control, record, event);
        break;
    case X11Event::CloseRequest:
        // A window shown as a window ends its own modal loop, if one runs
        // for it, without a result; a modeless one has no loop to end.
        if (control.Has(YControlFlag::ShownAsWindow))
            record.closeRequested = true;
        else
            control.CloseNativeWindows();
        break;
    case X11Event::KeyDown:
    case X11Event::KeyUp:
        DeliverKey(control, event);
        break;
    case X11Event::ButtonDown:
    case X11Event::ButtonUp:
    case X11Event::Motion:
        DeliverPointer(control, record, event);
        break;
    case X11Event::PointerLeft:
        if (mouseInputEnabled) control.EndHover();
        break;
    case X11Event::Mapped:
        record.mapped = true;
        TakeAskedFocus(record);
        break;
    case X11Event::Unmapped:
        record.mapped = false;
        record.focusWhenViewable = false;
        record.clickButtons = 0;
        // The server ends a pointer grab of a window that goes.
        if (record.captured) {
            record.captured = false;
            control.OnCaptureChanged();
        }
        break;
    case X11Event::FilesDropped: {
        YStringArray files;
        for (const std::string& path : event.files)
            files.Add(YFile::GetAbsolutePath(YString::FromUtf8(path.c_str())));
        control.DropFiles(files);
        break;
    }
    default:
        break;
    }
}

void YX11InputDelivery::TakeAskedFocus(YX11WindowData& record) {
    if (record.focusWhenViewable && display && X11Window::Focus(*display, record.window))
        record.focusWhenViewable = false;
}

bool YX11InputDelivery::GetHandledPointer(unsigned long window, YPoint& at) const noexcept {
    if (!window || handledPointer.window != window) return false;
    at = handledPointer.at;
    return true;
}

void YX11InputDelivery::MoveHandledPointer(unsigned long window, YPoint at) noexcept {
    if (window && handledPointer.window == window) handledPointer.at = at;
}

void YX11InputDelivery::DeliverFocus(YControl& control, YX11WindowData& record, const X11Event& event) {
    const bool gained = event.kind == X11Event::FocusGained;
    // Focus events arrive after the fact: one that the focus has moved
    // past since is left out, so that an old gain never takes the focus
    // back.
    const unsigned long focused = X11Window::FocusedWindow(*display);
    if ((focused == record.window) != gained) return;
    YInputEvent focus;
    focus.Control = &control;
    focus.Type = kFocusChange;
    focus.FocusGained = gained;
    if (gained) {
        // The focus that a press asked for comes while its click goes on:
        // activating again would end the hover and with it the press.
        if (!control.Has(YControlFlag::WindowFocused) && record.clickButtons == 0) control.ActivateWindow();
        // A window that a modal one blocks hands the focus on and hears
        // nothing of it.
        if (!control.AcceptsInput()) return;
    } else {
        // A window manager that moves the focus with the pointer drops it
        // to no window when the pointer crosses into a popup opened under
        // it, as late as its turn comes: nobody took the focus, so the
        // popup takes it back rather than closing. One that cannot take it
        // (no longer viewable) hears of the loss.
        if (control.Has(YControlFlag::ShownAsWindow) && control.Has(YControlFlag::CloseOnDeactivate) &&
            focused == 0 && X11Window::Focus(*display, record.window))
            return;
        // A popup that closes when it loses the focus keeps it through the
        // first moments of its modal loop, while its opener lets go.
        if (control.Has(YControlFlag::ShownAsWindow) && control.Has(YControlFlag::CloseOnDeactivate) &&
            owner && YTimerHub::Now() - owner->modalLoopStart < 100)
            return;
        // The peer: the framework window that takes the focus, if any.
        auto* peer = static_cast<YControl*>(display->FindRecord(focused));
        if (peer && owner) {
            bool listed = false;
            for (YControl* window : owner->Windows()) listed = listed || window == peer;
            focus.FocusPeer = listed ? peer : nullptr;
        }
    }
    control.DispatchEvent(focus);
}

void YX11InputDelivery::DeliverPointer(YControl& control, YX11WindowData& record, const X11Event& event) {
    const YPoint position{event.x, event.y};
    // Warps made while the event is handled count from its position; a
    // modal loop inside the handler handles events of its own meanwhile.
    struct Handling {
        HandledPointer& current;
        HandledPointer saved;
        Handling(HandledPointer& c, HandledPointer now) : current(c), saved(c) { current = now; }
        ~Handling() { current = saved; }
    } handling{handledPointer, {event.window, position}};
    if (event.kind == X11Event::Motion) {
        // Only buttons still held keep their click going.
        record.clickButtons &= uint8_t(event.modifiers & kButtonBits);
        DispatchMouse(control, kMouseMove, position, event.modifiers, 0, false, record.clickButtons != 0);
        return;
    }
    if (event.button == 4 || event.button == 5) {
        // The wheel: a press is one notch, the release nothing.
        if (event.kind == X11Event::ButtonDown)
            DispatchMouse(control, kMouseWheel, position, event.modifiers,
                          event.button == 4 ? kWheelStep : -kWheelStep, false, false);
        return;
    }
    const int32_t button = ButtonIndex(event.button);
    if (button < 0) return;
    const uint8_t bit = ButtonBit(event.button);
    if (event.kind == X11Event::ButtonUp) {
        const bool ofClick = (record.clickButtons & bit) != 0;
        record.clickButtons &= uint8_t(~bit);
        DispatchMouse(control, kLeftUp + button, position, event.modifiers, 0, false, ofClick);
        return;
    }
    // A second press of the same button, soon and near, is a double click.
    const bool doubleClick = !record.lastPress.wasDoubleClick && record.lastPress.button == button &&
                             event.time - record.lastPress.time <= kDoubleClickMilliseconds &&
                             std::abs(position.x - record.lastPress.position.x) <= kDoubleClickPixels &&
                             std::abs(position.y - record.lastPress.position.y) <= kDoubleClickPixels;
    record.lastPress.button = button;
    record.lastPress.time = event.time;
    record.lastPress.position = position;
    record.lastPress.wasDoubleClick = doubleClick;
    // The press activates the window; its moves and its release belong to
    // the click although the focus event of that activation comes later.
    if (mouseInputEnabled && control.AcceptsInput()) record.clickButtons |= bit;
    if (doubleClick &&
        DispatchMouse(control, kLeftDoubleClick + button, position, event.modifiers, 0, true, false) != 0)
        return;
    DispatchMouse(control, kLeftDown + button, position, event.modifiers, 0, true, false);
}

int32_t YX11InputDelivery::DispatchMouse(YControl& control, int32_t type, YPoint position, uint8_t modifiers,
                                         int32_t wheel, bool press, bool ofClick) {
    return GuardBorder("WndProcMouse", 0, [&]() -> int32_t {
        if (!mouseInputEnabled || !control.AcceptsInput()) {
            control.UpdateMouseCursor();
            return 0;
        }
        const YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
        if (!ofClick && !control.Has(YControlFlag::WindowFocused) &&
            (settings.enablePluginKeyboardInput || !control.Has(YControlFlag::NoActivate))) {
            YControl* under = control.FindDeepestChildAt(position, true);
            if (under == &control || !under->Has(YControlFlag::WorksWithoutFocus)) {
                if (!press && !control.Has(YControlFlag::ActivateOnMouse)) {
                    control.UpdateMouseCursor();
                    return 0;
                }
                // Activation is synchronous on other systems: the events queued
                // behind this one must not wait for the focus event.
                control.ActivateWindow();
            }
        }
        if (type != kMouseMove && owner && owner->inputSuppressionUntil != 0) {
            const int64_t now = YTimerHub::Now();
            if (now < owner->inputSuppressionUntil && now >= owner->inputSuppressionFrom) return 1;
            owner->inputSuppressionUntil = 0;
        }
        YInputEvent input;
        input.Control = &control;
        input.Type = type;
        input.X = position.x;
        input.Y = position.y;
        input.Modifiers = modifiers;
        input.WheelDelta = wheel;
        return control.DispatchEvent(input);
    });
}

void YX11InputDelivery::ForwardKey(const X11Event& event) {
    const YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    if (!settings.forwardPluginKeyboardInput || YProcessSettings::Get().hostIsBitwig.load() || !display)
        return;
    // A key that another program sent us has been through a host already (a
    // window manager hands its frame's keys to the framed window, a host's
    // toolkit its own to the window embedded in it): sent back, it would
    // circle between the two without end.
    if (event.synthetic) return;
    // The host's tallest window; where no window tells its process, the
    // host's window that holds ours. Never one of our own windows, nor a
    // window manager's frame.
    unsigned long target = X11Window::TallestProcessWindow(*display);
    if (!target) {
        target = X11Window::ClientTopLevelOf(*display, event.window);
        if (display->FindRecord(target)) target = 0;
    }
    if (!target) return;
    X11Window::SendKey(*display, target, event.serverKeyCode, event.serverState,
                       event.kind == X11Event::KeyDown);
}

void YX11InputDelivery::DeliverKey(YControl& control, const X11Event& event) {
    if (!keyboardInputEnabled) return;
    const bool down = event.kind == X11Event::KeyDown;
    GuardBorder(down ? "Processing keyboard event KeyDown" : "Processing keyboard event KeyUp", [&] {
        YInputEvent input;
        input.Control = &control;
        input.Type = down ? kKeyDown : kKeyUp;
        input.X = event.x;
        input.Y = event.y;
        input.Modifiers = event.modifiers;
        input.KeyCode = event.keyCode;
        if (event.keyCode && control.DispatchEvent(input) != 0) return;
        ForwardKey(event);
    });
    if (!down || !event.text[0]) return;
    // The text of the key, one character event per UTF-16 unit, after the
    // key; control characters too (Ctrl+A is 1), as other systems give them.
    const YString text = YString::FromUtf8(event.text);
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t unit = text[i];
        GuardBorder("Processing keyboard event Char", [&] {
            YInputEvent input;
            input.Control = &control;
            input.Type = kChar;
            input.X = event.x;
            input.Y = event.y;
            input.Modifiers = event.modifiers;
            input.Character = unit;
            control.DispatchEvent(input);
        });
    }
}
