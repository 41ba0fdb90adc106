#pragma once
#include <cstdint>

class YControl;

// The input event types. The window system makes the first group and
// FocusChange; the control tree makes the others itself.
enum YInputEventType : int32_t {
    kLeftDown = 0,
    kRightDown = 1,
    kMiddleDown = 2,
    kLeftUp = 3,
    kRightUp = 4,
    kMiddleUp = 5,
    kLeftDoubleClick = 6,
    kRightDoubleClick = 7,
    kMiddleDoubleClick = 8,
    kMouseMove = 9,
    kMouseWheel = 10,
    kMouseEnter = 11,
    kMouseLeave = 12,
    kKeyDown = 13,
    kKeyUp = 14,
    kChar = 15,
    kFocusIn = 16,
    kFocusOut = 17,
    kFocusChange = 18,
    kHidden = 19,
    kWindowActivated = 21,
};

// Modifier bits of YInputEvent::Modifiers.
constexpr uint8_t kModifierLeft = 0x01;
constexpr uint8_t kModifierMiddle = 0x02;
constexpr uint8_t kModifierRight = 0x04;
constexpr uint8_t kModifierCtrl = 0x10;
constexpr uint8_t kModifierAlt = 0x20;
constexpr uint8_t kModifierShift = 0x40;

// One input event as the window system hands it to a window's root control.
// The down, up and double-click types of a button differ by 3.
struct YInputEvent {
    YControl* Control = nullptr;
    int32_t Type = 0;
    // Position in the client coordinates of the control that receives it.
    int32_t X = 0, Y = 0;
    uint8_t Modifiers = 0;
    int32_t KeyCode = 0;
    char16_t Character = 0;
    // 120 per notch, positive away from the user.
    int32_t WheelDelta = 0;
    // Touch slot + 1; 0 for mouse events.
    int32_t TouchPoint = 0;
    bool FocusGained = false;
    YControl* FocusPeer = nullptr;
};
