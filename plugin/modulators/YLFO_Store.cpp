#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YLFO.h"

bool YLFO::HasEnabledLink() {
    YScopedLock lock(GetItemLock(), true, 1);
    for (int32_t i = 0; i < GetLinkCount(); ++i)
        if (GetParameterLink(i)->IsEnabled()) return true;
    return false;
}

void YLFO::StoreSettings(YXMLStore&) {}

void YLFO::StoreLinks(YXMLStore& store) {
    YParameterLinkOwner::StoreLinks(store);
}

bool YLFO::SavePreset(YXMLStore& store) {
    StoreLinks(store);
    return true;
}

bool YLFO::LoadPreset(YXMLStore& store) {
    StoreLinks(store);
    return true;
}
