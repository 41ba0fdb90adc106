/*
 * Turns a left press on an unpainted area into one fixed value for its target: ReadSkin stores a
 * ratio or a text, and OnEvent sets the value, jumps to it and then notifies the edit.
 */
#include "gui/skin/YSkinSetValue.h"

#include "core/YHashedString.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YInputEvent.h"
#include "gui/skin/YSkinTextFormat.h"
#include "io/xml/YXMLItem.h"

YSkinSetValue::YSkinSetValue(YControl* parent, const YString& controlId, YSetValueTarget* target)
    : YControl(parent, controlId), parameter(target) {
    controlType = 1;
}

void YSkinSetValue::ReadSkin(YXMLItem& element) {
    valueText = element.GetRequiredAttribute(YHashedString("value")).GetString();
    if (const YXMLAttribute* r = element.FindAttribute(YHashedString("ratio")))
        ratio = r->GetValue().GetDouble();
    // Called just for its throw when the size is missing; the pair is read below.
    element.GetRequiredAttribute(YHashedString("size"));
    const YSkinPair s = ReadPairAttribute(element, "size", {});
    size = {s.x, s.y};
}

int32_t YSkinSetValue::OnEvent(YInputEvent& event) {
    // Without a target a press goes to the base class, like the other events.
    if (event.Type != kLeftDown || !parameter) return YControl::OnEvent(event);
    const double v = ratio >= 0 ? ratio : parameter->TextToNormalized(valueText);
    parameter->SetValueNormalized(v);
    parameter->JumpToValue();
    parameter->NotifyEdit();
    return 1;
}

int32_t YSkinSetValue::GetMouseCursor(YPoint, const YBitmap*&) {
    return YControlConstants::kCursorLink;
}
