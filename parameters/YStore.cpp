/*
 * Classifies a store by the flags of its tree's root item, found by following parent links, and
 * derives stores for sub-items that keep the direction.
 */
#include "parameters/YStore.h"

#include "io/xml/YXMLItem.h"

YXMLItem& GetStoreRoot(YXMLItem& item) noexcept {
    YXMLItem* root = &item;
    while (root->GetParent()) root = root->GetParent();
    return *root;
}

bool IsPresetStore(const YXMLStore& store) noexcept {
    return store.item && (GetStoreRoot(*store.item).GetFlags() & kStoreRootPreset);
}

YXMLStore MakeSubStore(const YXMLStore& store, YXMLItem& subItem) noexcept {
    return YXMLStore{uint8_t(store.flags & (YXMLStore::kWriting | YXMLStore::kShortKeys)), &subItem};
}
