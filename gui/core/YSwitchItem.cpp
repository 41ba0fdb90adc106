/*
 * Keeps an on/off value behind a pointer, so that reading, changing, saving and restoring work
 * alike whether the boolean belongs to the item or to other code. A change of state goes through
 * SetState, which stores the value before it calls the virtual OnChange; RestoreState takes that
 * same path. The second value ends in a new layout of the owner instead. Service objects sit in a
 * fixed table where the tag 0xFFFFFFFF marks a free entry.
 */
#include "gui/core/YSwitchItem.h"

#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"

YSwitchItem::YSwitchItem(const YString& itemId, const YString& itemCaption, bool* stateLink, bool saved)
    : id(itemId), caption(itemCaption), savedState(saved), state(stateLink ? stateLink : &ownState) {}

// A state pointer that led into the source is turned to the copy's own boolean, so the copy does
// not hang on the source's lifetime for it. The button and the three events start fresh.
YSwitchItem::YSwitchItem(const YSwitchItem& o)
    : owner(o.owner), id(o.id), caption(o.caption), help(o.help), colour(o.colour),
      hasOwnColour(o.hasOwnColour), flags(o.flags), isSwitch(o.isSwitch), click(o.click), icon(o.icon),
      showText(o.showText), orderKey(o.orderKey), groupEnd(o.groupEnd), maximumWidth(o.maximumWidth),
      minimumWidth(o.minimumWidth), enabled(o.enabled), enabledWithOwner(o.enabledWithOwner),
      visible(o.visible), alternativeCaption(o.alternativeCaption),
      useAlternativeCaption(o.useAlternativeCaption), secondLabel(o.secondLabel), thirdLabel(o.thirdLabel),
      unswitchable(o.unswitchable), savedState(o.savedState), ownState(o.ownState),
      state(o.state == &o.ownState ? &ownState : o.state), ownSecondState(o.ownSecondState),
      secondState(o.secondState == &o.ownSecondState ? &ownSecondState : o.secondState) {
    // Objects the source owns stay its own; references are shared.
    for (int32_t i = 0; i < kServiceEntries; ++i)
        if (o.serviceData[i].kind == 1) serviceData[i] = o.serviceData[i];
}

YSwitchItem::~YSwitchItem() {
    for (ServiceEntry& entry : serviceData)
        if (entry.tag != 0xFFFFFFFFu && entry.kind == 2) delete static_cast<YControlService*>(entry.object);
}

void YSwitchItem::SetSecondValue(bool on) {
    if (*secondState == on) return;
    *secondState = on;
    if (owner) owner->UpdateLayout();
}

void* YSwitchItem::FindService(uint32_t tag) const noexcept {
    for (const ServiceEntry& entry : serviceData)
        if (entry.tag == tag) return entry.object;
    return nullptr;
}

bool YSwitchItem::InsertService(uint32_t tag, int32_t kind, void* object) noexcept {
    // The free mark cannot serve as a tag: an entry stored under it would still look free.
    if (tag == 0xFFFFFFFFu) return false;
    ServiceEntry* free = nullptr;
    for (ServiceEntry& entry : serviceData) {
        // The scan goes on after a free entry was found, because the tag may be taken further
        // along.
        if (entry.tag == tag) return false;
        if (!free && entry.tag == 0xFFFFFFFFu) free = &entry;
    }
    if (!free) return false;
    *free = {tag, kind, object};
    return true;
}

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
    // The key is made from the id as in WriteState, so a state saved under one id is not found
    // after the id changes.
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString::Of(id));
    if (attribute) SetState(attribute->GetValue().GetBool());
}
