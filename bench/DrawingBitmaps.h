#pragma once
#include <cstdint>

#include "graphics/YBitmap.h"

// The bitmaps the software drawer's rows and their pixman references draw
// with, so that both sides work on the same pixels.
namespace DrawingBitmaps {

constexpr int kSide = 512;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr uint8_t kOpacity = 200;

// Every channel and alpha varying, so that no blend takes a shortcut.
inline void Gradient(YBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = uint32_t((x * 7) & 255) | uint32_t((y * 3) & 255) << 8 |
                              uint32_t((x + y) & 255) << 16 | uint32_t(128 + (x & 127)) << 24;
}

} // namespace DrawingBitmaps
