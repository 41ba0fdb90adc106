#pragma once
#include <cstdint>

// The gesture of a control that edits a parameter, passed with the
// parameter's touch event: begin, end, or a request for the parameter menu
// with the modifier keys held. The plug-in writes kHandled back into kind
// when it opened the menu, so the control knows not to show its own.
// Threads: the thread that fires the touch event (the UI thread).
struct YTouchGesture {
    static constexpr int32_t kBegin = 0;
    static constexpr int32_t kEnd = 3;
    static constexpr int32_t kMenuRequest = 4;
    static constexpr int32_t kHandled = -1;
    static constexpr uint8_t kControl = 0x10;
    static constexpr uint8_t kAlt = 0x20;
    static constexpr uint8_t kShift = 0x40;

    // The requesting control or position, passed on to the menu.
    void* requester = nullptr;
    // Written back through the event's const record when the menu opened.
    mutable int32_t kind = kBegin;
    uint8_t modifiers = 0;
};

// The time after the last processed block within which edited values still
// go through the parameter ramps; later ones apply at once, since no block
// would move the ramp.
constexpr uint32_t kEditRampWindowMilliseconds = 1025;
// Smallest change of a normalized value that reaches the host or the undo history.
constexpr double kAutomationThreshold = 1e-8;
