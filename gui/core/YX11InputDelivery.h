#pragma once
#include <cstdint>

#include "graphics/YGeometry.h"

class X11Display;
class YControl;
class YWindowSystem;
class YWindows;
class YX11WindowData;
struct X11Event;

// The last press of a window's pointer, from which a second press is told to
// be a double click.
struct YX11PressHistory {
    uint32_t time = 0;
    int32_t button = -1;
    YPoint position;
    bool wasDoubleClick = false;
};

// Turns the X events of one of our windows into the control tree's events:
// exposes and configures into update regions and sizes, focus changes,
// close requests, file drops, and the pointer and keyboard input (double
// clicks made from press pairs, wheel notches, key text as characters, keys
// no control took handed on to the host). Owned by the window system, which
// calls it from its window procedure.
// Threads: the GUI thread, with the GUI lock held.
class YX11InputDelivery {
public:
    static constexpr double kDoubleClickPixels = 2;
    static constexpr uint32_t kDoubleClickMilliseconds = 500;
    static constexpr int32_t kWheelStep = 120;

    explicit YX11InputDelivery(YWindowSystem& windowSystem) noexcept : system(windowSystem) {}

    // The connection and the GUI singleton, once the window system has them.
    void Connect(X11Display* connection, YWindows* windows) noexcept {
        display = connection;
        owner = windows;
    }
    void SetInputEnabled(bool mouse, bool keyboard) noexcept {
        mouseInputEnabled = mouse;
        keyboardInputEnabled = keyboard;
    }

    void HandleEvent(YControl& control, YX11WindowData& record, const X11Event& event);
    // While a pointer event of the window is handled: its position, which
    // a warp of the pointer moves on; false at other times.
    bool GetHandledPointer(unsigned long window, YPoint& at) const noexcept;
    void MoveHandledPointer(unsigned long window, YPoint at) noexcept;

private:
    struct HandledPointer {
        unsigned long window = 0;
        YPoint at;
    };

    // Gives the window the focus asked for before it was viewable, once it is.
    void TakeAskedFocus(YX11WindowData& record);
    void DeliverFocus(YControl& control, YX11WindowData& record, const X11Event& event);
    void DeliverPointer(YControl& control, YX11WindowData& record, const X11Event& event);
    void DeliverKey(YControl& control, const X11Event& event);
    // A key no control took, passed on to the host's tallest top-level
    // window while "ForwardPluginKeyboardInput" is on.
    void ForwardKey(const X11Event& event);
    // ofClick: a move or release of a press that went through, which passes
    // whether or not the window has the focus yet.
    int32_t DispatchMouse(YControl& control, int32_t type, YPoint position, uint8_t modifiers, int32_t wheel,
                          bool press, bool ofClick);

    YWindowSystem& system;
    X11Display* display = nullptr;
    YWindows* owner = nullptr;
    bool mouseInputEnabled = true;
    bool keyboardInputEnabled = true;
    HandledPointer handledPointer;
};
