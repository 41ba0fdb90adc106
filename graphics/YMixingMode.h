#pragma once
#include <cstdint>

#include "core/YString.h"

// How each new pixel combines with the pixel under it; every drawing call
// takes one. None, negative values and values above DarkenByContrast draw
// nothing. The per-channel formulas are the pixel kernels of the software
// drawer (graphics/software/YPixelBlend.h).
enum class YMixingMode : int32_t {
    None = 0,
    AlphaBlend = 1,
    Combine = 2,
    Modulate = 3,
    Screen = 4,
    ModulateScreen = 5,
    ScreenModulate = 6,
    Color = 7,
    ColorWithSaturation = 8,
    ColorMulSaturation = 9,
    CopyS = 10,
    CopyV = 11,
    Copy = 12,
    Overlay = 13,
    Invert = 14,
    Add = 15,
    Subtract = 16,
    Average = 17,
    Min = 18,
    Max = 19,
    Lighten = 20,
    Darken = 21,
    Difference = 22,
    IncContrast = 23,
    DecContrast = 24,
    LightenByContrast = 25,
    DarkenByContrast = 26,
};

constexpr int32_t kMixingModeCount = 27;

// True for the modes that draw (1 to 26).
constexpr bool IsDrawingMode(YMixingMode mode) noexcept {
    return uint32_t(int32_t(mode)) - 1u <= 25u;
}

// The mode named by a description's "op" word, compared without regard to
// case; -1 for an unknown word.
int32_t FindMixingMode(const YString& name);
// The mode's word ("AlphaBlend"); mode must be 0 to 26.
const char* MixingModeName(YMixingMode mode) noexcept;
