/*
 * Reads the look of a knob from its definition item and paints it for one control at a time. Read
 * loads the images, then hands the bound states the addresses of currentValue and origin. Paint
 * stores the control's value in those two fields before it paints the faces and the arc, so they
 * hold good only for the knob being painted, and the element must stay at its address after Read.
 * The heights from TextBands decide how much room is left for the dial, and the texts are drawn
 * last.
 */
#include "gui/style/YStyleKnobElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/YKeywordTable.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "gui/style/YStyledControl.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

using YStyleAttributes::ReadDouble;
using YStyleAttributes::ReadInt;

namespace {

bool ReadFlag(const YXMLItem& item, const char* name, bool fallback) {
    return ReadInt(item, YHashedString(name), fallback ? 1 : 0) != 0;
}

// Stores pointers, not values, in each state, so a later change of the fields is seen without
// binding again. A null value makes the state a plain image, which also changes what
// FirstImageSize returns for it.
void Bind(YStyleElement& e, const double* value, const double* second, uint8_t arc, uint8_t rotate,
          double base) {
    for (YStyleStateImage& s : e.states) {
        s.value = value;
        s.secondValue = second;
        s.arc = arc;
        s.rotate = rotate;
        s.baseAngle = base;
    }
}

// Width, and height (the width for a strip of frames) of a state's first image.
YPoint FirstImageSize(const YStyleStateImage& s) noexcept {
    if (s.images.GetCount() == 0) return {0, 0};
    const YPoint size = s.firstImageSize;
    // A strip 64 wide and 1984 high counts as 64 by 64 once its state has a value. The selector is
    // bound to null and keeps its full height.
    return {size.x, s.value ? size.x : size.y};
}

YColor KnobTextColor(const YStyleColorChange& change, YColor c, const YControl& control,
                     const YStyle& style) {
    // The control's colorize colour takes the place of the style's colour change rather than being
    // added to it. With alpha 0 in that colour, or no colorize amount in the change, the style's
    // change applies.
    const YColor k(control.GetColorize());
    if (change.colorizeAmount > 0 && k.GetAlpha() != 0) return change.Colorize(c, k, change.colorizeAmount);
    return change.ApplyToColor(c, style, false);
}

} // namespace

int32_t ReadFontIndexAttribute(const YXMLItem& item, const char* name, int32_t fallback) {
    // The position in this list is the font index, so the order must not change: "bold" gives 1
    // and "large1" gives 4, while "red" is found at 10 and ends up as 0.
    static const char* const kNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3",
                                         "large4", "text", "shape",  "red",   "green",  "blue"};
    static YKeywordTable<13> names(kNames);
    const YXMLAttribute* a = item.FindAttribute(YHashedString(name));
    // Only an absent attribute gives the fallback; one that is present but empty or unknown gives
    // 0, even where the fallback is another font.
    if (!a) return fallback;
    const YString text = a->GetValue().GetString();
    if (text.IsEmpty()) return 0;
    const int32_t index = names.Find(text);
    // The colour names have no font.
    return index > 0 && index < YControl::kFontCount ? index : 0;
}

void ReduceOversampling(YStyleStateImage& state) {
    for (int32_t i = 0; i < state.images.GetCount(); ++i) {
        YStyleImage& image = state.images[i];
        const int32_t n = image.oversampling;
        if (n <= 1) continue;
        const int32_t w = image.bitmap.GetWidth() / n, h = image.bitmap.GetHeight() / n;
        if (w > 0 && h > 0) image.bitmap.Resample(w, h, 1);
        // The layout sizes are in pixels of the oversampled bitmap and have to shrink with it.
        // With an oversampling of 2, a 128 pixel wide image becomes 64 wide and an hcorner of 10
        // becomes 5.
        image.minw /= n;
        image.minh /= n;
        image.hcorner /= n;
        image.vcorner /= n;
        image.oversampling = 1;
        // Size and oversampling of the first image are divided together, so their quotient, from
        // which GetKnobSize and Paint work, stays the same: 128 / 2 before, 64 / 1 after.
        if (i == 0) state.firstImageSize = {state.firstImageSize.x / n, state.firstImageSize.y / n};
    }
}

void YStyleKnobElement::Clear() {
    face.Clear();
    centerFace.Clear();
    selector.Clear();
    valueButton.Clear();
}

void YStyleKnobElement::Read(YXMLItem& item, YStyle& style, bool rotator) {
    hasCenterFace = false;
    if (YXMLItem* image = item.FindSubItem(YString("image"))) {
        face.Read(*image, style, YStyleStateImage::kResampleNone);
        YXMLItem* center = item.FindSubItem(YString("imagecenter"));
        // A centre face needs the flag, its own item and a face image beside it. Otherwise
        // hasCenterFace stays false and Paint uses the plain face for every origin.
        if (ReadFlag(item, "hascenterimage", false) && center) {
            hasCenterFace = true;
            centerFace.Read(*center, style, YStyleStateImage::kResampleNone);
        }
    }
    if (YXMLItem* s = item.FindSubItem(YString("selector")))
        selector.Read(*s, style, YStyleStateImage::kResampleNone);
    enabled = ReadFlag(item, "enabled", false);
    hasArc = ReadFlag(item, "hasarc", false);
    // An absent item is added to the definition and then read, which is why Read takes the item as
    // non-const. The background and the value button do the same.
    if (hasArc) arc.Read(item.GetOrAddSubItem(YString("imagearc")), style, YStyleStateImage::kResampleAll);
    hasBackground = ReadFlag(item, "hasbackground", false);
    if (hasBackground)
        background.Read(item.GetOrAddSubItem(YString("imagebackground")), style,
                        YStyleStateImage::kResampleAll);
    baseAngle = ReadDouble(item, YHashedString("baseangle"), 0.7853981633974483);
    selectorRatio = ReadDouble(item, YHashedString("selectorratio"), 0.5);
    valueButtonEnabled = ReadFlag(item, "enablevaluebutton", false);
    pointerEnabled = ReadFlag(item, "enablepointer", false);
    multiImage = ReadFlag(item, "enablemultiimage", false);
    const uint8_t rotation = ReadFlag(item, "enablerotation", false) ? 1 : 0;

    currentValue = origin = 0;
    // Only the face and the centre face can turn with the value; the arc is bound as an arc and
    // never rotated.
    Bind(face, &currentValue, &origin, 0, rotation, baseAngle);
    if (hasCenterFace) Bind(centerFace, &currentValue, &origin, 0, rotation, baseAngle);
    if (hasArc) Bind(arc, &currentValue, &origin, 1, 0, baseAngle);
    Bind(selector, nullptr, nullptr, 0, 0, 0);
    Bind(background, nullptr, nullptr, 0, 0, 0);
    Bind(valueButton, nullptr, nullptr, 0, 0, 0);

    // Scaling 100 gives the horizontal scale as a percentage, which decides below how the face
    // bitmaps are prepared.
    const int32_t s = style.ScaleX(100);
    const auto treatFaces = [&](auto&& treat) {
        treat(face.states[YStyleElement::kNormal]);
        if (hasCenterFace) treat(centerFace.states[YStyleElement::kNormal]);
    };
    // A multi-image face is only reduced to its nominal size, and only when the style is not
    // enlarged. Above 100 it keeps its oversampled pixels.
    if (multiImage && s <= 100) {
        treatFaces([](YStyleStateImage& st) { ReduceOversampling(st); });
    } else if (!multiImage && s != 100) {
        treatFaces([&](YStyleStateImage& st) {
            for (int32_t i = 0; i < st.images.GetCount(); ++i) {
                YBitmap& b = st.images[i].bitmap;
                // Undoes the oversampling and applies the scale in one resampling: 128 pixels at
                // an oversampling of 2 go to 96 at a scale of 150. The state's firstImageSize and
                // the image's oversampling are left alone, because GetKnobSize and Paint apply the
                // scale to the nominal size themselves.
                const int32_t n = st.images[i].oversampling >= 2 ? st.images[i].oversampling : 1;
                const int32_t w = style.ScaleX(b.GetWidth() / n), h = style.ScaleY(b.GetHeight() / n);
                if (w > 0 && h > 0) b.Resample(w, h, 1);
            }
        });
    }

    centerText = ReadFlag(item, "centertext", true);
    upperCaseName = ReadFlag(item, "uppercasename", true);
    valueButtonOffsetX = ReadInt(item, YHashedString("valuebuttonoffsetx"), 0);
    valueButtonOffsetY = ReadInt(item, YHashedString("valuebuttonoffsety"), 0);
    labelFont = ReadFontIndexAttribute(item, "fontlabel", rotator ? 4 : 1);
    unitsFont = ReadFontIndexAttribute(item, "fontunits", 0);
    YStyleColorChange::Read(labelColorChange, item, YStyleColorChange{}, "label");
    YStyleColorChange::Read(unitsColorChange, item, YStyleColorChange{}, "units");
    valueAlpha = uint8_t(ReadInt(item, YHashedString("valuealpha"), 255));
    valueLightness = ReadInt(item, YHashedString("valuelightness"), 0);

    if (valueButtonEnabled) {
        valueButton.Read(item.GetOrAddSubItem(YString("valuebutton")), style,
                         YStyleStateImage::kResampleOversampled);
        YStyleStateImage& n = valueButton.states[YStyleElement::kNormal];
        // The floor of 60 is applied before scaling, so the smallest button grows with the style.
        if (n.images.GetCount() > 0) n.images[0].minw = style.ScaleX(std::max(n.images[0].minw, 60));
        n.width = style.ScaleX(std::max(n.width, 60));
    }
}

YStyleKnobElement::TextCase::TextCase(YControl& c, bool allowed)
    : control(c), was(c.Has(YControlFlag::StyleBit01)) {
    // The flag can only be taken away here: a control that had it clear keeps it clear, even when
    // allowed is true.
    control.Set(YControlFlag::StyleBit01, was && allowed);
}

YStyleKnobElement::TextCase::~TextCase() {
    control.Set(YControlFlag::StyleBit01, was);
}

YPoint YStyleKnobElement::TextBands(YControl& control, const std::function<YFont*(int32_t index)>& fontOf,
                                    const YString& caption, const YString& valueText) const {
    const auto band = [&](int32_t index, const YString& text, bool upper) {
        // The case is set before the font is fetched. Paint keeps the same order, so the measured
        // height fits the text that is drawn.
        const TextCase textCase(control, upper);
        YFont* font = fontOf(index);
        int32_t width = 0, height = 0;
        if (font && !text.IsEmpty()) font->MeasureText(text, width, height);
        return std::max(0, height);
    };
    // The point carries two heights, not a size: x is the caption band and y the value band.
    return {band(labelFont, caption, upperCaseName), band(unitsFont, valueText, false)};
}

int32_t YStyleKnobElement::GetKnobSize(const YStyle& style) const noexcept {
    const YStyleStateImage& n = face.states[YStyleElement::kNormal];
    if (n.images.GetCount() == 0) return 0;
    // Divides before scaling, as Paint does, so this equals the dial size there whenever the
    // control leaves enough height between the bands.
    return style.ScaleY(FirstImageSize(n).x / std::max(1, n.images[0].oversampling));
}

void YStyleKnobElement::Paint(YStyle& style, YDrawer& drawer, YControl& control, uint8_t flags) {
    const auto* styled = dynamic_cast<const YStyledControl*>(&control);
    // A control that is not a YStyledControl is painted at value 0 and without texts; its bands
    // are 0, so the dial gets the full height.
    YValueBase* value = styled ? styled->GetStyleValue() : nullptr;
    const double v = value ? value->GetSteppedNormalized() : 0.0;
    const YPoint shown = control.GetEffectiveSize();
    const int32_t width = shown.x, height = shown.y;

    const YStyleStateImage& normal = face.states[YStyleElement::kNormal];
    int32_t w = 0, h = 0, n = 1;
    if (normal.images.GetCount() > 0) {
        const YPoint size = FirstImageSize(normal);
        w = size.x;
        h = size.y;
        n = std::max(1, normal.images[0].oversampling);
    }
    const int32_t H = h / n, W = w / n;
    // The caption above the dial and the value text below it, so that
    // neither is drawn over the face; the dial shrinks to the band between.
    const auto fontOf = [&](int32_t index) { return drawer.GetFont(index); };
    const YPoint bands =
        styled ? TextBands(control, fontOf, styled->GetKnobCaption(), styled->GetKnobValueText())
               : YPoint{0, 0};
    // With a height of 100, bands of 14 and 12 and a scaled face of 64, dialHeight is 74, S is 64,
    // top0 is 14 + 5 = 19 and cy is (38 + 63) / 2 = 50. Bands taller than the control give a dial
    // height of 0 instead of a negative one.
    const int32_t dialHeight = std::max(0, height - bands.x - bands.y);
    const int32_t S = std::min(style.ScaleY(H), dialHeight);
    const int32_t top0 = bands.x + (dialHeight - S) / 2;
    const int32_t cy = (2 * top0 + S - 1) / 2;
    int32_t boxLeft, boxRight;
    if (valueButtonEnabled) {
        // With a value button the dial moves to the left edge, and the button takes the width from
        // there to the right edge, centred on the dial's middle plus its offset.
        boxLeft = 0;
        boxRight = S - 1;
        const YStyleStateImage& vb = valueButton.states[YStyleElement::kNormal];
        const int32_t B = style.ScaleY(vb.value ? vb.width : vb.height);
        const int32_t top = cy + valueButtonOffsetY - B / 2;
        valueButton.Paint(control, drawer, YRect{S - 1 + valueButtonOffsetX, top, width - 1, top + B - 1},
                          flags, true);
    } else {
        const int32_t k = (width - S) / 2;
        boxLeft = k;
        boxRight = k + S - 1;
    }
    if (hasBackground)
        background.Paint(control, drawer, YRect{boxLeft, top0, boxRight, top0 + S - 1}, flags, true);
    const int32_t boxWidth = boxRight - boxLeft + 1;
    int32_t h2 = H, w2 = W;
    if (H != 0 && S > 0 && boxWidth != 0 && W != 0) {
        // The larger ratio wins, so the face fits both ways and keeps its proportions: a 64 by 64
        // face in a box of 32 gives f = 0.5 and 32 by 32. The condition above keeps zero out of
        // the divisions.
        const double f = 1.0 / std::max(double(H) / S, double(W) / boxWidth);
        h2 = int32_t(H * f);
        w2 = int32_t(W * f);
    }
    // cy is rounded down, so half the height above it can land one pixel too high: 50 - 32 = 18
    // where the dial starts at 19. The maximum holds the face inside its box.
    const int32_t top = std::max(cy - h2 / 2, top0);
    const YRect faceRect{boxLeft, top, boxRight, top + h2 - 1};
    // Both fields must be set before the faces and the arc are painted, since their states read
    // them through the bound pointers.
    currentValue = v;
    origin = value ? value->GetOriginNormalized() : 0.0;
    // The centre face is for values whose origin lies in the middle of the range. The tolerance
    // absorbs rounding in the normalized origin.
    if (hasCenterFace && std::fabs(origin - 0.5) < 1e-5)
        centerFace.Paint(control, drawer, faceRect, flags, true);
    else
        face.Paint(control, drawer, faceRect, flags, true);
    if (hasArc) arc.Paint(control, drawer, faceRect, flags, true);
    if (pointerEnabled) {
        // With a baseAngle of pi/4, v = 0 gives u = -pi/4 and points to the lower left, v = 0.5
        // gives pi/2 and points straight up, and v = 1 gives 5pi/4 and points to the lower right.
        const double u = baseAngle - std::numbers::pi / 2 + (2 * std::numbers::pi - 2 * baseAngle) * v;
        // The offset is cut to whole pixels before the ratio is applied, then rounded. For w2 =
        // 64, v = 0 and a ratio of 0.5, -22.6 becomes -22 and dx is -11.
        const int32_t dx = int32_t(std::nearbyint(std::trunc(-std::cos(u) * (w2 / 2)) * selectorRatio));
        const int32_t dy = int32_t(std::nearbyint(std::trunc(-std::sin(u) * (h2 / 2)) * selectorRatio));
        const YPoint p = FirstImageSize(selector.states[YStyleElement::kNormal]);
        const int32_t cx = (boxLeft + boxRight) / 2;
        const int32_t left = cx + dx - p.x / 2, ptop = cy + dy - p.y / 2;
        selector.Paint(control, drawer, YRect{left, ptop, left + p.x - 1, ptop + p.y - 1}, flags, true);
    }

    // The texts: the name in the band above the dial, the value below it.
    if (!styled) return;
    const YRect content{0, 0, width - 1, height - 1};
    const int32_t own = styled->GetKnobCaptionBorder();
    const int32_t d = own > 0 ? own : style.GetMetric(2);
    const uint8_t alignment = centerText ? 0x19 : 0x18;
    const YColor shape(drawer.GetColor(1));
    // Declared in the condition, the guard lives until the caption is drawn and is in force when
    // the font is fetched.
    if (const TextCase name(control, upperCaseName); YFont* font = drawer.GetFont(labelFont)) {
        YRect r{content.x1 + d, content.y1, content.x2 - d, content.y1 + bands.x - 1};
        const uint32_t c = KnobTextColor(labelColorChange, shape, control, style).GetValue();
        drawer.AlignedTextOut(*font, r, styled->GetKnobCaption(), alignment, c, YMixingMode::AlphaBlend);
    }
    if (const TextCase valueText(control, false); YFont* font = drawer.GetFont(unitsFont)) {
        YColor c = YStyleColorChange::TintOf(shape, valueAlpha);
        // Shifts only the third HSV component and clamps it, since the cast would wrap: 200 with a
        // shift of 80 gives 255, not 24.
        if (valueLightness != 0) {
            uint8_t hue, saturation, light;
            c.ToHSV(hue, saturation, light);
            c.FromHSV(hue, saturation, uint8_t(std::clamp(int32_t(light) + valueLightness, 0, 255)));
        }
        c = YStyleColorChange::TintOf(c, 180);
        c = KnobTextColor(unitsColorChange, c, control, style);
        YRect r{content.x1 + d, content.y2 - bands.y + 1, content.x2 - d, content.y2};
        // A control sized to its value text draws it unclipped. In others the text is cut at its
        // band, and nothing is drawn when the clip is empty.
        if (styled->SizesToValueText()) {
            drawer.AlignedTextOut(*font, r, styled->GetKnobValueText(), alignment, c.GetValue(),
                                  YMixingMode::AlphaBlend);
        } else {
            YClipRectGuard clip(&drawer, r, true);
            if (!clip.IsEmpty())
                drawer.AlignedTextOut(*font, r, styled->GetKnobValueText(), alignment, c.GetValue(),
                                      YMixingMode::AlphaBlend);
        }
    }
}
