/*
 * Reads a fixed text with its format and size from a skin element, and paints it unless the text
 * is empty.
 */
#include "gui/skin/YSkinLabel.h"

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"

YSkinLabel::YSkinLabel(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    controlType = 1;
    Set(YControlFlag::MouseTransparent);
}

void YSkinLabel::ReadSkin(YXMLItem& element) {
    textFormat.ReadSkin(element);
    // The format has to be read first, since FormatText edits the text by it.
    text = textFormat.FormatText(element.GetAttributeText(YHashedString("text"), YString()));
    const YSkinPair extent = ParseSkinPair(element.GetRequiredAttribute(YHashedString("size")).GetString());
    size = {extent.x, extent.y};
}

void YSkinLabel::Paint(YDrawer& drawer) {
    if (text.IsEmpty()) return;
    textFormat.PaintText(drawer, *this, text, imageScaleX, imageScaleY);
}
