/*
 * Reads the drawing states of an element from its definition and paints the one that suits a
 * control's flags. The element's attributes become the defaults of its states; each state's images
 * are resampled as the mode asks before Finish derives sizes and tints the shape colours. Painting
 * picks a state and an alpha separately, draws at most one image of that state and then the shape
 * frame over it. Where a state is undefined the choice falls back to others, in the end to the
 * normal one. Bitmaps tinted by a control's colorize colour are made while painting and kept with
 * the image.
 */
#include "gui/style/YStyleElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/xml/YXMLItem.h"

using YStyleAttributes::ReadInt;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Adding 1 lets 255 act as the full factor: 255 at 255 stays 255, 255 at 128 gives 128, and 0
// stays 0.
uint8_t AlphaScaled(uint8_t a, uint8_t alpha) noexcept {
    return uint8_t(((uint32_t(a) + 1) * alpha) >> 8);
}

YColor ShapeWithAlpha(YColor c, uint8_t a) noexcept {
    return YColor((c.GetValue() & 0x00FFFFFFu) | uint32_t(a) << 24);
}

// The other end of the fill gradient: darker for a light fill, lighter for
// a dark one.
YColor ShapeGradientEnd(YColor fill, int32_t gradient) noexcept {
    if (gradient <= 0) return fill;
    // The largest channel moves by the gradient and the others keep their ratio to it: with 50,
    // the light (200, 100, 40) and the dark (100, 50, 20) both become (150, 75, 30).
    const int32_t p = std::max({fill.GetRed(), fill.GetGreen(), fill.GetBlue()});
    const int32_t t = p >= 128 ? std::max(p - gradient, 0) : std::min(p + gradient, 255);
    // Black has no ratio to keep and would divide by zero below, so it turns to a grey.
    if (p == 0) return YColor(uint8_t(t), uint8_t(t), uint8_t(t), fill.GetAlpha());
    return YColor(uint8_t(fill.GetRed() * t / p), uint8_t(fill.GetGreen() * t / p),
                  uint8_t(fill.GetBlue() * t / p), fill.GetAlpha());
}

} // namespace

YStyleStateImage YStyleStateImage::Template() {
    YStyleStateImage t;
    return t;
}

int32_t YStyleStateImage::FrameIndex(const YBitmap& strip, double value) noexcept {
    const int32_t frames = std::max(1, YStyleImage::CountFrames(strip));
    // std::clamp would let a NaN through, and converting that to an integer is undefined.
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    // Value 1 selects the last frame. Halves go to the even index in the default rounding mode:
    // with 10 frames, 0.5 gives 4.5 and so frame 4.
    return std::clamp(int32_t(std::nearbyint(v * (frames - 1))), 0, frames - 1);
}

int32_t YStyleStateImage::Read(YStyleStateImage& state, const YXMLItem& item, YStyle& style,
                               const YStyleStateImage& defaults, int32_t mode) {
    // Shape and layout come before the images, because each image takes the state as its own
    // defaults.
    YStyleShape::Read(state, item, style, defaults);
    YStyleImageLayout::Read(state, item, defaults);
    state.images.Clear();
    int32_t result = 1;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(0, YString("image"), 0, 0x7fffffff) != 0) continue;
        YStyleImage& image = state.images.Add();
        YStyleImage::Read(image, *sub, style, state);
        const int32_t f = image.oversampling;
        if (mode == kResampleAll || (mode == kResampleOversampled && f >= 2)) {
            // The bitmap holds f pixels per unit, so a width of 40 at oversampling 2 goes through
            // ScaleX as 20. If either size comes out as 0 the bitmap is left as it is.
            const int32_t w = style.ScaleX(image.bitmap.GetWidth() / f),
                          h = style.ScaleY(image.bitmap.GetHeight() / f);
            if (w > 0 && h > 0 && (w != image.bitmap.GetWidth() || h != image.bitmap.GetHeight()))
                image.bitmap.Resample(w, h, 2);
            image.hcorner = style.ScaleX(image.hcorner / f);
            image.vcorner = style.ScaleY(image.vcorner / f);
            // With several images the last one resampled decides the factor returned.
            result = f;
        }
    }
    // In the oversampled mode the state's sizes are scaled only if an image was resampled, so that
    // both change together. The other two modes scale them in every case, even kResampleNone,
    // which leaves the bitmaps alone. Unlike the image corners, these sizes are not divided by the
    // factor.
    if (mode != kResampleOversampled || result >= 2) {
        state.width = style.ScaleX(state.width);
        state.height = style.ScaleY(state.height);
        state.rectangleborderx = style.ScaleX(state.rectangleborderx);
        state.rectanglebordery = style.ScaleY(state.rectanglebordery);
        state.rectangleofsx = style.ScaleX(state.rectangleofsx);
        state.rectangleofsy = style.ScaleY(state.rectangleofsy);
        state.linewidth = style.ScaleX(state.linewidth);
        state.cornersize = style.ScaleX(state.cornersize);
    }
    Finish(state, style);
    return result;
}

// Has to run after the resampling, since the sizes come from the final bitmaps, and once per read:
// the tints go into the stored colours, so a second call would tint them again.
void YStyleStateImage::Finish(YStyleStateImage& state, const YStyle& style) {
    const int32_t count = state.images.GetCount();
    if (count > 0) {
        const YBitmap& first = state.images[0].bitmap;
        state.firstImageSize = {first.GetWidth(), first.GetHeight()};
        // The last image sets the least width and height, while firstImageSize follows the first.
        const YBitmap& last = state.images[count - 1].bitmap;
        state.width = std::max(state.width, last.GetWidth());
        state.height = std::max(state.height, last.GetHeight());
    }
    state.defined = 1;
    state.color = state.colorChange.ApplyToColor(state.color, style, false);
    state.rectanglecolor = state.colorChange.ApplyToColor(state.rectanglecolor, style, true);
    // This discards the size found above. Width and height become the largest minimal ones, each
    // on its own, so they can stem from different images.
    if (count > 0 && state.minimalsizebycorners) {
        state.width = state.images[0].minw;
        state.height = state.images[0].minh;
        for (int32_t i = 0; i < count; ++i) {
            state.width = std::max(state.width, state.images[i].minw);
            state.height = std::max(state.height, state.images[i].minh);
        }
    }
    const double scale = style.GetScale();
    // Only a lone stretched image without corners gets the flag, and only when the scale is about
    // 20 percent or more away from 1.
    if (count == 1 && state.images[0].fill == YBitmapLayout::Stretch && state.images[0].hcorner == 0 &&
        state.images[0].vcorner == 0 && (scale >= 1.2 || scale <= 0.8)) {
        YBitmap& b = state.images[0].bitmap;
        b.SetFlags(uint8_t(b.GetFlags() | YImage::kTextureBit));
    }
}

void YStyleStateImage::GetShapeColors(const YControl& control, YColor& fill, YColor& line) const {
    fill = color;
    line = rectanglecolor;
    const YColor k(control.GetColorize());
    if (k.GetAlpha() == 0) return;
    fill = colorChange.Colorize(fill, k, colorChange.colorizeAmount);
    line = colorChange.Colorize(line, k, colorChange.rectangleColorizeAmount);
}

// The first fit wins, so images with larger minimal sizes must stand before smaller ones: with
// minimal widths of 50 and 20 in this order, a width of 30 takes the second. A lone image is
// returned even when r is smaller than its minimum.
YStyleImage* YStyleStateImage::ChooseImage(YRect r) noexcept {
    const int32_t count = images.GetCount();
    if (count == 0) return nullptr;
    if (count == 1) return &images[0];
    for (int32_t i = 0; i < count; ++i)
        if (images[i].minw <= r.Width() && images[i].minh <= r.Height()) return &images[i];
    return nullptr;
}

void YStyleStateImage::Paint(YControl& control, YDrawer& drawer, YRect r, uint8_t alphaArgument,
                             bool paintImages) {
    const YColor k(control.GetColorize());
    if (YStyleImage* image = ChooseImage(r)) {
        const YBitmap* bitmap = &image->bitmap;
        if (k.GetAlpha() != 0 && colorChange.colorizeAmount > 0 && (colorChange.colorizeAmount & 255) != 0) {
            // Keyed by the whole colorize colour: a tint is made once per colour.
            const YBitmap* cached = image->tints.Find(k.GetValue());
            // The colour alone is enough as a key, because the amount, saturation, brightness and
            // algorithm belong to the state that owns the image.
            if (!cached) {
                YBitmap& made = image->tints.Insert(k.GetValue());
                made = image->bitmap;
                const YColor tint = YStyleColorChange::TintOf(k, colorChange.colorizeAmount);
                if (uint32_t* p = made.GetPixels())
                    for (int64_t i = 0, n = made.GetPixelCount(); i < n; ++i) {
                        YColor c(p[i]);
                        c.Tint(tint, colorChange.colorizeSaturation, colorChange.brightness,
                               colorChange.algorithm);
                        p[i] = c.GetValue();
                    }
                made.SetChanged();
                cached = &made;
            }
            bitmap = cached;
        }
        const uint8_t a = AlphaScaled(alpha, alphaArgument);
        const YMixingMode mode = YMixingMode(op);
        const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
        const YRect whole{0, 0, w - 1, h - 1};
        // Without paintImages the whole bitmap is fitted into r, even a strip of frames, so the
        // value plays no part.
        if (!paintImages) {
            drawer.PaintBitmapToFit(r, bitmap, whole, 0, a, mode, YPoint{-1, -1});
        } else if (rotate && value) {
            // Value 0 leaves the image unturned and 1 turns it by 2 * baseAngle - 2 pi: with a
            // base angle of pi / 4 that is -3 pi / 2, three quarters of a turn.
            drawer.RotatedBlt(r, bitmap, whole, float(*value * (2 * baseAngle - kTwoPi)), a, mode);
        } else if (!value) {
            drawer.PaintBitmapBorderScaled(r, bitmap, whole, YPoint{image->hcorner, image->vcorner},
                                           image->fill, image->hfill, image->vfill, a, mode, 1.0);
        } else if (w > 0 && h > 0) {
            const int32_t index = FrameIndex(*bitmap, *value);
            // A frame is as high as the strip is wide, and the rectangle is inclusive: in a strip
            // of 32 by 320, index 9 covers rows 288 to 319. A bitmap lower than it is wide counts
            // as one frame, and the minimum keeps the rectangle within its rows.
            const YRect frame{0, index * w, w - 1, std::min(index * w + w - 1, h - 1)};
            if (arc && secondValue) {
                // Both values map onto the circle less baseAngle at either end: with pi / 4, 0
                // lies at pi / 4 and 1 at 7 pi / 4. The full range is drawn without an arc, so the
                // part of the frame in the gap between the ends is painted too.
                const double m = *secondValue, v = *value;
                if (m < 0.0001 && v > 0.9999)
                    drawer.StretchBlt(r, bitmap, frame, a, mode);
                else
                    drawer.StretchBltArc(r, bitmap, frame, baseAngle + m * (kTwoPi - 2 * baseAngle),
                                         baseAngle + v * (kTwoPi - 2 * baseAngle), a, mode);
            } else {
                drawer.PaintBitmapBorderScaled(r, bitmap, frame, YPoint{image->hcorner, image->vcorner},
                                               image->fill, image->hfill, image->vfill, a, mode, 1.0);
            }
        }
    }

    // One visible colour is enough to draw the frame; the test uses the stored colours, before any
    // colorize tint.
    if (color.GetAlpha() == 0 && rectanglecolor.GetAlpha() == 0) return;
    YColor fill, line;
    GetShapeColors(control, fill, line);
    fill = ShapeWithAlpha(fill, AlphaScaled(fill.GetAlpha(), alphaArgument));
    line = ShapeWithAlpha(line, AlphaScaled(line.GetAlpha(), alphaArgument));
    YFrameDescription frame;
    // The border pulls all four edges in and the offset then moves them together: 0 to 99 with a
    // border of 3 and an offset of 1 becomes 4 to 97.
    frame.rect = {r.x1 + rectangleborderx + rectangleofsx, r.y1 + rectanglebordery + rectangleofsy,
                  r.x2 - rectangleborderx + rectangleofsx, r.y2 - rectanglebordery + rectangleofsy};
    frame.borderColor = line.GetValue();
    frame.fillColor = fill.GetValue();
    frame.gradientColor = ShapeGradientEnd(fill, gradient).GetValue();
    frame.borderMode = frame.fillMode = YMixingMode(op);
    // Copying a translucent colour would overwrite the image painted underneath, so it is blended
    // instead. The alpha tested already includes the paint alpha, so an opaque colour in a faded
    // state is blended as well.
    if (op == int32_t(YMixingMode::Copy) && images.GetCount() > 0) {
        frame.borderMode = line.GetAlpha() == 255 ? YMixingMode::Copy : YMixingMode::AlphaBlend;
        frame.fillMode = fill.GetAlpha() == 255 ? YMixingMode::Copy : YMixingMode::AlphaBlend;
    }
    frame.borderWidth = linewidth;
    frame.cornerSize = cornersize;
    frame.gradientType = gradienttype;
    frame.cornerType = cornertype;
    drawer.PaintFrame(frame);
}

bool YStyleStateImage::ApplyInversion(YControl& control) const {
    switch (inversion) {
    case kNotInverted:
        control.contentInverted = false;
        return false;
    case kInverted:
        control.contentInverted = true;
        return false;
    case kByParent:
        // The parent's flag is taken as it stands now, so the parent has to be settled before its
        // children. Without a parent the content is not inverted.
        control.contentInverted = control.GetParent() && control.GetParent()->contentInverted;
        return true;
    case kAutomatic: {
        YColor fill, line;
        GetShapeColors(control, fill, line);
        YStyleBase& style = control.GetStyleInstance();
        // The weights add up to 65535, so white gives 254 by the weighted sum and 255 by the
        // largest channel. Pure blue shows how far the two measures differ: 29 against 255.
        const int32_t brightness =
            style.GetMetric(YStyle::kAutoColorInvertPhysical) != 0
                ? int32_t((fill.GetRed() * 19595u + fill.GetGreen() * 38469u + fill.GetBlue() * 7471u) >> 16)
                : std::max({fill.GetRed(), fill.GetGreen(), fill.GetBlue()});
        control.contentInverted = brightness >= style.GetMetric(YStyle::kAutoColorInvertLimit);
        return false;
    }
    // An unknown rule leaves the control's flag at its last value.
    default:
        return false;
    }
}

YStyleElement::YStyleElement() {
    for (YStyleStateImage& s : states) s = YStyleStateImage::Template();
}

void YStyleElement::Read(YXMLItem& item, YStyle& style, int32_t mode) {
    YStyleStateImage defaults = YStyleStateImage::Template();
    // What the element itself states becomes the default for each of its states. A state does not
    // inherit from "normal": an attribute given only there has no effect on the others.
    YStyleImageLayout::Read(defaults, item, defaults);
    YStyleShape::Read(defaults, item, style, defaults);

    static const char* const kNames[kStateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                    "clicked", "clickedhl", "disabled"};
    static const char* const kAlphaNames[kStateCount] = {"normalalpha",    "Focusedalpha", "HLalpha",
                                                         "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha",
                                                         "Disabledalpha"};
    // The normal state is read in every case, since SelectState falls back to it without asking
    // whether it is defined.
    const int32_t factor = YStyleStateImage::Read(states[kNormal], item.GetOrAddSubItem(YString("normal")),
                                                  style, defaults, mode);
    alphas[kNormal] = uint8_t(ReadInt(item, YHashedString(kAlphaNames[kNormal]), 255));
    for (int32_t s = kFocused; s < kStateCount; ++s) {
        if (const YXMLItem* sub = item.FindSubItem(YString::Static(kNames[s]))) {
            YStyleStateImage::Read(states[size_t(s)], *sub, style, defaults, mode);
        } else {
            // Needed when an element is read a second time: SelectState would otherwise still find
            // the state of the earlier definition.
            states[size_t(s)].images.Clear();
            states[size_t(s)].defined = 0;
        }
        // Read for an absent state too, because its alpha still applies to the image that is drawn
        // in its place.
        alphas[size_t(s)] = uint8_t(ReadInt(item, YHashedString(kAlphaNames[s]), 255));
    }
    borderx = ReadInt(item, YHashedString("borderx"), 2);
    bordery = ReadInt(item, YHashedString("bordery"), 2);
    contentoffsetx = ReadInt(item, YHashedString("contentoffsetx"), 0);
    contentoffsety = ReadInt(item, YHashedString("contentoffsety"), 0);
    deflayoutborderx = ReadInt(item, YHashedString("deflayoutborderx"), 0);
    deflayoutbordery = ReadInt(item, YHashedString("deflayoutbordery"), 0);
    // The factor is that of the normal state alone. With it these lengths count in oversampled
    // pixels, so a border of 8 at factor 2 becomes ScaleX(8) / 2. The default layout borders below
    // are scaled without regard to it.
    if (factor >= 2) {
        borderx = style.ScaleX(borderx) / factor;
        bordery = style.ScaleY(bordery) / factor;
        contentoffsetx = style.ScaleX(contentoffsetx) / factor;
        contentoffsety = style.ScaleY(contentoffsety) / factor;
    }
    deflayoutborderx = style.ScaleX(deflayoutborderx);
    deflayoutbordery = style.ScaleY(deflayoutbordery);
    invertclicked = uint8_t(ReadInt(item, YHashedString("invertclicked"), 0) != 0);
}

void YStyleElement::SelectState(uint8_t flags, int32_t& image, int32_t& alpha) const noexcept {
    const bool e = flags & 0x01, f = flags & 0x02, h = flags & 0x04, c = flags & 0x08;
    const auto present = [&](int32_t s) { return states[size_t(s)].defined != 0; };
    // Disabled outranks the other flags, and its alpha applies even when the normal image stands
    // in.
    if (!e) {
        image = present(kDisabled) ? kDisabled : kNormal;
        alpha = kDisabled;
        return;
    }
    // The alpha follows the state asked for, whether it is defined or not. With flags 0x0F and
    // only the normal and focused states defined, the image is kFocused and the alpha that of
    // kClickedHl.
    alpha = c ? (h ? kClickedHl : kClicked) : f ? (h ? kFocusedHl : kFocused) : (h ? kHl : kNormal);
    if (c) {
        if (h && present(kClickedHl)) {
            image = kClickedHl;
            return;
        }
        if (present(kClicked)) {
            image = kClicked;
            return;
        }
    }
    // A clicked control also gets here when no clicked state suits it, so the search goes from
    // clicked to focused, then to highlighted and normal.
    if (f) {
        if (h && present(kFocusedHl)) {
            image = kFocusedHl;
            return;
        }
        if (present(kFocused)) {
            image = kFocused;
            return;
        }
    }
    image = h && present(kHl) ? kHl : kNormal;
}

YStyleStateImage& YStyleElement::Paint(YControl& control, YDrawer& drawer, YRect r, uint8_t flags,
                                       bool paintImages) {
    int32_t image = kNormal, alpha = kNormal;
    SelectState(flags, image, alpha);
    YStyleStateImage& state = states[size_t(image)];
    state.Paint(control, drawer, r, alphas[size_t(alpha)], paintImages);
    return state;
}

void YStyleElement::Clear() {
    for (YStyleStateImage& s : states) {
        s.images.Clear();
        // With every state undefined SelectState still answers kNormal, so callers get a valid
        // index.
        s.defined = 0;
    }
    borderx = bordery = contentoffsetx = contentoffsety = deflayoutborderx = deflayoutbordery = 0;
    invertclicked = 0;
}

void YStyleElement::RotateToVertical() {
    for (YStyleStateImage& s : states) {
        for (int32_t i = 0; i < s.images.GetCount(); ++i) {
            YStyleImage& image = s.images[i];
            // Each call turns the images clockwise again, so a second call does not undo the
            // first: the exchanged sizes would be back, but the images upside down.
            image.bitmap.RotateClockwise();
            std::swap(image.minw, image.minh);
            std::swap(image.hcorner, image.vcorner);
        }
        std::swap(s.minw, s.minh);
        std::swap(s.hfill, s.vfill);
        std::swap(s.width, s.height);
        std::swap(s.rectangleborderx, s.rectanglebordery);
        std::swap(s.rectangleofsx, s.rectangleofsy);
    }
    std::swap(borderx, bordery);
    std::swap(contentoffsetx, contentoffsety);
    std::swap(deflayoutborderx, deflayoutbordery);
}
