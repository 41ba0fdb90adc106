#pragma once
#include <array>
#include <cstdint>

#include "core/YColor.h"

class YStyle;
class YXMLItem;

// How much of the style's five main colours, and of a control's own
// colorize colour, recolours an element's images and shape colours. The
// head of every state and image, read over the defaults of the item above
// it (element, state, image); the knob texts read it with a prefix.
struct YStyleColorChange {
    static constexpr int32_t kMainColorCount = 5;

    std::array<uint8_t, kMainColorCount> mainAmounts{};
    std::array<uint8_t, kMainColorCount> rectangleAmounts{};
    // Only the low 8 bits act, and only above 0.
    int32_t colorizeAmount = 0;
    int32_t rectangleColorizeAmount = 0;
    uint8_t tintSaturation = 1;
    uint8_t colorizeSaturation = 1;
    uint8_t brightness = 1;
    int32_t algorithm = 0;

    // An absent attribute keeps the defaults' value; an absent or negative
    // colorize amount is the largest of the first four amounts of its group.
    static void Read(YStyleColorChange& target, const YXMLItem& item, const YStyleColorChange& defaults,
                     const char* prefix = "");
    // The main-colour tints of the colour, in index order (the rectangle
    // amounts with the flag); the colour's alpha stays.
    YColor ApplyToColor(YColor color, const YStyle& style, bool rectangle) const;
    // The tint of the colour by a control's colorize colour at an amount
    // (low 8 bits); unchanged when the colorize colour is transparent or the
    // amount is not above 0.
    YColor Colorize(YColor color, YColor colorize, int32_t amount) const;
    // The colorize colour's alpha scaled by an amount: ((a + 1) * amount) >> 8.
    static YColor TintOf(YColor color, int32_t amount) noexcept;
};
