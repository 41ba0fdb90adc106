#pragma once
#include <cstdint>

#include "core/YString.h"

// The colour value of the GUI: one word with alpha in the top byte, then red,
// green and blue (in memory blue, green, red, alpha: the pixel layout of the
// bitmaps). Hue, saturation and value are bytes; hue 0 is red, 85 green,
// 170 blue, and the circle wraps at 256. Operations leave alpha alone unless
// they say otherwise.
// Threads: a plain value. ToHSV and FromHSV run per pixel in the software
// renderer: integer arithmetic only, no allocation.
class YColor {
public:
    // The colour of a name that no effect category matches.
    static constexpr uint32_t kNoCategory = 0xFF4F6C7F;

    constexpr YColor() noexcept = default;
    constexpr explicit YColor(uint32_t word) noexcept : value(word) {}
    constexpr YColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) noexcept
        : value(uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue) {}

    constexpr uint32_t GetValue() const noexcept { return value; }
    constexpr uint8_t GetRed() const noexcept { return uint8_t(value >> 16); }
    constexpr uint8_t GetGreen() const noexcept { return uint8_t(value >> 8); }
    constexpr uint8_t GetBlue() const noexcept { return uint8_t(value); }
    constexpr uint8_t GetAlpha() const noexcept { return uint8_t(value >> 24); }
    // Sets red, green and blue; alpha stays.
    void SetRGB(uint8_t red, uint8_t green, uint8_t blue) noexcept {
        value = (value & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }
    constexpr bool operator==(const YColor&) const noexcept = default;

    // Eight upper-case hexadecimal digits: red, green, blue, alpha.
    YString ToHexText() const;
    // Hexadecimal digits from the first character up to the first other one.
    // A text of exactly 8 characters is red, green, blue, alpha; any other
    // length red, green, blue with alpha 255. No digits give black.
    static YColor FromHexText(const YString& text) noexcept;

    void ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept;
    // Sets red, green and blue.
    void FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept;
    // The same from reals in 0 to 1; a hue below 0 or from 1 up leaves the colour unchanged.
    void FromHSVReal(float hue, float saturation, float value) noexcept;
    // An opaque colour of its own for each index: hue (47 * index mod 256)
    // xor 255, so that neighbouring indexes lie far apart (negative: 0).
    static YColor FromIndexHue(int32_t index, uint8_t saturation, uint8_t value) noexcept;

    // Recolours this colour with the hue of tint, and its saturation (or the
    // product of both saturations), optionally moving the brightness by the
    // tint's value (mode 0 darken/lighten, 1 add, 2 by saturation); the
    // result is blended in by the tint's alpha. This colour's alpha stays.
    void Tint(YColor tint, bool keepTintSaturation, bool adjustBrightness, int mode) noexcept;

    // The opaque colour of an effect category, matched as a whole name first
    // (case and accents folded), then as a contained word; kNoCategory for none.
    static YColor FromCategoryName(const YString& name);

private:
    uint32_t value = 0;
};

// Readable failure output in tests.
void PrintTo(const YColor& color, std::ostream* os);
