/*
 * Reads the look of a two-value pad from a skin element and paints it in layers: background
 * colour, background image, the base's points and lines, then the handle. Reading stores unscaled
 * sizes, and each paint applies the current image scales to them. Painting also works out the
 * inset that GetPadRect takes off the base's area, so that area follows the last paint; before the
 * first one the inset is zero. In each image list the last variant serves as the natural size.
 */
#include "gui/skin/YSkinXYPad.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YSkinXYPadDetail {

// Rounds by the current mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
int32_t PadRint(double x) {
    return int32_t(std::lrint(x));
}

const YVariant* PadAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

int32_t PadInt(const YXMLItem& element, const char* name, int32_t fallback) {
    const YVariant* v = PadAttribute(element, name);
    return v ? v->GetInt() : fallback;
}

double PadReal(const YXMLItem& element, const char* name, double fallback) {
    const YVariant* v = PadAttribute(element, name);
    return v ? v->GetDouble() : fallback;
}

// Multiplies two alphas of 0 to 255. 255 on either side leaves the other unchanged and 0 on either
// side gives 0; 128 with 30 gives 15.
uint32_t PadCombine(uint32_t a, uint32_t b) {
    return ((a + 1) * b) >> 8;
}

} // namespace YSkinXYPadDetail

using namespace YSkinXYPadDetail;

YSkinXYPad::YSkinXYPad(YControl* parent, const YString& controlId, YValueBase* x, YValueBase* y, bool ownX,
                       bool ownY)
    : YXYPad(parent, controlId, YString(), x, YString(), y, ownX, ownY, 4) {
    controlType = 1;
    // Hovering shows.
    Set(YControlFlag::RepaintOnPress);
}

// A count of 4 returns before the flag is touched, so a pad that is already round stays round.
void YSkinXYPad::SetPointCount(int32_t count) {
    if (count == 4) return;
    modeFlags |= kCircular;
    YXYPad::SetPointCount(count);
}

void YSkinXYPad::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    // The handle's adjustments are the element's, the background's those of
    // its "colorizebg" child (the defaults without one).
    YImageAdjustments adjustments, background;
    adjustments.Read(element);
    if (const YXMLItem* child = element.FindSubItem(YString::Static("colorizebg"))) background.Read(*child);
    if (const YVariant* v = PadAttribute(element, "image"))
        LoadImageVariants(image, v->GetString(), images, adjustments, folder);
    if (const YVariant* v = PadAttribute(element, "imagedisabled"))
        LoadImageVariants(imageDisabled, v->GetString(), images, adjustments, folder);
    // A handle image is required because the natural size is taken from the last variant below.
    // The throw comes before the remaining fields are read, so those keep their old values.
    if (!image.Count()) ThrowYException(YString("No images are available for an XY pad."), 0);
    if (const YVariant* v = PadAttribute(element, "imagebg"))
        LoadImageVariants(imageBg, v->GetString(), images, background, folder);
    if (const YVariant* v = PadAttribute(element, "imagebgdisabled"))
        LoadImageVariants(imageBgDisabled, v->GetString(), images, background, folder);
    corner = ReadPairAttribute(element, "corner", {});
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    // A missing "border" keeps the current value, as do the two colours below, while a missing
    // "corner" goes back to 0, 0.
    border = ReadPairAttribute(element, "border", border);
    if (PadAttribute(element, "colorbg")) colorBg = ReadColorAttribute(element, "colorbg", 0);
    if (PadAttribute(element, "colorlines")) colorLines = ReadColorAttribute(element, "colorlines", 0);
    // One number makes a square. This size only feeds the inset in Paint; the drawn handle takes
    // its size from the image.
    if (const YVariant* v = PadAttribute(element, "handlesize")) {
        handleSize = {v->GetInt(), v->GetInt()};
    } else {
        const YBitmap& natural = image[image.Count() - 1]->GetBitmap();
        handleSize = {natural.GetWidth(), natural.GetHeight()};
    }
    resize = PadReal(element, "resize", 1.0);
    resizeBg = PadReal(element, "resizebg", 1.0);
    // Without the attribute the shape stays as SetPointCount left it.
    if (const YVariant* v = PadAttribute(element, "circle"))
        modeFlags = v->GetInt() != 0 ? uint8_t(modeFlags | kCircular) : uint8_t(modeFlags & ~kCircular);
    coloredLines = PadInt(element, "coloredlines", 1) != 0;
    paintLines = PadInt(element, "paintlines", 0) != 0;
    bitmapAlpha = uint8_t(PadInt(element, "bitmapalpha", 255));
    bitmapAlphaBg = uint8_t(PadInt(element, "bitmapalphabg", 255));
    // Called only for its throw: the pair read below would quietly give 0, 0 for a missing size.
    element.GetRequiredAttribute(YHashedString("size"));
    const YSkinPair s = ReadPairAttribute(element, "size", {});
    size = {s.x, s.y};
}

YRect YSkinXYPad::GetPadRect() {
    YRect r = YXYPad::GetPadRect();
    r.x1 += padInset.x;
    r.x2 -= padInset.x;
    r.y1 += padInset.y;
    r.y2 -= padInset.y;
    return r;
}

void YSkinXYPad::Paint(YDrawer& drawer) {
    const int32_t W = size.x, H = size.y;
    const double sx = imageScaleX, sy = imageScaleY;
    const bool enabled = IsEffectivelyEnabled();
    const uint32_t A = enabled ? 255u : disabledAlpha;
    const int32_t hw = image.Count() ? PadRint(image[image.Count() - 1]->GetBitmap().GetWidth() * sx) : 0;
    const int32_t hsx = PadRint(handleSize.x * sx), hsy = PadRint(handleSize.y * sy);
    if (colorBg >> 24)
        drawer.FillRectangle({0, 0, W - 1, H - 1},
                             (colorBg & 0xFFFFFFu) | (PadCombine(colorBg >> 24, A) << 24),
                             YMixingMode::AlphaBlend);
    // A disabled control with its own disabled image shows it at full strength; without one, the
    // normal image is dimmed by disabledAlpha.
    const auto choose = [&](YImageVariantList& normal, YImageVariantList& disabled, uint32_t& alpha) {
        alpha = 255;
        if (enabled) return &normal;
        if (disabled.Count()) return &disabled;
        alpha = disabledAlpha;
        return &normal;
    };
    if (imageBg.Count()) {
        const double D = resizeBg * sx;
        uint32_t alpha = 255;
        YImageVariantList* list = choose(imageBg, imageBgDisabled, alpha);
        const YBitmap& natural = imageBg[imageBg.Count() - 1]->GetBitmap();
        const int32_t nw = std::max(1, natural.GetWidth()), nh = std::max(1, natural.GetHeight());
        // With a corner set, the variant is chosen by the scaled natural width, since the corners
        // keep that scale; without one, by the full control width the image has to fill.
        YBitmap& chosen = corner.x != 0 ? SelectImageVariant(*list, PadRint(natural.GetWidth() * D), false)
                                        : SelectImageVariant(*list, W, true);
        const int32_t vw = std::max(1, chosen.GetWidth()), vh = std::max(1, chosen.GetHeight());
        // Corners are given in pixels of the natural image and converted to the chosen variant. A
        // corner of 10 with a natural width of 200 and a variant of 400 becomes 20, and the last
        // argument halves the scale, so it still covers 10 * D on screen.
        drawer.PaintBitmapBorderScaled(
            {0, 0, W - 1, H - 1}, &chosen, {0, 0, vw - 1, vh - 1}, {corner.x * vw / nw, corner.y * vh / nh},
            0, 0, 0, uint8_t(PadCombine(bitmapAlphaBg, alpha)), YMixingMode::AlphaBlend, D * nw / vw);
    }
    const int32_t iw = PadRint(hw * resize), rx = PadRint(hsx * resize), ry = PadRint(hsy * resize);
    // Must be set before GetPadRect is called below, which subtracts it. Half the handle is
    // rounded up: a border of 4 and a handle of 21 at scale 1 give 4 + 11 = 15.
    padInset = {PadRint(border.x * sx) + (rx + 1) / 2, PadRint(border.y * sy) + (ry + 1) / 2};
    // A centre of -1 means no handle position, and the points and lines are then left out.
    YPoint centre{-1, -1};
    const YPointF at = GetHandlePosition();
    if (at.x >= 0) centre = {int32_t(at.x), int32_t(at.y)};
    // The base's points and lines, in the skin's line colour.
    if ((modeFlags & kCircular) && paintLines && centre.x >= 0)
        PaintPoints(drawer, GetPadRect(), centre, colorLines, coloredLines);
    if (!image.Count() || iw <= 0) return;
    uint32_t alpha = 255;
    YImageVariantList* list = choose(image, imageDisabled, alpha);
    YBitmap& handle = SelectImageVariant(*list, iw, true);
    // Rounded after the scale and again after the resize, just as the width was, so both sides
    // round alike.
    const int32_t ih = PadRint(PadRint(image[image.Count() - 1]->GetBitmap().GetHeight() * sy) * resize);
    // Edges are inclusive: a width of 21 centred on 50 covers 40 to 60, an even width of 20 covers
    // 40 to 59.
    const int32_t left = centre.x - iw / 2, top = centre.y - ih / 2;
    drawer.StretchBlt(YRect{left, top, left + iw - 1, top + ih - 1}, &handle,
                      {0, 0, handle.GetWidth() - 1, handle.GetHeight() - 1},
                      uint8_t(PadCombine(bitmapAlpha, alpha)), YMixingMode::AlphaBlend);
}
