#pragma once
#include <cstdint>

#include "graphics/YMixingMode.h"

// What every drawing operation of the OpenGL drawer sets before its
// primitive: the blend function of the call's mixing mode (Modulate, Copy,
// Invert, Add and Subtract have their own; every other value, None
// included, blends by alpha) and the colour.
// Threads: the GUI thread, with a context current.
void ApplyMixingModeBlend(YMixingMode mode) noexcept;
// A colour word (0xAARRGGBB) as glColor4ub(red, green, blue, alpha).
void SendColour(uint32_t colour) noexcept;
// The word of a colour-array entry: bytes red, green, blue, alpha in memory.
constexpr uint32_t ColourArrayWord(uint32_t colour) noexcept {
    return ((colour >> 16) & 0xFFu) | (colour & 0x0000FF00u) | ((colour & 0xFFu) << 16) |
           (colour & 0xFF000000u);
}
