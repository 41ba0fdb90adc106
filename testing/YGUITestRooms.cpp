/*
 * Constructs concrete GUI classes and returns them through base types, so their headers are needed
 * here and not by the callers. The skinned controls get their size by way of ReadSkin, from an XML
 * element that the text helpers fill in memory, with no skin file involved.
 */
#include "testing/YGUITestRooms.h"

#include <string>

#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "gui/controls/YEventStatic.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/skin/YSkinCategorySelector.h"
#include "gui/skin/YSkinSetValue.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YGUITestRoomsDetail {

void SetText(YXMLItem& element, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    element.SetAttribute(YHashedString(name), value);
}

// Width and height joined by a comma without a space: 40 and 20 give "40,20".
std::string SizeText(int32_t width, int32_t height) {
    return std::to_string(width) + "," + std::to_string(height);
}

} // namespace YGUITestRoomsDetail

YControlLayout* MakeStackLayout(YControl* owner, int32_t direction) {
    return new YObjectLayout(owner, direction);
}

// The event pointer points into the control itself, so it is valid only as long as the control
// lives.
YTestEventStatic MakeEventStatic(YControl* parent, const YString& id) {
    auto* made = new YEventStatic(parent, id);
    return {made, &made->manualEvent};
}

// The cast decides at run time: a control that does not derive from YStaticBase is left unchanged.
bool SetStaticLabel(YControl& control, const YLabelRef& label) {
    auto* text = dynamic_cast<YStaticBase*>(&control);
    if (text) text->SetLabel(label);
    return text != nullptr;
}

YControl* MakeSkinnedSetArea(YControl* parent, const YString& id, int32_t width, int32_t height) {
    auto* area = new YSkinSetValue(parent, id, nullptr);
    YXMLItem element(YString::Static("control"));
    YGUITestRoomsDetail::SetText(element, "value", "1");
    YGUITestRoomsDetail::SetText(element, "size", YGUITestRoomsDetail::SizeText(width, height));
    // The attributes must be on the element before this call, and the element is a local that ends
    // with this function.
    area->ReadSkin(element);
    return area;
}

YControl* MakeSkinnedCategorySelector(YControl* parent, const YString& id, int32_t width, int32_t height) {
    auto* selector = new YSkinCategorySelector(parent, id, new YValue(YValueCell<double>(0), 0, 1), true);
    YXMLItem element(YString::Static("control"));
    YGUITestRoomsDetail::SetText(element, "size", YGUITestRoomsDetail::SizeText(width, height));
    selector->ReadSkin(element, nullptr);
    return selector;
}
