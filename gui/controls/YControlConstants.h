#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/core/YInputEvent.h"
#include "io/xml/YXMLItem.h"

// The numbers the standard controls share: key codes, cursor kinds, label
// formats, the colour helper of their simple painters and their help items.
namespace YControlConstants {

// Key codes of the input events.
constexpr int32_t kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27, kKeyEnd = 35, kKeyHome = 36,
                  kKeyLeftArrow = 37, kKeyUpArrow = 38, kKeyRightArrow = 39, kKeyDownArrow = 40;
// The standard cursor kinds.
constexpr int32_t kCursorArrow = 0, kCursorLink = 4, kCursorArrowUpDown = 11, kCursorArrowLeftRight = 12,
                  kCursorHollow = 13;
// Label formats: one line centred vertically; centred both ways.
constexpr uint8_t kSingleLineText = 24, kValueTextFormat = 25;
// The text alpha of statics, labels and check boxes.
constexpr uint8_t kStaticTextAlpha = 180;

// The modifier keys (no mouse buttons).
constexpr uint8_t kCtrlAltShift = kModifierCtrl | kModifierAlt | kModifierShift;

// The colour with its alpha replaced.
constexpr uint32_t WithAlpha(uint32_t color, uint32_t alpha) noexcept {
    return (color & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

// Appends one "controlitem" of a help entry with the text as its value.
inline void AddHelpItem(YXMLItem& item, const char* text) {
    item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::FromUtf8(text));
}

} // namespace YControlConstants
