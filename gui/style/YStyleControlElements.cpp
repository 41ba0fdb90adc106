/*
 * Fills the visual parts of buttons, check boxes, scroll bars and item lists from a style
 * definition. The sub-items go to YStyleElement::Read with a resample mode, and the control's own
 * numbers come from the item's attributes. In the scroll bar order counts: its dark parts and its
 * locator minimum are taken from elements read just before.
 */
#include "gui/style/YStyleControlElements.h"

#include <algorithm>

#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/xml/YXMLItem.h"

using YStyleAttributes::ReadInt;

namespace {

// A missing sub-item is added, so the element is still read and gets its default values instead of
// staying as it was.
void ReadSub(YStyleElement& e, YXMLItem& item, const char* name, YStyle& style, int32_t mode) {
    e.Read(item.GetOrAddSubItem(YString::Static(name)), style, mode);
}

} // namespace

void YStyleButtonElement::Read(YXMLItem& item, YStyle& style) {
    ReadSub(image, item, "image", style, YStyleStateImage::kResampleOversampled);
    contentMoveX = ReadInt(item, YHashedString("contentmovex"), 0);
    contentMoveY = ReadInt(item, YHashedString("contentmovey"), 0);
}

void YStyleCheckElement::Clear() {
    image.Clear();
    on.Clear();
    off.Clear();
    grayed.Clear();
}

void YStyleCheckElement::Read(YXMLItem& item, YStyle& style) {
    ReadSub(image, item, "image", style, YStyleStateImage::kResampleOversampled);
    // The marks are resampled even at oversampling 1, the box image only from 2 up.
    ReadSub(on, item, "on", style, YStyleStateImage::kResampleAll);
    ReadSub(off, item, "off", style, YStyleStateImage::kResampleAll);
    ReadSub(grayed, item, "grayed", style, YStyleStateImage::kResampleAll);
    contentSpace = ReadInt(item, YHashedString("contentspace"), 2);
}

void YStyleScrollBarElement::Clear() {
    image.Clear();
    locator.Clear();
    imageDark.Clear();
    locatorDark.Clear();
}

void YStyleScrollBarElement::Read(YXMLItem& item, YStyle& style) {
    ReadSub(image, item, "image", style, YStyleStateImage::kResampleAll);
    ReadSub(locator, item, "locator", style, YStyleStateImage::kResampleAll);
    // FindSubItem adds nothing, so a missing dark part is noticed and becomes a copy of the light
    // one, which must already be read.
    if (YXMLItem* dark = item.FindSubItem(YString("imagedark")))
        imageDark.Read(*dark, style, YStyleStateImage::kResampleAll);
    else
        imageDark = image;
    if (YXMLItem* dark = item.FindSubItem(YString("locatordark")))
        locatorDark.Read(*dark, style, YStyleStateImage::kResampleAll);
    else
        locatorDark = locator;
    const int32_t arrow = ReadInt(item, YHashedString("arrowsize"), 16);
    arrowSize = {style.ScaleX(arrow), style.ScaleY(arrow)};
    const YStyleStateImage& n = locator.states[YStyleElement::kNormal];
    YPoint size{0, 0};
    // A locator bound to a value is a strip of square frames, so its width also counts as its
    // height. Without images the size stays 0 and the floor of 16 decides.
    if (n.images.GetCount() > 0)
        size = {n.firstImageSize.x, n.value ? n.firstImageSize.x : n.firstImageSize.y};
    locatorMinimum = {style.ScaleX(std::max(size.x, 16)), style.ScaleY(std::max(size.y, 16))};
    scrollBarSize = style.ScaleX(ReadInt(item, YHashedString("scrollbarsize"), 12));
}

void YStyleItemsElement::Clear() {
    image.Clear();
    item.Clear();
    selectedItem.Clear();
}

void YStyleItemsElement::Read(YXMLItem& source, YStyle& style) {
    ReadSub(image, source, "image", style, YStyleStateImage::kResampleOversampled);
    ReadSub(item, source, "item", style, YStyleStateImage::kResampleOversampled);
    ReadSub(selectedItem, source, "selecteditem", style, YStyleStateImage::kResampleOversampled);
}
