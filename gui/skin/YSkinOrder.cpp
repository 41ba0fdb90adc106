/*
 * Builds the items of an order control from a skin element and paints each as a rounded box with a
 * label or as one frame of an image strip. ReadSkin fills labels and colors in step with AddItem,
 * so that the item index given to PaintItem finds its entry in both. Whether image has variants
 * decides between the two looks, in reading and in painting alike. Paint reads the permutation
 * anew and, for boxes, prepares the font before the base class paints.
 */
#include "gui/skin/YSkinOrder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"

namespace YSkinOrderDetail {

// Empty parts are kept: "a;;b" gives three parts and an empty text gives one empty part, so the
// result is never empty. Callers that want no parts for an empty text must test for it themselves.
std::vector<std::string> OrderSplit(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Dims an alpha to somewhat under a third: 255 gives (20400 + 80) >> 8 = 80, and 0 stays 0.
uint32_t OrderDisabledAlpha(uint32_t a) {
    return (a * 80 + 80) >> 8;
}

} // namespace YSkinOrderDetail

using namespace YSkinOrderDetail;

YSkinOrder::YSkinOrder(YControl* parent, const YString& controlId, YValueBase* orderValue)
    : YOrderControl(parent, controlId, orderValue) {
    controlType = 1;
}

void YSkinOrder::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    const YString vertical = element.GetAttributeText(YHashedString("vertical"), YString());
    if (!vertical.IsEmpty() && vertical[0] != u'0')
        layoutFlags |= kVertical;
    else
        layoutFlags &= uint8_t(~kVertical);
    const YSkinPair extent = ParseSkinPair(element.GetRequiredAttribute(YHashedString("size")).GetString());
    size = {extent.x, extent.y};
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    const auto integer = [&](const char* name, int32_t fallback) {
        const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
        return a ? a->GetValue().GetInt() : fallback;
    };
    itemAlpha = uint8_t(integer("bgalpha", 160));
    activeItemAlpha = uint8_t(integer("bgalphaselected", 160));
    const YImageAdjustments none;
    LoadImageVariants(image, element.GetAttributeText(YHashedString("image"), YString()), images, none,
                      folder);
    LoadImageVariants(imageDisabled, element.GetAttributeText(YHashedString("imagedisabled"), YString()),
                      images, none, folder);
    if (!image.Count()) {
        textFormat.ReadSkin(element);
        cornerRadius = integer("round", 0);
    } else {
        spacing = 0;
    }
    // A repeated read renews the look above but stops here, so that the items are not added twice
    // and the user's order stays.
    if (GetItemCount() > 0) return;
    if (!image.Count()) {
        std::string text = element.GetAttributeText(YHashedString("items"), YString()).ToUtf8();
        // Spaces (on request) and '^' become line breaks inside a label. The items themselves are
        // parted by ';' alone, which these replacements leave untouched.
        if (integer("spaceisnewline", 0)) std::replace(text.begin(), text.end(), ' ', '\n');
        std::replace(text.begin(), text.end(), '^', '\n');
        const std::vector<std::string> names = OrderSplit(text);
        if (names.size() < 2 || names.size() > 12)
            ThrowYException(YString::Static("Unusable number of items for order control."));
        const std::string colourText =
            element.GetAttributeText(YHashedString("itemcolors"), YString()).ToUtf8();
        std::vector<std::string> colourTexts;
        if (!colourText.empty()) colourTexts = OrderSplit(colourText);
        if (!colourTexts.empty() && colourTexts.size() != names.size())
            ThrowYException(YString::Static("Incorrect number of item colors for order control."));
        for (size_t i = 0; i < names.size(); ++i) {
            YColor colour(0xFF000000u);
            // Default hues step down by 47 and wrap within a byte: items 0, 1 and 2 get 255, 208
            // and 161, and item 6 gets 255 - 282 % 256 = 229.
            if (colourTexts.empty())
                colour.FromHSV(uint8_t(255 - (47 * i) % 256), 128, 128);
            else
                colour = YColor::FromHexText(YString::FromUtf8(colourTexts[i]));
            const YString label = YString::FromUtf8(names[i]);
            labels.push_back(label);
            colors.push_back(colour.GetValue());
            AddItem(YLabelRef(label, 24), colour.GetValue());
        }
    } else {
        // The strip holds one frame per item: fewer than 2 cannot be ordered.
        const int32_t count = element.GetRequiredAttribute(YHashedString("count")).GetInt();
        if (count < 2 || count > 12)
            ThrowYException(YString::Static("Unusable number of items for order control."));
        for (int32_t i = 0; i < count; ++i) {
            const YString label = YString::FromInteger(i);
            labels.push_back(label);
            colors.push_back(0);
            AddItem(YLabelRef(label, 24), 0);
        }
    }
    // The permutation gets its length from the items just added, so this has to follow both loops
    // and come before the read.
    Permutation().SetCount(GetItemCount());
    ReadPermutation();
}

void YSkinOrder::Paint(YDrawer& drawer) {
    if (!image.Count()) textFormat.PrepareFont(imageScaleX, imageScaleY);
    ReadPermutation();
    YOrderControl::Paint(drawer);
}

void YSkinOrder::PaintItem(YDrawer& drawer, int32_t position, int32_t item, const YRect& r, bool active) {
    if (item < 0 || item >= int32_t(labels.size())) return;
    const bool itemOn = IsItemOn(position);
    if (!image.Count()) {
        // The item's own alpha, dimmed when the item is off, is multiplied by the box alpha. An
        // opaque colour with 160 gives (256 * 160) >> 8 = 160; when off, 80 with 160 gives (81 *
        // 160) >> 8 = 50.
        const uint32_t colour = colors[size_t(item)];
        const uint32_t a = itemOn ? colour >> 24 : OrderDisabledAlpha(colour >> 24);
        const uint32_t b = active ? activeItemAlpha : itemAlpha;
        drawer.FillRoundRectangle(r, cornerRadius, (colour & 0xFFFFFFu) | ((((a + 1) * b) >> 8) << 24),
                                  YMixingMode::AlphaBlend);
        if (!textFormat.font.HasFace()) return;
        YRect textRect{r.x1 + int32_t(std::lround(textFormat.textShift.x * imageScaleX)),
                       r.y1 + int32_t(std::lround(textFormat.textShift.y * imageScaleY)),
                       r.x2 + int32_t(std::lround(textFormat.textShift.x * imageScaleX)),
                       r.y2 + int32_t(std::lround(textFormat.textShift.y * imageScaleY))};
        uint32_t text = textFormat.color;
        if (!itemOn) text = (text & 0xFFFFFFu) | (OrderDisabledAlpha(text >> 24) << 24);
        drawer.AlignedTextOut(textFormat.font, textRect, textFormat.FormatText(labels[size_t(item)]),
                              textFormat.layout, text, YMixingMode::AlphaBlend);
        return;
    }
    // The disabled images replace the normal ones at full strength; without them the normal strip
    // is painted with disabledAlpha instead.
    YImageVariantList* list = &image;
    uint32_t strength = 255;
    if (!IsEffectivelyEnabled() || !itemOn) {
        if (imageDisabled.Count())
            list = &imageDisabled;
        else
            strength = disabledAlpha;
    }
    // The wanted width is measured on the last normal variant, even when the variant is then taken
    // from the disabled list.
    const YBitmap& largest = image[image.Count() - 1]->GetBitmap();
    YBitmap& variant =
        SelectImageVariant(*list, int32_t(std::lround(largest.GetWidth() * imageScaleX)), true);
    // Frames are stacked from top to bottom by item index, not by position, so an item keeps its
    // picture when moved. A strip 300 high with 3 items has frames of 100, and item 1 takes rows
    // 100 to 199, both included.
    const int32_t fh = variant.GetHeight() / std::max(1, GetItemCount());
    if (fh <= 0) return;
    drawer.StretchBlt(r, &variant, {0, item * fh, variant.GetWidth() - 1, (item + 1) * fh - 1},
                      uint8_t(strength), YMixingMode::AlphaBlend);
}
