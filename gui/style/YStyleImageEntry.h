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
// 14 and 15): pictures of 64 by 64 pixels for 32 by 32 logical pixels, built
// into the library as zlib-deflated TGA files (drawn by ostrel-styleart).
namespace YStyleCursors {
constexpr int32_t kCount = 16;
constexpr int32_t kPictureSize = 64;
struct Picture {
    const uint8_t* bytes;
    size_t size;
};
// The stored pictures by kind (14 and 15 hold the same picture).
extern const Picture kPictures[kCount];
// The hot spot of a kind in picture pixels; (0, 0) outside 0..15.
YPoint HotSpot(int32_t kind) noexcept;
// Decodes the stored picture of a kind into a 64 by 64 bitmap. Throws a
// YException for a damaged picture or a kind outside 0..15.
void Decode(const Picture& picture, YBitmap& out);
// The entry of a kind at a scale of the logical 32 pixels: decoded, then
// resampled, its hot spot scaled with it. A kind outside 0..15 or a picture
// that fails to decode leaves the entry without bitmap.
void Load(YStyleImageEntry& entry, int32_t kind, int32_t width, int32_t height);
void Load(YStyleImageEntry& entry, const Picture& picture, int32_t kind, int32_t width, int32_t height);
} // namespace YStyleCursors
