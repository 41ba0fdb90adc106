/*
 * Inflates a stored TGA picture into a cursor bitmap of the wanted size and scales its hot spot to
 * match. The Load that takes a kind picks the picture and passes it to the Load that takes a
 * picture, which clears the entry first and fills it only after decoding and resampling have
 * succeeded.
 */
#include "gui/style/YStyleImageEntry.h"

#include "core/YException.h"
#include "graphics/YTGAImage.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

namespace {

// Indexed by kind and measured in pixels of the 64 by 64 picture, so the order must match
// kPictures.
const YPoint kHotSpots[YStyleCursors::kCount] = {{1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18},
                                                 {8, 0},   {14, 5},  {10, 0},  {35, 33}, {30, 18}, {30, 23},
                                                 {36, 16}, {10, 0},  {1, 1},   {1, 1}};

} // namespace

namespace YStyleCursors {

YPoint HotSpot(int32_t kind) noexcept {
    return kind >= 0 && kind < kCount ? kHotSpots[kind] : YPoint{};
}

void Decode(const Picture& picture, YBitmap& out) {
    YMemoryStream stored(const_cast<uint8_t*>(picture.bytes), int64_t(picture.size));
    YZlibStream inflate;
    inflate.Init(&stored, false, 100);
    // A 64 by 64 picture of 32-bit pixels and its TGA head.
    inflate.SetLimit(kPictureSize * kPictureSize * 4 + 4096);
    ReadTGAImage(out, inflate);
    if (out.GetWidth() != kPictureSize || out.GetHeight() != kPictureSize)
        ThrowYException(YString("A cursor picture is not 64 by 64 pixels."));
}

void Load(YStyleImageEntry& entry, int32_t kind, int32_t width, int32_t height) {
    if (kind < 0 || kind >= kCount) {
        entry.Clear();
        return;
    }
    Load(entry, kPictures[kind], kind, width, height);
}

void Load(YStyleImageEntry& entry, const Picture& stored, int32_t kind, int32_t width, int32_t height) {
    entry.Clear();
    if (kind < 0 || kind >= kCount) return;
    auto picture = std::make_unique<YBitmap>();
    if (!GuardBorder("YStyleCursors::Load", false, [&] {
            Decode(stored, *picture);
            if (width > 0 && height > 0 && (width != kPictureSize || height != kPictureSize))
                picture->Resample(width, height, 2);
            return true;
        }))
        return;
    const YPoint h = HotSpot(kind);
    // Uses the size the bitmap really has, so the hot spot is right with or without resampling.
    // For kind 1 at 32 by 32, (14, 22) becomes (14 * 32 / 64, 22 * 32 / 64) = (7, 11).
    entry.hotX = uint16_t(h.x * picture->GetWidth() / kPictureSize);
    entry.hotY = uint16_t(h.y * picture->GetHeight() / kPictureSize);
    entry.threshold = YStyleImageEntry::kAlphaThreshold;
    entry.bitmap = std::move(picture);
}

} // namespace YStyleCursors
