/*
 * Reads image layouts and shapes from item attributes on top of given defaults, so that an item
 * needs to name only what differs. Both Read functions fill a local copy and assign it at the end,
 * so the target may be the same object as the defaults, and an exception on the way leaves it
 * unchanged.
 */
#include "gui/style/YStyleShape.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YMixingMode.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/xml/YXMLItem.h"

using YStyleAttributes::ReadInt;

namespace {

uint8_t ReadLayout(const YXMLItem& item, const char* name, uint8_t fallback) {
    const YString word = item.GetAttributeText(YHashedString(name), {});
    // An absent or empty word inherits the fallback, but an unknown word gives Stretch whatever
    // the fallback is.
    if (word.IsEmpty()) return fallback;
    const int32_t found = FindBitmapLayout(word);
    return found < 0 ? YBitmapLayout::Stretch : uint8_t(found);
}

} // namespace

void YStyleImageLayout::Read(YStyleImageLayout& target, const YXMLItem& item,
                             const YStyleImageLayout& defaults) {
    YStyleImageLayout read = defaults;
    read.minw = ReadInt(item, YHashedString("minw"), defaults.minw);
    read.minh = ReadInt(item, YHashedString("minh"), defaults.minh);
    read.hcorner = ReadInt(item, YHashedString("hcorner"), defaults.hcorner);
    read.vcorner = ReadInt(item, YHashedString("vcorner"), defaults.vcorner);
    // Unlike the other fields this one is not inherited: an image without the attribute gets 1
    // even when its defaults say 2. It is held to at least 1 because ReduceOversampling and the
    // knob code divide by it.
    read.oversampling = std::max(1, ReadInt(item, YHashedString("Oversampling"), 1));
    read.vfill = ReadLayout(item, "vfill", defaults.vfill);
    read.hfill = ReadLayout(item, "hfill", defaults.hfill);
    read.fill = ReadLayout(item, "fill", defaults.fill);
    YStyleColorChange::Read(read.colorChange, item, defaults.colorChange);
    target = read;
}

void YStyleShape::Read(YStyleShape& target, const YXMLItem& item, const YStyle& style,
                       const YStyleShape& defaults) {
    using YStyleAttributes::ReadColor;
    YStyleShape read = defaults;
    read.width = ReadInt(item, YHashedString("width"), defaults.width);
    read.height = ReadInt(item, YHashedString("height"), defaults.height);
    read.minimalsizebycorners =
        uint8_t(ReadInt(item, YHashedString("minimalsizebycorners"), defaults.minimalsizebycorners));
    read.cornersize = ReadInt(item, YHashedString("cornersize"), defaults.cornersize);
    read.linewidth = ReadInt(item, YHashedString("linewidth"), defaults.linewidth);
    const YString op = item.GetAttributeText(YHashedString("op"), {});
    // Without "op" the inherited mode stays; an unknown name gives AlphaBlend instead of the
    // inherited mode.
    if (!op.IsEmpty()) {
        const int32_t mode = FindMixingMode(op);
        read.op = mode < 0 ? int32_t(YMixingMode::AlphaBlend) : mode;
    }
    read.alpha = uint8_t(ReadInt(item, YHashedString("alpha"), defaults.alpha));
    // Each colour is inverted once, where it is written: one inherited from
    // the element item was inverted there already.
    const auto colorOf = [&](const char* name, YColor fallback) {
        // Returning here, ahead of the inversion, is what keeps an inherited colour from being
        // inverted a second time. An empty attribute counts as absent.
        if (item.GetAttributeText(YHashedString(name), {}).IsEmpty()) return fallback;
        const YColor c = ReadColor(item, YHashedString(name), fallback);
        return style.InvertsColors() ? YStyleAttributes::InvertValue(c) : c;
    };
    read.color = colorOf("color", defaults.color);
    read.rectanglecolor = colorOf("rectanglecolor", defaults.rectanglecolor);
    read.rectangleborderx = ReadInt(item, YHashedString("rectangleborderx"), defaults.rectangleborderx);
    read.rectanglebordery = ReadInt(item, YHashedString("rectanglebordery"), defaults.rectanglebordery);
    read.rectangleofsx = ReadInt(item, YHashedString("rectangleofsx"), defaults.rectangleofsx);
    read.rectangleofsy = ReadInt(item, YHashedString("rectangleofsy"), defaults.rectangleofsy);
    read.gradient = ReadInt(item, YHashedString("gradient"), defaults.gradient);
    read.gradienttype = ReadGradientTypeAttribute(item, YHashedString("gradienttype"), defaults.gradienttype);
    read.cornertype = ReadCornerTypeAttribute(item, YHashedString("cornertype"), defaults.cornertype);
    read.inversion = ReadInversionAttribute(item, YHashedString("inversion"), defaults.inversion);
    target = read;
}
