/*
 * Draws two display elements of a skin: a picture stretched over its control, and a needle whose
 * direction follows a value. Each ReadSkin stores what its Paint needs later, and neither class
 * handles input here. The picture takes its size from its images, the needle from a required
 * attribute.
 */
#include "gui/skin/YSkinImage.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

// --- Image ---

YSkinImage::YSkinImage(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    controlType = 7;
    Set(YControlFlag::MouseTransparent);
    Clear(YControlFlag::TabStop);
}

void YSkinImage::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    const YImageAdjustments none;
    LoadImageVariants(image, element.GetAttributeText(YHashedString("image"), YString()), images, none,
                      folder);
    LoadImageVariants(imageDisabled, element.GetAttributeText(YHashedString("imagedisabled"), YString()),
                      images, none, folder);
    const YXMLAttribute* a = element.FindAttribute(YHashedString("alpha"));
    alpha = uint8_t(a ? a->GetValue().GetInt() : 255);
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    // The normal image decides the size, the disabled one only in its absence. With neither the
    // size is 0 by 0 and Paint returns at once.
    YImageVariantList* sizing = image.Count() ? &image : imageDisabled.Count() ? &imageDisabled : nullptr;
    if (sizing) {
        // The size is known before the pixels are decoded.
        const YBitmap& largest = (*sizing)[sizing->Count() - 1]->bitmap;
        size = {largest.GetWidth(), largest.GetHeight()};
    } else {
        size = {0, 0};
    }
}

void YSkinImage::Paint(YDrawer& drawer) {
    const int32_t w = size.x, h = size.y;
    if (w <= 0 || h <= 0) return;
    YImageVariantList* list = &image;
    uint32_t strength = 255;
    if (!IsEffectivelyEnabled()) {
        if (imageDisabled.Count())
            list = &imageDisabled;
        else
            strength = disabledAlpha;
    }
    // Reached with an empty list when only a disabled image exists and the control is enabled;
    // nothing is drawn then.
    if (!list->Count()) return;
    YBitmap& variant = SelectImageVariantEntry(*list, w, true).GetBitmap(drawer.DrawsFromTextures());
    drawer.StretchBlt(YRect{0, 0, w - 1, h - 1}, &variant,
                      {0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1},
                      uint8_t(((alpha + 1u) * strength) >> 8), YMixingMode::AlphaBlend);
}

// --- Needle ---

YSkinShape::YSkinShape(YControl* parent, const YString& controlId, YValueBase* shown)
    : YControl(parent, controlId), value(shown) {
    controlType = 1;
    Set(YControlFlag::MouseTransparent);
}

void YSkinShape::ReadSkin(YXMLItem& element) {
    const auto pair = [&](const char* name) {
        return ParseSkinPair(element.GetRequiredAttribute(YHashedString(name)).GetString());
    };
    const YSkinPair extent = pair("size");
    size = {extent.x, extent.y};
    // The skin gives these points in the same coordinates as position, so position must be set
    // before ReadSkin runs: with position 10, a centre at 60 becomes 50.
    const auto point = [&](const char* name) {
        const YSkinPair p = pair(name);
        return YSkinPair{p.x - position.x, p.y - position.y};
    };
    center = point("center");
    minPoint = point("min");
    maxPoint = point("max");
    color = ReadColorAttribute(element, "color", 0xFF000000);
    const YXMLAttribute* width = element.FindAttribute(YHashedString("linewidth"));
    lineWidth = width ? width->GetValue().GetInt() : 4;
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
}

// Blends the arms from the centre to the min and max points, then stretches the result to the min
// arm's length, so the tip runs on a circle. Arms (-10, 0) and (0, -10) at 0.5 blend to (-5, -5),
// which k = 1.414 turns into about (-7.07, -7.07). Without a value the needle rests at the min
// point.
YPointF YSkinShape::EndPoint() const {
    const double v = value ? value->GetNormalized() : 0.0;
    const YPointF c{center.x * imageScaleX, center.y * imageScaleY};
    const YPointF a{minPoint.x * imageScaleX - c.x, minPoint.y * imageScaleY - c.y};
    const YPointF b{maxPoint.x * imageScaleX - c.x, maxPoint.y * imageScaleY - c.y};
    const YPointF d{v * b.x + (1 - v) * a.x, v * b.y + (1 - v) * a.y};
    // Opposite arms can cancel out halfway; the lower bound then prevents a division by zero and
    // the tip falls on the centre.
    const double k = std::hypot(a.x, a.y) / std::max(std::hypot(d.x, d.y), 1e-10);
    return {c.x + d.x * k, c.y + d.y * k};
}

void YSkinShape::Paint(YDrawer& drawer) {
    YLinePen pen;
    pen.colour = color;
    if (!IsEffectivelyEnabled())
        pen.colour = (color & 0xFFFFFFu) | (((((color >> 24) + 1) * disabledAlpha) >> 8) << 24);
    // Scaling down could round the width to 0, so one pixel is the minimum.
    pen.width = std::max(1, int32_t(std::lround(lineWidth * imageScaleX)));
    pen.mode = YMixingMode::AlphaBlend;
    drawer.LineF({center.x * imageScaleX, center.y * imageScaleY}, EndPoint(), pen);
}
