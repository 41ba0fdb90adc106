// Text: the layout places the glyphs and each glyph's coverage mask is
// drawn by the alpha-mask instance of the same mode. The text rectangle
// bounds the layout only; the clip rectangle cuts the pixels.
#include <algorithm>
#include <cstdint>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

// The order matters: each test guards the pointer the next one follows, so a null font gives
// false.
bool HasLoadedFace(const YFont* font) noexcept {
    return font && font->HasFace() && font->GetFace()->HasFace();
}

// Holds a 64-bit sum in 32-bit range: x 2147483640 with a mask 20 wide gives 2147483659, stored as
// 2147483647 instead of wrapping negative.
int32_t Saturated(int64_t v) noexcept {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

template <int Mode>
void TextInstance(YBitmap& bitmap, const YRect& r, const YString& text, YFont& font, uint8_t flags,
                  const uint32_t& colour) {
    if (!HasLoadedFace(&font)) return;
    YPlainTextSource source(text, &font);
    YTextLayout layout(r, &source, flags);
    YGlyphPlacement placement;
    while (layout.NextGlyph(placement)) {
        const YAlphaMask* mask = placement.mask;
        // A glyph without a mask paints nothing, but the loop goes on to the glyphs after it.
        if (!mask) continue;
        // Corners are inclusive, hence the - 1: x 10 and width 8 end at 17.
        const YRect glyph{placement.x, placement.y, Saturated(int64_t(placement.x) + mask->GetWidth() - 1),
                          Saturated(int64_t(placement.y) + mask->GetHeight() - 1)};
        YDrawerToYBitmap::AlphaMask<Mode>(bitmap, glyph, *mask, YPoint{}, colour);
    }
}

template <int Mode> struct TextEntry {
    static void Run(YBitmap& b, const YRect& r, const YString& text, YFont& font, uint8_t flags,
                    const uint32_t& c) {
        TextInstance<Mode>(b, r, text, font, flags, c);
    }
};

constexpr auto kText = MakeModeTable<TextEntry>();

} // namespace

void YDrawerToYBitmap::AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment,
                                      const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::AlignedTextOut", [&] {
        // Must precede the table call, which dereferences font and target and indexes by mode.
        if (!HasLoadedFace(font) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        // Keeps the colour fixed for the whole text, even if the reference points into the pixels
        // being painted.
        const uint32_t copy = colour;
        // Modes count from 1, slots from 0: Copy (12) takes slot 11.
        kText[size_t(mode) - 1](*target, r, text, *font, alignment, copy);
    });
}
