/*
 * Keeps an ordered list of parameter links and carries it to and from stored form. Changes to the
 * list take the item lock, which UpdateRangeParameters also hands to the range proxies. LoadPreset
 * runs StoreLinks under two further plug-in locks and then lets BindLinks adapt the owner to the
 * links it read. Shutdown and UpdateRangeParameters work as a pair: the first settles the flag,
 * the second creates or destroys the proxies to match it.
 */
#include "plugin/midi/YParameterLinkOwner.h"

#include <exception>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginConfiguration.h"

YParameterLinkOwner::YParameterLinkOwner(YAudioPlugin* ownerPlugin) : owner(ownerPlugin) {
    // A load that follows decides whether the ranges are offered.
    if (owner && owner->IsStateLoadFollowing()) parameterRangesEnabled = false;
    UpdateRangeParameters();
}

bool YParameterLinkOwner::Shutdown() {
    if (!parameterRangesEnabled || !HasRangeParameters()) return false;
    parameterRangesEnabled = false;
    if (!owner) return true;
    YAudioPlugin& outermost = owner->GetTopLevel();
    for (int32_t link = 0; link < YLinkTargetProxySet::kSlots; ++link)
        for (int32_t kind = 0; kind < YLinkTargetProxySet::kKinds; ++kind)
            if (outermost.GetChildren().IsLinkTarget(GetRangeParameter(link, kind))) {
                // One controlled parameter is enough to keep the flag on, since the set is created
                // and destroyed as a whole.
                parameterRangesEnabled = true;
                return false;
            }
    return true;
}

bool YParameterLinkOwner::UpdateRangeParameters() {
    const bool wanted = parameterRangesEnabled || YPluginConfiguration::IsACMEnabled();
    return rangeParameters.Update(wanted, this, &itemLock);
}

YParameterLink* YParameterLinkOwner::GetParameterLink(int32_t index) const noexcept {
    if (index < 0 || index >= GetLinkCount()) return nullptr;
    return links[size_t(index)].get();
}

YParameterLink& YParameterLinkOwner::AddLink() {
    YScopedLock hold(itemLock);
    links.push_back(std::make_unique<YParameterLink>(owner));
    return *links.back();
}

void YParameterLinkOwner::RemoveLink(int32_t index) {
    YScopedLock hold(itemLock);
    // Tested under the lock, so the count cannot change between the test and the erase.
    if (index < 0 || index >= GetLinkCount()) return;
    links.erase(links.begin() + index);
}

void YParameterLinkOwner::ClearLinks() noexcept {
    YScopedLock hold(itemLock);
    links.clear();
}

void YParameterLinkOwner::StoreLinks(YXMLStore& store) {
    if (!store.item) return;
    YScopedLock hold(itemLock);
    const YString key("Parameter");
    if (store.IsWriting()) {
        for (const std::unique_ptr<YParameterLink>& link : links) {
            YXMLStore sub = MakeSubStore(store, store.item->AddSubItem(key));
            link->Store(sub);
            StoreLinkExtras(*link, sub);
        }
        return;
    }
    links.clear();
    std::exception_ptr firstFault;
    YXMLSubItemIterator items(*store.item, key);
    while (items.Next()) {
        auto link = std::make_unique<YParameterLink>(owner);
        YXMLStore sub = MakeSubStore(store, *items.Current());
        try {
            link->Store(sub);
        } catch (...) {
            // The link keeps what it read and no expression.
            if (!firstFault) firstFault = std::current_exception();
        }
        // Runs for a link whose Store threw as well, so that link also gets its owner's extra
        // fields and keeps its place in the order.
        StoreLinkExtras(*link, sub);
        links.push_back(std::move(link));
    }
    if (firstFault) std::rethrow_exception(firstFault);
}

bool YParameterLinkOwner::SavePreset(YXMLStore& store) {
    StoreLinks(store);
    return true;
}

bool YParameterLinkOwner::LoadPreset(YXMLStore& store) {
    {
        // Both plug-in locks are taken before the item lock inside StoreLinks. Code that holds
        // them together must keep this order, or two threads can deadlock.
        YScopedLock parameters = YScopedLock::IfAny(owner ? &owner->Locks().GetParameterLock() : nullptr);
        YScopedLock ramp = YScopedLock::IfAny(owner ? &owner->Locks().GetRampLock() : nullptr);
        if (owner) owner->Context().replacementLog = YString();
        GuardBorder("LoadPreset", [&] {
            StoreLinks(store);
            BindLinks();
        });
    }
    // Outside the block, so both plug-in locks are released before the editor is called.
    if (owner) owner->GetEditor().LogParameterReplacement(true);
    return true;
}

void YParameterLinkOwner::ResolveTargets() {
    YScopedLock hold(itemLock);
    for (const std::unique_ptr<YParameterLink>& link : links) link->ResolveTarget();
}
