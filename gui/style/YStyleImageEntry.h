#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/YBitmap.h"
#include "graphics/YGeometry.h"

// One of the style's sixteen mouse-cursor pictures and its hot spot.
struct YStyleImageEntry {
    // Pixels whose alpha is below it are transparent in the native cursor.
    static constexpr uint8_t kAlphaThreshold = 50;

    std::unique_ptr<YBitmap> bitmap;
    uint16_t hotX = 0;
    uint16_t hotY = 0;
    uint8_t threshold = kAlphaThreshold;

    void Clear() noexcept { bitmap.reset(); }
};

// The sixteen cursor kinds ("arrow" 0 .. "hollow" 13, the two menu arrows
// 14 and 15): pictures of 64 by 64 pixels for 32 by 32 logical pixels,
// drawn for this system on the software renderer.
namespace YStyleCursors {
constexpr int32_t kCount = 16;
constexpr int32_t kPictureSize = 64;
// The hot spot of a kind in picture pixels; (0, 0) outside 0..15.
YPoint HotSpot(int32_t kind) noexcept;
// Draws the picture of a kind into a new 64 by 64 bitmap; false outside 0..15.
bool Draw(int32_t kind, YBitmap& out);
// The entry of a kind at a scale of the logical 32 pixels: drawn, then
// resampled, its hot spot scaled with it. An entry outside 0..15 stays empty.
void Load(YStyleImageEntry& entry, int32_t kind, int32_t width, int32_t height);
} // namespace YStyleCursors
