/*
 * Places bitmaps and masks in a rectangle by fitting, centring, extending, tiling or nine-slicing
 * them, and leaves the pixels to the drawer's virtual operations. The fitting painters share one
 * placement calculation and copy instead of stretching when the sizes agree. The nine-slice
 * painter cuts the target into corners, edges and a centre, and sends the edges and centre through
 * the layout painter. Rectangles include their last row and column, hence the many steps of one.
 */
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YKeywordTable.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"

namespace {

// The position of a word is its YBitmapLayout value, so the order must follow those constants.
const char* const kLayouts[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
YKeywordTable<5> layoutTable(kLayouts);

// Where a display size lands inside r, scaled down to fit; empty when it
// cannot.
YRect FitInto(const YRect& r, YPoint size, const YRect& source, uint8_t flags) {
    // A negative size.x selects the source size for both axes; a negative size.y alone ends as an
    // empty result.
    int64_t w = size.x < 0 ? source.Width() : size.x, h = size.x < 0 ? source.Height() : size.y;
    const int64_t roomW = r.Width(), roomH = r.Height();
    if (w <= 0 || h <= 0 || roomW <= 0 || roomH <= 0) return YRect{};
    if (w > roomW) {
        // The height is scaled before w is overwritten, since the ratio needs the old width. A 200
        // x 200 image in a 100 x 50 room becomes 100 x 100 here and 50 x 50 in the next step.
        h = h * roomW / w;
        w = roomW;
    }
    if (h > roomH) {
        w = w * roomH / h;
        h = roomH;
    }
    // Integer division can bring a thin image to nothing: 1000 x 1 in a room 100 wide gets height
    // 0.
    if (w <= 0 || h <= 0) return YRect{};
    int64_t x1, y1;
    // Filling replaces the scaled width after the fit, so the aspect ratio is given up on this
    // axis.
    if (flags & 4) {
        x1 = r.x1;
        w = roomW;
    } else {
        // Centring puts an odd spare pixel on the left: a width of 2 in a room of 5 leaves 2
        // pixels before it and 1 after.
        x1 = flags & 1 ? r.x1 : flags & 2 ? r.x2 - w + 1 : r.x1 + (roomW - w + 1) / 2;
    }
    if (flags & 0x20) {
        y1 = r.y1;
        h = roomH;
    } else {
        y1 = flags & 8 ? r.y1 : flags & 0x10 ? r.y2 - h + 1 : r.y1 + (roomH - h + 1) / 2;
    }
    return YRect{int32_t(x1), int32_t(y1), int32_t(x1 + w - 1), int32_t(y1 + h - 1)};
}

} // namespace

YRect YDrawer::PaintBitmapToFit(YRect r, const YBitmap* bitmap, YRect source, uint8_t flags, uint8_t opacity,
                                YMixingMode mode, YPoint displaySize) {
    const YRect to = FitInto(r, displaySize, source, flags);
    if (to.IsEmpty()) return to;
    // Compares the final size with the source, not with displaySize, so an image scaled back to
    // its source size is also copied without stretching.
    if (to.Width() == source.Width() && to.Height() == source.Height())
        BitBltCopying(to, bitmap, YPoint{source.x1, source.y1}, opacity, mode);
    else
        StretchBlt(to, bitmap, source, opacity, mode);
    return to;
}

YRect YDrawer::PaintMaskToFit(YRect r, YAlphaMask* mask, YRect source, uint8_t flags, const uint32_t& colour,
                              YMixingMode mode, YPoint displaySize) {
    const YRect to = FitInto(r, displaySize, source, flags);
    if (to.IsEmpty()) return to;
    if (to.Width() == source.Width() && to.Height() == source.Height())
        AlphaMaskCopying(to, mask, YPoint{source.x1, source.y1}, colour, mode);
    else
        StretchBlt(to, mask->GetColoredBitmap(&colour), source, 255, mode);
    return to;
}

int32_t FindBitmapLayout(const YString& word) {
    return layoutTable.Find(word);
}

void YDrawer::StretchBltCentered(YPoint centre, const YBitmap* bitmap, int32_t w, int32_t h, uint8_t opacity,
                                 YMixingMode mode) {
    // A width of 5 about x = 10 covers 8 to 12; a width of 4 covers 8 to 11, with the centre right
    // of the middle.
    const int32_t x1 = centre.x - w / 2, y1 = centre.y - h / 2;
    StretchBlt(YRect{x1, y1, x1 + w - 1, y1 + h - 1}, bitmap,
               YRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1}, opacity, mode);
}

void YDrawer::PaintBitmapExtended(YRect r, const YBitmap* bitmap, int32_t n, const uint32_t& colour,
                                  uint8_t opacity, YMixingMode mode) {
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return;
    // The height that keeps the aspect ratio at the full width of r; r's own height does not limit
    // it.
    const int32_t imageHeight = int32_t(r.Width() * h / w);
    int32_t bottom = r.y1 + imageHeight - 1, sourceBottom = h - 1;
    if (n > 0) {
        // Takes the scaled share of the last n rows off the image. For a 100 x 50 bitmap in a
        // width of 200 with n = 10, imageHeight is 100, the image ends at r.y1 + 79 and source
        // rows 40 to 49 are left for the extension. n has to stay below the bitmap height for the
        // first part to keep a row.
        bottom -= int32_t(int64_t(imageHeight) * n / h);
        sourceBottom = h - 1 - n;
    }
    StretchBlt(YRect{r.x1, r.y1, r.x2, bottom}, bitmap, YRect{0, 0, w - 1, sourceBottom}, opacity, mode);
    if (r.x2 < r.x1 || r.y2 <= bottom) return;
    if (n > 0) {
        StretchBlt(YRect{r.x1, bottom + 1, r.x2, r.y2}, bitmap, YRect{0, sourceBottom + 1, w - 1, h - 1},
                   opacity, mode);
        return;
    }
    const uint32_t a = colour >> 24;
    if (a == 0) return;
    // Scales the colour's alpha by opacity; adding 1 keeps 255 with 255 at 255, and 255 with 128
    // gives 128.
    const uint32_t fill = (colour & 0x00FFFFFFu) | (((a + 1) * opacity) >> 8) << 24;
    FillRectangle(YRect{r.x1, bottom + 1, r.x2, r.y2}, fill, mode);
}

void YDrawer::PaintBitmapByLayout(YRect r, const YBitmap* bitmap, YRect source, uint8_t layout,
                                  uint8_t opacity, YMixingMode mode) {
    // The bit test also catches combinations such as 5 or 12; a value such as 8 passes it and
    // reaches the throw below. An empty bitmap returns before its layout is checked.
    if (bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 || (layout & 4)) return;
    switch (layout) {
    case YBitmapLayout::Stretch:
        StretchBlt(r, bitmap, source, opacity, mode);
        break;
    case YBitmapLayout::HPattern:
        // The pairing is crossed: the layout names the axis that repeats, the operation the axis
        // that stretches.
        StretchBltV(r, bitmap, source, opacity, mode);
        break;
    case YBitmapLayout::VPattern:
        StretchBltH(r, bitmap, source, opacity, mode);
        break;
    case YBitmapLayout::Pattern:
        PatBlt(r, bitmap, source, opacity, mode);
        break;
    default:
        ThrowYException(YString::Static("Invalid bitmap layout flags specified for processing."), 0);
    }
}

// Draws the source as a three by three grid. The border sizes in the source are hb and vb, those
// in the target cw and ch; both pairs agree unless the borders are scaled. The paths that draw no
// separate borders return 1.0.
double YDrawer::PaintBitmapBorderScaled(YRect d, const YBitmap* bitmap, YRect s, YPoint borders,
                                        uint8_t centre, uint8_t topBottom, uint8_t leftRight, uint8_t opacity,
                                        YMixingMode mode, double g) {
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return 1.0;
    const bool unitScale = std::fabs(g - 1) < 1e-10;
    // Equal sizes with no borders, or with borders at scale 1, make all nine cells a one-to-one
    // copy, so a single BitBlt does. The differences are taken in 64 bits to avoid overflow.
    if (int64_t(d.x2) - d.x1 == int64_t(s.x2) - s.x1 && int64_t(d.y2) - d.y1 == int64_t(s.y2) - s.y1 &&
        ((borders.x == 0 && borders.y == 0) || unitScale)) {
        BitBlt(d, bitmap, YPoint{s.x1, s.y1}, opacity, mode);
        return 1.0;
    }
    // Leaves at least one bitmap column and row between opposite borders: a width of 10 limits the
    // border to 4.
    const int32_t hb = std::min(borders.x, (w - 1) / 2), vb = std::min(borders.y, (h - 1) / 2);
    if (hb <= 0 && vb <= 0) {
        PaintBitmapByLayout(d, bitmap, s, centre, opacity, mode);
        return 1.0;
    }
    int32_t cw, ch;
    bool scaled;
    double used = g;
    if (d.Width() >= 2 * int64_t(hb) && d.Height() >= 2 * int64_t(vb) && unitScale) {
        cw = hb;
        ch = vb;
        scaled = false;
    } else {
        // One factor serves both axes, so corners keep their shape, and it can only shrink from g.
        // A target from 0 to 30 with hb = 20 gives 30 / 40 = 0.75 and cw = 15, which leaves one
        // column for the centre.
        if (hb > 0) used = std::min(used, double(int64_t(d.x2) - d.x1) / (2.0 * hb));
        if (vb > 0) used = std::min(used, double(int64_t(d.y2) - d.y1) / (2.0 * vb));
        cw = int32_t(hb * used);
        ch = int32_t(vb * used);
        scaled = true;
    }
    // Unscaled corners need only a source point, because cw and ch then equal hb and vb; scaled
    // ones need the whole source rectangle.
    const auto corner = [&](YRect to, YPoint from, YRect fromRect) {
        if (scaled)
            StretchBlt(to, bitmap, fromRect, opacity, mode);
        else
            BitBlt(to, bitmap, from, opacity, mode);
    };
    if (ch > 0) {
        // Top and bottom edges run between the corners, so no pixel is blended twice. If the
        // target is exactly two borders wide, this rectangle is empty (x2 = x1 - 1).
        PaintBitmapByLayout(YRect{d.x1 + cw, d.y1, d.x2 - cw, d.y1 + ch - 1}, bitmap,
                            YRect{s.x1 + hb, s.y1, s.x2 - hb, s.y1 + vb - 1}, topBottom, opacity, mode);
        PaintBitmapByLayout(YRect{d.x1 + cw, d.y2 - ch + 1, d.x2 - cw, d.y2}, bitmap,
                            YRect{s.x1 + hb, s.y2 - vb + 1, s.x2 - hb, s.y2}, topBottom, opacity, mode);
        if (cw > 0) {
            corner(YRect{d.x1, d.y1, d.x1 + cw - 1, d.y1 + ch - 1}, YPoint{s.x1, s.y1},
                   YRect{s.x1, s.y1, s.x1 + hb - 1, s.y1 + vb - 1});
            corner(YRect{d.x1, d.y2 - ch + 1, d.x1 + cw - 1, d.y2}, YPoint{s.x1, s.y2 - ch + 1},
                   YRect{s.x1, s.y2 - vb + 1, s.x1 + hb - 1, s.y2});
            corner(YRect{d.x2 - cw + 1, d.y1, d.x2, d.y1 + ch - 1}, YPoint{s.x2 - cw + 1, s.y1},
                   YRect{s.x2 - hb + 1, s.y1, s.x2, s.y1 + vb - 1});
            corner(YRect{d.x2 - cw + 1, d.y2 - ch + 1, d.x2, d.y2}, YPoint{s.x2 - cw + 1, s.y2 - ch + 1},
                   YRect{s.x2 - hb + 1, s.y2 - vb + 1, s.x2, s.y2});
        }
    }
    if (cw > 0) {
        // The side edges start below the top band and end above the bottom one; with ch = 0 they
        // take the full height.
        PaintBitmapByLayout(YRect{d.x1, d.y1 + ch, d.x1 + cw - 1, d.y2 - ch}, bitmap,
                            YRect{s.x1, s.y1 + vb, s.x1 + hb - 1, s.y2 - vb}, leftRight, opacity, mode);
        PaintBitmapByLayout(YRect{d.x2 - cw + 1, d.y1 + ch, d.x2, d.y2 - ch}, bitmap,
                            YRect{s.x2 - hb + 1, s.y1 + vb, s.x2, s.y2 - vb}, leftRight, opacity, mode);
    }
    PaintBitmapByLayout(YRect{d.x1 + cw, d.y1 + ch, d.x2 - cw, d.y2 - ch}, bitmap,
                        YRect{s.x1 + hb, s.y1 + vb, s.x2 - hb, s.y2 - vb}, centre, opacity, mode);
    return scaled ? used : g;
}
