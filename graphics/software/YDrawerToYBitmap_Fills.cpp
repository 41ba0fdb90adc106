// The rectangle fills, the two-colour gradient and the one-pixel outline.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/YException.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "kernels/VecPixelBlend.h"

namespace {

using YPixelBlend::Blend;

// A fill's effective alpha is ((A + 1) x 255) >> 8, which is A itself.
template <int Mode> void FillInstance(YBitmap& bitmap, YRect r, const uint32_t& colour) noexcept {
    if (bitmap.ClipRect(r)) return;
    const uint32_t a = colour >> 24;
    if constexpr (Mode == 1) {
        VecAlphaBlendFill(&bitmap.At(r.x1, r.y1), bitmap.GetWidth(), int32_t(r.Width()), int32_t(r.Height()),
                          colour);
    } else if constexpr (Mode >= 7 && Mode <= 11) {
        // The colour's hue, saturation and value once per call.
        const YPixelBlend::HSV source = YPixelBlend::ToHSV(colour);
        if (a == 0) return;
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            uint32_t* row = &bitmap.At(0, y);
            for (int32_t x = r.x1; x <= r.x2; ++x)
                YPixelBlend::MixColour(row[x], YPixelBlend::Recolour<Mode>(row[x], source), a);
        }
    } else {
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            uint32_t* row = &bitmap.At(0, y);
            for (int32_t x = r.x1; x <= r.x2; ++x) Blend<Mode>(row[x], colour, a);
        }
    }
}

// Each outline pixel once: top row, bottom row, then the two sides between.
// Copy writes the colour word whole; AlphaBlend keeps the alpha byte even
// for an opaque colour.
template <int Mode> void RectangleInstance(YBitmap& bitmap, const YRect& r, const uint32_t& colour) noexcept {
    const YRect& clip = bitmap.GetClipRect();
    const uint32_t a = colour >> 24;
    const auto plot = [&](int32_t x, int32_t y) {
        if constexpr (Mode == 12)
            bitmap.At(x, y) = colour;
        else
            Blend<Mode>(bitmap.At(x, y), colour, a);
    };
    const auto row = [&](int32_t y) {
        if (y < clip.y1 || y > clip.y2) return;
        for (int32_t x = std::max(r.x1, clip.x1), end = std::min(r.x2, clip.x2); x <= end; ++x) plot(x, y);
    };
    const auto column = [&](int32_t x) {
        if (x < clip.x1 || x > clip.x2) return;
        for (int32_t y = std::max(r.y1 + 1, clip.y1), end = std::min(r.y2 - 1, clip.y2); y <= end; ++y)
            plot(x, y);
    };
    row(r.y1);
    if (r.y2 > r.y1) row(r.y2);
    if (int64_t(r.y2) - r.y1 >= 2) {
        column(r.x1);
        if (r.x2 > r.x1) column(r.x2);
    }
}

template <int Mode> struct FillEntry {
    static void Run(YBitmap& b, YRect r, const uint32_t& c) noexcept { FillInstance<Mode>(b, r, c); }
};
template <int Mode> struct RectangleEntry {
    static void Run(YBitmap& b, const YRect& r, const uint32_t& c) noexcept {
        RectangleInstance<Mode>(b, r, c);
    }
};

constexpr auto kFill = MakeModeTable<FillEntry>();
constexpr auto kRectangle = MakeModeTable<RectangleEntry>();

YRect Ordered(YRect r) noexcept {
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    return r;
}

// One byte of the gradient: (second x t + first x (255 - t)) >> 8.
uint32_t Between(uint32_t first, uint32_t second, uint32_t t) noexcept {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((second >> shift) & 255) * t + ((first >> shift) & 255) * (255 - t)) >> 8) << shift;
    return out;
}

} // namespace

void YDrawerToYBitmap::FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillRectangle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        YRect ordered = Ordered(r);
        const uint32_t copy = colour;
        // Opaque AlphaBlend is the plain fill, alpha byte included.
        if (mode == YMixingMode::Copy || (mode == YMixingMode::AlphaBlend && copy >> 24 == 255))
            target->FillRect(ordered, &copy);
        else
            kFill[size_t(mode) - 1](*target, ordered, copy);
    });
}

// One FillRectangle per visible column (direction 1) or row, in the colour
// t / 255 of the way from first to second; the fill checks the mode.
void YDrawerToYBitmap::FillRectangleGradient(YRect r, const uint32_t& first, const uint32_t& second,
                                             int32_t direction, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillRectangleGradient", [&] {
        const YRect o = Ordered(r);
        const uint32_t c1 = first, c2 = second;
        const bool horizontal = direction == 1;
        const YRect clip = GetClipRect();
        const int64_t start = horizontal ? o.x1 : o.y1, end = horizontal ? o.x2 : o.y2;
        const int64_t span = std::max<int64_t>(end - start, 1);
        const int64_t from = std::max<int64_t>(start, horizontal ? clip.x1 : clip.y1);
        const int64_t to = std::min<int64_t>(end, horizontal ? clip.x2 : clip.y2);
        if (o.IsEmpty()) return;
        for (int64_t k = from; k <= to; ++k) {
            const uint32_t t = uint32_t((k - start) * 255 / span);
            const uint32_t colour = t == 255 ? c2 : t == 0 ? c1 : Between(c1, c2, t);
            const int32_t at = int32_t(k);
            FillRectangle(horizontal ? YRect{at, o.y1, at, o.y2} : YRect{o.x1, at, o.x2, at}, colour, mode);
        }
    });
}

void YDrawerToYBitmap::Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::Rectangle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        kRectangle[size_t(mode) - 1](*target, Ordered(r), copy);
    });
}
