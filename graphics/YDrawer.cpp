/*
 * Gives every drawer its default operations, each reduced to the pure virtual primitives, so an
 * override of a primitive also takes effect here. Real rectangles are rounded first, and text gets
 * its offset and shadow before it reaches the virtual text call. The clip guard saves the drawer's
 * rectangle once, may narrow it several times from that saved value, and puts it back at most once
 * per arming.
 */
#include "graphics/YDrawer.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/YFont.h"

namespace {

// The processor's default conversion: nearest, halves to even. False for a
// value that is not a number or rounds outside 32 bits.
bool NearestEven(double v, int32_t& out) noexcept {
    const double rounded = std::nearbyint(v);
    // Written as a negated range test because every comparison with NaN is false, so NaN is
    // refused here too. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
    out = int32_t(rounded);
    return true;
}

} // namespace

// A corner that is not finite or lies beyond 32 bits draws nothing.
void YDrawer::StretchBlt(YRectF destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                         YMixingMode mode) {
    YRect r;
    if (!NearestEven(destination.x1, r.x1) || !NearestEven(destination.y1, r.y1) ||
        !NearestEven(destination.x2, r.x2) || !NearestEven(destination.y2, r.y2))
        return;
    StretchBlt(r, source, sourceRect, opacity, mode);
}

void YDrawer::AlphaMaskCopying(YRect destination, const YAlphaMask* mask, YPoint position,
                               const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    AlphaMask(destination, mask, position, copy, mode);
}

void YDrawer::BitBltCopying(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                            YMixingMode mode) {
    BitBlt(destination, source, position, opacity, mode);
}

void YDrawer::AlignedTextOut(const YFont& font, YRect& r, const YString& text, uint8_t alignment,
                             const uint32_t& colour, YMixingMode mode) noexcept {
    GuardBorder("YDrawer::AlignedTextOut", [&] {
        const uint32_t c = colour;
        // Leaves before r is moved, so the caller's rectangle changes only when there is something
        // to draw.
        if ((c >> 24) == 0 || !font.HasFace()) return;
        r = YRect{r.x1 + offset.x, r.y1 + offset.y, r.x2 + offset.x, r.y2 + offset.y};
        YFont* drawn = const_cast<YFont*>(&font);
        if (font.GetFace()->GetLineHeight() >= 11) {
            // With alpha 255 and strength 128 this is 256 * 128 = 32768, a shadow alpha of 128; a
            // product below 256 draws no shadow.
            const uint32_t k = ((c >> 24) + 1) * textShadowStrength;
            if ((k >> 8) != 0) {
                const uint32_t shadow = ((c & 0x00FFFFFFu) ^ 0x00FFFFFFu) | (k >> 8) << 24;
                AlignedTextOut(drawn, YRect{r.x1 + 1, r.y1 + 1, r.x2 + 1, r.y2 + 1}, text, alignment, shadow,
                               mode);
            }
        }
        // Comes after the shadow so that the text covers it.
        AlignedTextOut(drawn, r, text, alignment, c, mode);
    });
}

YClipRectGuard::YClipRectGuard(YDrawer* d, const YRect& r, bool intersect) : drawer(d) {
    saved = YRect{};
    saved = drawer->GetClipRect();
    SetRect(r, intersect);
}

void YClipRectGuard::SetRect(const YRect& r, bool intersect) {
    YRect narrowed = r;
    if (intersect)
        narrowed = YRect{std::max(r.x1, saved.x1), std::max(r.y1, saved.y1), std::min(r.x2, saved.x2),
                         std::min(r.y2, saved.y2)};
    // The drawer's clip rectangle stays as it was, so callers must test IsEmpty before painting.
    if (narrowed.IsEmpty()) {
        empty = true;
        return;
    }
    empty = false;
    armed = true;
    drawer->SetClipRect(narrowed);
}

void YClipRectGuard::Restore() {
    if (!armed) return;
    // Cleared first, so the destructor does nothing after an explicit Restore.
    armed = false;
    drawer->SetClipRect(saved);
}
