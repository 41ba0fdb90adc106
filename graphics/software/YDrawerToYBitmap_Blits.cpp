// The unscaled image primitives: the tiled pattern blit, the bitmap blit and
// the alpha-mask blit.
#include <algorithm>
#include <cstdint>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "kernels/VecPixelBlend.h"

namespace {

using YPixelBlend::Blend;
using YPixelBlend::EffectiveAlpha;

// The remainder in 0 to divisor - 1 for a positive divisor. C++ division truncates towards zero,
// so -3 % 8 is -3, which becomes 5 here.
int64_t Modulo(int64_t value, int64_t divisor) noexcept {
    const int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// The source rectangle of `width` x `height` pixels at `at` in source,
// seen from the target: they share pixels when they are one bitmap and the
// rectangles meet. The vector kernels read ahead, so such blits take the
// pixel-by-pixel order.
bool SharesPixels(const YBitmap& target, const YRect& r, const YBitmap& source, YPoint at) noexcept {
    // Expects r and at after the clip cut, as the source's extent is taken from r. Edges are
    // inclusive: with r columns 10 to 19, a source starting at 19 still meets it and one starting
    // at 20 does not.
    if (&target != &source) return false;
    return at.x <= r.x2 && r.x1 <= at.x + r.x2 - r.x1 && at.y <= r.y2 && r.y1 <= at.y + r.y2 - r.y1;
}

// Tiles of the cell, aligned to the origin (the uncut destination's corner).
template <int Mode>
void PatBltInstance(YBitmap& bitmap, YRect r, const YBitmap& pattern, YRect cell, const uint32_t& colour,
                    int32_t originX, int32_t originY) noexcept {
    // The cut moves r's corner but not originX and originY, so a partly clipped fill keeps its
    // tiles where the whole one has them.
    if (bitmap.ClipRect(r)) return;
    // The cell cut to the pattern bitmap; a reversed cell draws nothing.
    cell.x1 = std::max(cell.x1, 0);
    cell.y1 = std::max(cell.y1, 0);
    cell.x2 = std::min(cell.x2, pattern.GetWidth() - 1);
    cell.y2 = std::min(cell.y2, pattern.GetHeight() - 1);
    if (cell.IsEmpty()) return;
    // The tile phase at the cut corner, in 64 bits so that a far-off origin cannot overflow the
    // difference. With cell columns 2 to 9, originX = 10 and r.x1 = 23, 13 modulo 8 is 5, so
    // drawing starts in column 7.
    const int32_t firstColumn = cell.x1 + int32_t(Modulo(int64_t(r.x1) - originX, cell.Width()));
    int32_t py = cell.y1 + int32_t(Modulo(int64_t(r.y1) - originY, cell.Height()));
    const uint32_t opacity = colour >> 24;
    // A pattern that is the target itself must go pixel by pixel, since the vector kernel reads
    // ahead of its writes.
    const bool runs = Mode == 1 && &pattern != &bitmap;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const uint32_t* line = &pattern.At(0, py);
        if (runs) {
            // AlphaBlend in runs of the cell's width.
            for (int32_t x = r.x1, px = firstColumn; x <= r.x2; px = cell.x1) {
                // Up to the nearer of the cell's end and the row's end, both inclusive, hence the
                // + 1. Going on from column 7 at x = 23 with r.x2 = 40, the runs are 3, 8 and 7
                // pixels long, and each after the first starts at cell.x1.
                const int32_t count =
                    int32_t(std::min<int64_t>(int64_t(cell.x2) - px, int64_t(r.x2) - x) + 1);
                VecAlphaBlendBlit(row + x, 0, line + px, 0, count, 1, opacity);
                x += count;
            }
        } else {
            for (int32_t x = r.x1, px = firstColumn; x <= r.x2; ++x) {
                // Taken by value before the write, because row[x] may be this very pixel when the
                // bitmap tiles from itself.
                const uint32_t s = line[px];
                Blend<Mode>(row[x], s, EffectiveAlpha(s >> 24, opacity));
                px = px == cell.x2 ? cell.x1 : px + 1;
            }
        }
        py = py == cell.y2 ? cell.y1 : py + 1;
    }
}

// The rectangle lies inside the clip rectangle and the source after the
// cut; each source word is read just before its pixel is written.
template <int Mode>
void BitBltInstance(YBitmap& bitmap, YRect r, const YBitmap& source, YPoint p,
                    const uint32_t& colour) noexcept {
    // The cut has to move p along with r, as all the addressing below pairs p with r's top left
    // corner.
    if (bitmap.ClipBlit(r, source, p)) return;
    const uint32_t opacity = colour >> 24;
    if constexpr (Mode == 1) {
        if (!SharesPixels(bitmap, r, source, p)) {
            VecAlphaBlendBlit(&bitmap.At(r.x1, r.y1), bitmap.GetWidth(), &source.At(p.x, p.y),
                              source.GetWidth(), int32_t(r.Width()), int32_t(r.Height()), opacity);
            return;
        }
    }
    // Rows run downwards and pixels left to right. In a blit within one bitmap this order shows in
    // the result, because later reads can meet pixels already blended.
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const uint32_t* from = &source.At(p.x, p.y + (y - r.y1));
        for (int32_t x = r.x1; x <= r.x2; ++x, ++from)
            Blend<Mode>(row[x], *from, EffectiveAlpha(*from >> 24, opacity));
    }
}

// The entries are class templates because MakeModeTable takes one as its parameter, which a
// function template cannot be.
template <int Mode> struct PatBltEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& pattern, YRect cell, const uint32_t& c, int32_t x,
                    int32_t y) noexcept {
        PatBltInstance<Mode>(b, r, pattern, cell, c, x, y);
    }
};
template <int Mode> struct BitBltEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, YPoint p, const uint32_t& c) noexcept {
        BitBltInstance<Mode>(b, r, s, p, c);
    }
};
template <int Mode> struct AlphaMaskEntry {
    static void Run(YBitmap& b, YRect r, const YAlphaMask& m, YPoint p, const uint32_t& c) noexcept {
        YDrawerToYBitmap::AlphaMask<Mode>(b, r, m, p, c);
    }
};

// Element 0 is mode 1, so the dispatchers index with mode - 1 and must check the mode first.
constexpr auto kPatBlt = MakeModeTable<PatBltEntry>();
constexpr auto kBitBlt = MakeModeTable<BitBltEntry>();
constexpr auto kAlphaMask = MakeModeTable<AlphaMaskEntry>();

} // namespace

// Copy writes the colour with alpha a, also where the coverage is 0.
template <int Mode>
void YDrawerToYBitmap::AlphaMask(YBitmap& bitmap, YRect r, const YAlphaMask& mask, YPoint position,
                                 const uint32_t& colour) noexcept {
    // Checked here as well as in the dispatcher, since text calls this instance directly for its
    // glyphs. The cut comes last and adjusts r and position, which the lines below rely on.
    if (!HasDrawablePixels(&bitmap) || !mask.GetBytes() || bitmap.ClipBlit(r, mask, position)) return;
    const int32_t width = mask.GetWidth();
    // One byte per pixel, with the product in 64 bits: in a mask 100 wide, position (3, 2) is byte
    // 203.
    const uint8_t* coverage = mask.GetBytes() + int64_t(position.y) * width + position.x;
    if constexpr (Mode == 1) {
        VecAlphaBlendMask(&bitmap.At(r.x1, r.y1), bitmap.GetWidth(), coverage, width, int32_t(r.Width()),
                          int32_t(r.Height()), colour);
    } else {
        const uint32_t alpha = colour >> 24;
        // Converted once, outside the loops, as the drawing colour stays the same; only modes 7 to
        // 11 read it.
        [[maybe_unused]] const YPixelBlend::HSV source = YPixelBlend::ToHSV(colour);
        for (int32_t y = r.y1; y <= r.y2; ++y, coverage += width) {
            uint32_t* row = &bitmap.At(0, y);
            for (int32_t x = r.x1, i = 0; x <= r.x2; ++x, ++i) {
                // Coverage scales the colour's alpha: alpha 127 at coverage 255 gives (128 x 255)
                // >> 8 = 127.
                const uint32_t a = EffectiveAlpha(alpha, coverage[i]);
                // These modes derive the mixed colour from the pixel underneath, so it is worked
                // out anew for each one; where a is 0 the pixel is left alone and that work is
                // saved.
                if constexpr (Mode >= 7 && Mode <= 11) {
                    if (a != 0)
                        YPixelBlend::MixColour(row[x], YPixelBlend::Recolour<Mode>(row[x], source), a);
                } else {
                    Blend<Mode>(row[x], colour, a);
                }
            }
        }
    }
}

// The template's body is in this source only, so the other sources that call an instance link to
// the ones made here.
#define YDRAWER_ALPHA_MASK(M)                                                                                \
    template void YDrawerToYBitmap::AlphaMask<M>(YBitmap&, YRect, const YAlphaMask&, YPoint,                 \
                                                 const uint32_t&) noexcept;
YDRAWER_EACH_MODE(YDRAWER_ALPHA_MASK)
#undef YDRAWER_ALPHA_MASK

void YDrawerToYBitmap::PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                              YMixingMode mode) {
    // A return inside the lambda ends only the lambda, which here is the whole drawing work.
    GuardBorder("YDrawerToYBitmap::PatBlt", [&] {
        if (!HasDrawablePixels(pattern) || pattern->GetWidth() <= 0 || pattern->GetHeight() <= 0) return;
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t colour = ImageColour(opacity);
        // The corner is passed a second time as the tile origin, because the instance cuts its own
        // copy of the rectangle.
        kPatBlt[size_t(mode) - 1](*target, destination, *pattern, source, colour, destination.x1,
                                  destination.y1);
    });
}

void YDrawerToYBitmap::BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                              YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::BitBlt", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target) || !HasDrawablePixels(source)) return;
        YRect r = destination;
        // Copy takes whole pixels through the bitmap's own routine and never reaches the table;
        // the opacity is not used.
        if (mode == YMixingMode::Copy) {
            target->CopyRect(r, *source, position);
            return;
        }
        kBitBlt[size_t(mode) - 1](*target, r, *source, position, ImageColour(opacity));
    });
}

void YDrawerToYBitmap::AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position,
                                 const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::AlphaMask", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target) || !mask) return;
        // A local word, so that the colour stays fixed during the drawing even if the caller's
        // reference points at a pixel of the target.
        const uint32_t copy = colour;
        kAlphaMask[size_t(mode) - 1](*target, destination, *mask, position, copy);
    });
}
