#include "gui/core/YSwitchItem.h"

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"

YSwitchItem::YSwitchItem(const YString& itemId, const YString& itemCaption, bool* stateLink, bool saved)
    : id(itemId), caption(itemCaption), savedState(saved), state(stateLink ? stateLink : &ownState) {}

YSwitchItem::YSwitchItem(const YSwitchItem& o)
    : owner(o.owner), id(o.id), caption(o.caption), help(o.help), colour(o.colour),
      hasOwnColour(o.hasOwnColour), flags(o.flags), isSwitch(o.isSwitch), click(o.click), icon(o.icon),
      showText(o.showText), orderKey(o.orderKey), groupEnd(o.groupEnd), maximumWidth(o.maximumWidth),
      minimumWidth(o.minimumWidth), enabled(o.enabled), enabledWithOwner(o.enabledWithOwner),
      visible(o.visible), alternativeCaption(o.alternativeCaption),
      useAlternativeCaption(o.useAlternativeCaption), savedState(o.savedState), ownState(o.ownState),
      state(o.state == &o.ownState ? &ownState : o.state) {}

void YSwitchItem::SetState(bool on) {
    if (*state == on) return;
    *state = on;
    OnChange();
}

bool YSwitchItem::WriteState(YXMLItem& element) const {
    if (!savedState) return false;
    YVariant value;
    value.SetInt8(*state ? 1 : 0);
    element.SetAttribute(YHashedString::Of(id), value);
    return true;
}

void YSwitchItem::RestoreState(YXMLItem& element) {
    if (!savedState) return;
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString::Of(id));
    if (attribute) SetState(attribute->GetValue().GetBool());
}
