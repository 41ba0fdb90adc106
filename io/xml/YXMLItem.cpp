/*
 * Keeps trees of named items, each with a value, a linked list of attributes and a linked list of
 * subitems, in nodes that come from two global pools. The lists only link and unlink nodes;
 * building an item or attribute in pool memory and giving it back is done by the allocate and
 * release functions, by AddSubItem and Delete, and in bulk by the list's Clear. Lookups scan a
 * list from its head, and the Has methods leave their hit in a cache that the matching Get method
 * reads. Whole trees are copied, compared, searched and freed by following links instead of by
 * recursion, so depth costs no stack.
 */
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <new>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLibraryGlobal.h"
#include "core/YTextCompare.h"

// The pools hand out nodes of a fixed size and objects are built in them with placement new, which
// checks no size itself; a member added to either class can make these fail.
static_assert(sizeof(YXMLItem) <= kXMLItemNodeSize, "an item must fit its pool node");
static_assert(sizeof(YXMLAttribute) <= kXMLAttributeNodeSize, "an attribute must fit its pool node");

namespace YXMLItemDetail {

// Made on first use, so that every static object holding items is destroyed
// before them (the global registry makes them before itself).
YXMLItemPool& ItemPool() noexcept {
    static YLibraryGlobal<YXMLItemPool> pool;
    return pool.Get();
}
YXMLAttributePool& AttributePool() noexcept {
    static YLibraryGlobal<YXMLAttributePool> pool;
    return pool.Get();
}

// The item after current in document order, staying inside root's subtree;
// null after the last one. Lets whole subtrees be walked without recursion.
template <typename Item> Item* NextInTree(const YXMLItem* root, Item* current) noexcept {
    // With root(a(b), c) the steps from root are a, b, c, null: b has neither a subitem nor a next
    // item, so the walk climbs to a and takes its next. The climb stops at root before its next
    // link is read, so root's own siblings stay out. Callers start with current equal to root,
    // which leaves root itself out of the results.
    if (current->GetFirstSubItem()) return current->GetFirstSubItem();
    while (current != root) {
        if (current->GetNext()) return current->GetNext();
        current = current->GetParent();
    }
    return nullptr;
}

// True when ancestor is item or lies above it.
bool IsAncestorOrSelf(const YXMLItem* ancestor, const YXMLItem* item) noexcept {
    for (; item; item = item->GetParent())
        if (item == ancestor) return true;
    return false;
}

// A new node with name (copied or shared) and a copy of value at the end of
// list; a node whose filling fails goes back to the pool and the list stays
// as it was.
template <typename Name>
YXMLAttribute* AppendAttributeCopy(YXMLAttributeList& list, const Name& name, const YVariant& value) {
    YXMLAttribute* node = AllocateXMLAttribute(name);
    try {
        node->Value().Assign(value);
    } catch (...) {
        ReleaseXMLAttribute(node);
        throw;
    }
    list.Append(node);
    return node;
}

// The "{0}" in format is where the name goes.
[[noreturn]] void ThrowWithName(const char* format, const YString& name) {
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(name);
    throw YException::FromFormatter(YString(), formatter);
}

} // namespace YXMLItemDetail

YXMLItemPool& GetXMLItemPool() noexcept {
    return YXMLItemDetail::ItemPool();
}

YXMLAttributePool& GetXMLAttributePool() noexcept {
    return YXMLItemDetail::AttributePool();
}

// Default-initialised, not value-initialised: every member has its own
// initialiser, so zero-filling the node first would only cost time.
YXMLAttribute* AllocateXMLAttribute() {
    return new (YXMLItemDetail::AttributePool().Allocate()) YXMLAttribute;
}

YXMLAttribute* AllocateXMLAttribute(const YHashedString& name) {
    void* memory = YXMLItemDetail::AttributePool().Allocate();
    try {
        // If the constructor throws there is no attribute yet, so the memory goes back to the pool
        // directly; ReleaseXMLAttribute would run a destructor on an object that was never built.
        return new (memory) YXMLAttribute(name);
    } catch (...) {
        YXMLItemDetail::AttributePool().Release(memory);
        throw;
    }
}

YXMLAttribute* AllocateXMLAttribute(YXMLSharedName<YHashedString> name) {
    return new (YXMLItemDetail::AttributePool().Allocate()) YXMLAttribute(std::move(name));
}

// The node must be off its list by now: nothing here mends the neighbours' links or the list's
// count.
void ReleaseXMLAttribute(YXMLAttribute* node) noexcept {
    node->~YXMLAttribute();
    YXMLItemDetail::AttributePool().Release(node);
}

YXMLItem* AllocateXMLItem() {
    return new (YXMLItemDetail::ItemPool().Allocate()) YXMLItem;
}

void ReleaseXMLItem(YXMLItem* item) noexcept {
    item->Delete();
}

void AssignVariantText(YString& text, const YVariant& value) {
    text = value.GetString();
}

// Also true when both are the same item. The copying methods ask this to decide whether they need
// a detached copy, and SwapContents to refuse. It costs two climbs towards the top of the tree,
// not a walk through it.
bool XMLItemsRelated(const YXMLItem& first, const YXMLItem& second) noexcept {
    return YXMLItemDetail::IsAncestorOrSelf(&first, &second) ||
           YXMLItemDetail::IsAncestorOrSelf(&second, &first);
}

// ---------------------------------------------------------------------------
// Attribute list

void YXMLAttributeList::Append(YXMLAttribute* node) noexcept {
    node->previous = last;
    node->next = nullptr;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    count++;
}

// Takes the node off but does not release it; from here on the caller owns it. The node must be in
// this list, because an end of the list is recognised only by a null link.
void YXMLAttributeList::Unlink(YXMLAttribute* node) noexcept {
    if (node->previous)
        node->previous->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last = node->previous;
    node->previous = node->next = nullptr;
    count--;
}

void YXMLAttributeList::MoveTo(YXMLAttributeList& target) noexcept {
    // Moving a list onto itself would link its last node back to its first and then empty the
    // list, so it is left alone, as is an empty source.
    if (!first || &target == this) return;
    // The whole chain is joined to the end of target by its two ends, whatever its length. No node
    // is copied, so pointers to the attributes stay good, and this list ends up empty.
    first->previous = target.last;
    if (target.last)
        target.last->next = first;
    else
        target.first = first;
    target.last = last;
    target.count += count;
    UnlinkAll();
}

void YXMLAttributeList::Clear() noexcept {
    // The list is emptied before the first node is released, and each next link is read before its
    // node goes back to the pool.
    YXMLAttribute* node = first;
    UnlinkAll();
    while (node) {
        YXMLAttribute* following = node->next;
        ReleaseXMLAttribute(node);
        node = following;
    }
}

void YXMLAttributeList::UnlinkAll() noexcept {
    first = last = nullptr;
    count = 0;
}

// Returns the first match in list order. AddAttribute can put a second attribute of the same name
// behind it, which this lookup does not reach until the first is removed.
YXMLAttribute* YXMLAttributeList::Find(const YHashedString& name) const noexcept {
    for (YXMLAttribute* node = first; node; node = node->next)
        if (node->GetName().Compare(name) == 0) return node;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Subitem list

void YXMLItemList::Unlink(YXMLItem* item, bool keepItem) noexcept {
    if (item->previous)
        item->previous->next = item->next;
    else
        first = item->next;
    if (item->next)
        item->next->previous = item->previous;
    else
        last = item->previous;
    item->previous = item->next = nullptr;
    count--;
    // The caches above must be dropped while the parent link still exists, since it is the way up
    // to them. An ancestor's cache may point at this item or at something inside it.
    if (item->parent) item->parent->ForgetCachedItemsUpwards();
    item->parent = nullptr;
    // The parent link is already null here, so Delete does not come back to unlink the item a
    // second time.
    if (!keepItem) item->Delete();
}

// Inlined into the list's loop: a call per item cost a fifth of freeing a tree.
[[gnu::always_inline]] inline void
YXMLItem::ReleaseForList(YNodeReleaseBatch& attributeNodes, YXMLSharedName<YString>::ReleaseBatch& itemNames,
                         YXMLSharedName<YHashedString>::ReleaseBatch& attributeNames) noexcept {
    // Members that hold no memory of their own end without their
    // destructors: the node is reused as raw memory, and most names and
    // values of a settings tree are short texts held inline, or numbers.
    objects.DeleteOwned();
    // Collects, over all nodes, how their addresses lie against the first one's, so that one test
    // after the loop tells whether they share a block.
    uintptr_t spread = 0;
    for (YXMLAttribute* node = attributes.first; node;) {
        // A reader takes a tree's attribute nodes in runs of addresses: the
        // nodes a few places on are likely the next ones, and cold.
        const char* ahead = reinterpret_cast<const char*>(node) + 4 * kXMLAttributeNodeSize;
        // A prefetch is only a hint and does not fault, so the address may lie past the last node
        // or outside the block.
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
        YXMLAttribute* following = node->next;
        // Ends the attribute's members but must leave its next link intact: the chain is handed
        // over whole or walked once more below.
        node->EndAsRawNode(attributeNames);
        spread |= YNodeReleaseBatch::Spread(node, attributes.first);
        node = following;
    }
    // The list links its nodes through their first words, as the pool
    // does: one block's worth goes back whole.
    if (attributes.first) {
        // Only nodes of a single block may go back as one chain. Otherwise they are added one by
        // one, each next link being read first because adding a node may overwrite it.
        if (attributeNodes.InOneBlock(spread)) {
            attributeNodes.AddChain(attributes.first, attributes.last, size_t(attributes.count));
        } else {
            for (YXMLAttribute* node = attributes.first; node;) {
                YXMLAttribute* following = node->next;
                attributeNodes.Add(node);
                node = following;
            }
        }
    }
    if (value.HoldsMemory()) value.~YVariant();
    itemNames.Add(name);
}

void YXMLItemList::Clear(bool keepItems) noexcept {
    YXMLItem* item = first;
    // The first item's parent stands for the whole list's. Its cache and those above it may point
    // into the subtrees that are about to leave, so they are dropped first.
    if (item && item->parent) item->parent->ForgetCachedItemsUpwards();
    first = last = nullptr;
    count = 0;
    // Kept items become detached single items with their own subitems still below them. The list
    // no longer knows them, so the caller must hold pointers to them already.
    if (keepItems) {
        while (item) {
            YXMLItem* following = item->next;
            item->previous = item->next = nullptr;
            item->parent = nullptr;
            item = following;
        }
        return;
    }
    // The items form a chain through their next links; each item's own
    // subitems are spliced in front of the rest of the chain before the item
    // is released, so a tree of any depth goes without recursion. The nodes
    // go back to the pools by the block, a whole tree under a few locks.
    YNodeReleaseBatch itemNodes(YXMLItemDetail::ItemPool());
    YNodeReleaseBatch attributeNodes(YXMLItemDetail::AttributePool());
    YXMLSharedName<YString>::ReleaseBatch itemNames;
    YXMLSharedName<YHashedString>::ReleaseBatch attributeNames;
    while (item) {
        // Items of a tree that a reader built lie in runs of addresses too:
        // the lines that releasing reads, a few items on.
        const char* ahead = reinterpret_cast<const char*>(item) + 2 * kXMLItemNodeSize;
        for (size_t line = 0; line < 256; line += 64) __builtin_prefetch(ahead + line, 1);
        YXMLItem* following = item->next;
        // With the chain A, B and A holding a1, a2, the chain becomes a1, a2, B once A is taken.
        // Only next links are kept up here; previous and parent links go stale, which is harmless
        // to this loop because it does not read them.
        if (item->subItems.first) {
            item->subItems.last->next = following;
            following = item->subItems.first;
        }
        item->ReleaseForList(attributeNodes, itemNames, attributeNames);
        itemNodes.Add(item);
        item = following;
    }
}

// An item without the attribute sorts as if its text were empty. Case is ignored, so the keys "b",
// "A", "a" come out as "A", "a", "b", the last two of equal rank keeping their order. The links
// are rewritten only after the sort, so a failure while the keys are gathered leaves the list as
// it was.
void YXMLItemList::SortByAttribute(const YHashedString& attributeName) {
    if (count < 2) return;
    // Each key is read once; the stable sort keeps items with equal keys in
    // their order, and the list is relinked in the sorted order.
    struct Entry {
        YXMLItem* item;
        YString key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (YXMLItem* item = first; item; item = item->next)
        entries.push_back(Entry{item, item->GetAttributeText(attributeName, YString())});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareTextNoCase(a.key, b.key) < 0; });
    YXMLItem* previous = nullptr;
    for (const Entry& entry : entries) {
        entry.item->previous = previous;
        if (previous)
            previous->next = entry.item;
        else
            first = entry.item;
        previous = entry.item;
    }
    // The item now last may have had a follower before the sort; without this the list would run
    // on into a loop. There are at least two entries, so previous is not null.
    previous->next = nullptr;
    last = previous;
}

// ---------------------------------------------------------------------------
// Creation and removal

void YXMLItem::ForgetCachedItemsUpwards() noexcept {
    // Goes up to the top and not just to the parent, because HasSubItemDeep can leave a pointer to
    // an item many levels down in any ancestor's cache.
    for (YXMLItem* item = this; item; item = item->parent) item->subItemCache = nullptr;
}

// The name and the attached objects stay, and so does the item's place in its parent;
// ClearContents drops the name and the objects too.
void YXMLItem::Clear() noexcept {
    value.Clear();
    ClearAttributes(false);
    subItems.Clear(false);
    ForgetCachedItemsUpwards();
    flags &= uint8_t(~kLowFlags);
}

void YXMLItem::ClearContents() noexcept {
    objects.Release();
    ClearAttributes(false);
    value.Clear();
    name = YXMLSharedName<YString>();
    subItems.Clear(false);
    ForgetCachedItemsUpwards();
    flags &= uint8_t(~kLowFlags);
}

// Removes the item from its parent with keepItem set, as Unlink would otherwise call Delete again.
// The subtree goes with the item, and neither the item nor a pointer into it may be used
// afterwards.
void YXMLItem::Delete() noexcept {
    if (parent) parent->subItems.Unlink(this, true);
    this->~YXMLItem();
    YXMLItemDetail::ItemPool().Release(this);
}

void YXMLItem::ClearSubItems() noexcept {
    subItems.Clear(false);
    ForgetCachedItemsUpwards();
}

// With unlinkOnly the nodes stay allocated and are merely forgotten here, so something else must
// already hold them. The cache is dropped in both cases, as its node no longer belongs to this
// item.
void YXMLItem::ClearAttributes(bool unlinkOnly) noexcept {
    if (unlinkOnly)
        attributes.UnlinkAll();
    else
        attributes.Clear();
    attributeCache = nullptr;
}

// ---------------------------------------------------------------------------
// Attributes

YVariant& YXMLItem::SetAttribute(const YHashedString& attributeName, const YVariant& newValue) {
    if (YXMLAttribute* node = attributes.Find(attributeName)) {
        node->Value().Assign(newValue);
        return node->Value();
    }
    return YXMLItemDetail::AppendAttributeCopy(attributes, attributeName, newValue)->Value();
}

// Does not look for an attribute of the same name first; use SetAttribute where the name may be
// present already.
YXMLAttribute* YXMLItem::AddAttribute(const YHashedString& attributeName) {
    YXMLAttribute* node = AllocateXMLAttribute(attributeName);
    attributes.Append(node);
    return node;
}

// A miss clears the cache too, so a GetAttribute after it throws instead of returning the hit of
// an earlier call.
bool YXMLItem::HasAttribute(const YHashedString& attributeName) noexcept {
    attributeCache = attributes.Find(attributeName);
    return attributeCache != nullptr;
}

YVariant& YXMLItem::GetAttribute() {
    if (!attributeCache)
        ThrowYException(YString(
            "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed."));
    return attributeCache->Value();
}

YVariant& YXMLItem::GetRequiredAttribute(const YHashedString& attributeName) {
    YXMLAttribute* node = attributes.Find(attributeName);
    if (!node)
        YXMLItemDetail::ThrowWithName("Could not find required attribute ({0}).",
                                      YString(attributeName.Text()));
    return node->Value();
}

// The default is for a missing attribute only; one that is present with an empty value gives its
// own text.
YString YXMLItem::GetAttributeText(const YHashedString& attributeName, const YString& defaultText) const {
    const YXMLAttribute* node = attributes.Find(attributeName);
    return node ? node->GetValue().GetString() : defaultText;
}

YXMLAttribute* YXMLItem::FindAttribute(const YHashedString& attributeName) const noexcept {
    return attributes.Find(attributeName);
}

void YXMLItem::RemoveAttribute(const YHashedString& attributeName) noexcept {
    YXMLAttribute* node = attributes.Find(attributeName);
    if (!node) return;
    // Only a cache that points at this node is dropped; a hit on another attribute stays usable.
    if (attributeCache == node) attributeCache = nullptr;
    attributes.Unlink(node);
    ReleaseXMLAttribute(node);
}

void YXMLItem::CopyAttributesFrom(const YXMLItem& other) {
    if (&other == this) return;
    ClearAttributes(false);
    // The list was just emptied, so each attribute is appended without a lookup, which keeps the
    // source's order. The names are passed in their shared form, not as new texts.
    for (const YXMLAttribute* source = other.attributes.first; source; source = source->next)
        YXMLItemDetail::AppendAttributeCopy(attributes, source->GetSharedName(), source->GetValue());
}

// ---------------------------------------------------------------------------
// Subitems

bool YXMLItem::HasSubItem(const YString& itemName) noexcept {
    subItemCache = FindSubItem(itemName);
    return subItemCache != nullptr;
}

YXMLItem& YXMLItem::GetSubItem() {
    if (!subItemCache)
        ThrowYException(YString(
            "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."));
    return *subItemCache;
}

// Stops at the first match in document order, at any depth below this item. With this(a(x), x) the
// hit is the x inside a, where HasSubItem would find the direct one.
bool YXMLItem::HasSubItemDeep(const YString& itemName) noexcept {
    subItemCache = nullptr;
    for (YXMLItem* item = YXMLItemDetail::NextInTree(this, this); item;
         item = YXMLItemDetail::NextInTree(this, item)) {
        if (XMLNamesEqual(item->GetName(), itemName)) {
            subItemCache = item;
            return true;
        }
    }
    return false;
}

YXMLItem* YXMLItem::FindSubItem(const YString& itemName) const noexcept {
    for (YXMLItem* item = subItems.first; item; item = item->next)
        if (XMLNamesEqual(item->GetName(), itemName)) return item;
    return nullptr;
}

YXMLItem& YXMLItem::GetRequiredSubItem(const YString& itemName) const {
    YXMLItem* item = FindSubItem(itemName);
    if (!item) YXMLItemDetail::ThrowWithName("Could not find required subitem ({0}).", itemName);
    return *item;
}

YXMLItem& YXMLItem::GetOrAddSubItem(const YString& itemName) {
    if (YXMLItem* item = FindSubItem(itemName)) return *item;
    return AddSubItem(itemName);
}

YXMLItem& YXMLItem::AddSubItem(const YString& itemName) {
    void* node = YXMLItemDetail::ItemPool().Allocate();
    YXMLItem* item;
    try {
        item = new (node) YXMLItem(itemName);
    } catch (...) {
        YXMLItemDetail::ItemPool().Release(node);
        throw;
    }
    AppendSubItem(item);
    return *item;
}

// Takes the node from a supply held by the caller instead of from the pool. Delete later returns
// the item to the item pool, so the supply must deal in that pool's nodes.
YXMLItem& YXMLItem::AddSubItem(const YString& itemName, YNodeSupply& nodes) {
    void* node = nodes.Take();
    YXMLItem* item;
    try {
        item = new (node) YXMLItem(itemName);
    } catch (...) {
        nodes.Give(node);
        throw;
    }
    AppendSubItem(item);
    return *item;
}

YXMLItem* YXMLItem::FindSubItemWithAttribute(const YString& itemName, const YHashedString& attributeName,
                                             const YVariant& attributeValue) {
    for (YXMLItem* item = subItems.first; item; item = item->next) {
        if (!XMLNamesEqual(item->GetName(), itemName)) continue;
        // The lookup is left in the candidate's attribute cache, so GetAttribute can be called on
        // the returned item at once. Items of that name passed over on the way have their caches
        // overwritten as well.
        item->attributeCache = item->attributes.Find(attributeName);
        if (item->attributeCache && item->attributeCache->GetValue().Compare(attributeValue) == 0)
            return item;
    }
    return nullptr;
}

YXMLItem& YXMLItem::GetOrAddSubItemWithAttribute(const YString& itemName, const YHashedString& attributeName,
                                                 const YVariant& attributeValue) {
    if (YXMLItem* item = FindSubItemWithAttribute(itemName, attributeName, attributeValue)) return *item;
    YXMLItem& item = AddSubItem(itemName);
    try {
        item.SetAttribute(attributeName, attributeValue);
    } catch (...) {
        // Without this a failed call would leave an item that has the name but not the attribute,
        // and the next call would not find it and add another.
        item.Delete();
        throw;
    }
    return item;
}

YXMLItem* YXMLItem::FindSubItemWithValue(const YString& itemName, const YString& text) const {
    YVariant textValue;
    textValue.SetText(text);
    for (YXMLItem* item = subItems.first; item; item = item->next)
        if (XMLNamesEqual(item->GetName(), itemName) && item->value.Compare(textValue) == 0) return item;
    return nullptr;
}

// Looks at direct subitems only, each going with its whole subtree. The next link is read before
// Unlink, which deletes the item.
void YXMLItem::RemoveSubItems(const YString& itemName) noexcept {
    YXMLItem* item = subItems.first;
    while (item) {
        YXMLItem* following = item->next;
        if (XMLNamesEqual(item->GetName(), itemName)) subItems.Unlink(item, false);
        item = following;
    }
}

// Counts the whole subtree, not just the direct subitems: for this(a(a), a) the count of "a" is 3,
// although the list holds two items. This item itself is not counted.
int32_t YXMLItem::CountSubItems(const YString& itemName) const noexcept {
    int32_t found = 0;
    for (const YXMLItem* item = YXMLItemDetail::NextInTree(this, this); item;
         item = YXMLItemDetail::NextInTree(this, item))
        if (XMLNamesEqual(item->GetName(), itemName)) found++;
    return found;
}

// ---------------------------------------------------------------------------
// Copies and comparison

void YXMLItem::CopySubItemsDeep(const YXMLItem& other) {
    // Walks other's subtree in document order; target is the copy of the
    // current source item's parent. other must not be related to this item.
    YXMLItem* target = this;
    const YXMLItem* source = other.subItems.first;
    while (source) {
        YXMLItem& copy = target->AddSubItem(source->GetName());
        copy.value.Assign(source->value);
        copy.CopyAttributesFrom(*source);
        if (source->subItems.first) {
            target = &copy;
            source = source->subItems.first;
            continue;
        }
        // Climbs until an item with a next one is found, moving target up in step. For other(a(b,
        // c), d): after c the source climbs to a and target to this item, then d is copied there;
        // after d the climb reaches other and the copy ends.
        for (;;) {
            if (source->next) {
                source = source->next;
                break;
            }
            source = source->parent;
            if (source == &other) {
                source = nullptr;
                break;
            }
            target = target->parent;
        }
    }
}

void YXMLItem::Assign(const YXMLItem& other) {
    if (&other == this) return;
    if (XMLItemsRelated(*this, other)) {
        // One lies inside the other: take a detached copy first.
        YXMLItem copy;
        copy.Assign(other);
        Assign(copy);
        return;
    }
    // Everything is cleared first, so a copy that fails halfway leaves this item with a part of
    // other, not with its former contents.
    Clear();
    name = other.name;
    value.Assign(other.value);
    CopyAttributesFrom(other);
    CopySubItemsDeep(other);
}

// Adds to what is here: an attribute of the same name is overwritten and others stay, while
// subitems are appended even when one of that name exists.
void YXMLItem::CopyAttributesAndSubItems(const YXMLItem& other) {
    if (XMLItemsRelated(*this, other)) {
        YXMLItem copy;
        copy.Assign(other);
        CopyAttributesAndSubItems(copy);
        return;
    }
    for (const YXMLAttribute* source = other.attributes.first; source; source = source->next)
        SetAttribute(source->GetName(), source->GetValue());
    CopySubItemsDeep(other);
}

void YXMLItem::CopySubItemsFrom(const YXMLItem& other) {
    if (XMLItemsRelated(*this, other)) {
        YXMLItem copy;
        copy.Assign(other);
        CopySubItemsDeep(copy);
        return;
    }
    CopySubItemsDeep(other);
}

namespace YXMLItemDetail {

// The comparison of one pair of items without their subitems.
int32_t CompareOwnContents(const YXMLItem& first, const YXMLItem& second) {
    if (first.GetAttributeCount() != second.GetAttributeCount() ||
        first.GetSubItemCount() != second.GetSubItemCount())
        return 1;
    if (int32_t result = CompareTextNoCase(first.GetName(), second.GetName())) return result;
    if (int32_t result = first.GetValue().Compare(second.GetValue())) return result;
    for (const YXMLAttribute* node = second.GetAttributes().GetFirst(); node; node = node->next) {
        const YXMLAttribute* own = first.FindAttribute(node->GetName());
        if (!own) return 1;
        if (int32_t result = own->GetValue().Compare(node->GetValue())) return result;
    }
    return 0;
}

} // namespace YXMLItemDetail

int32_t YXMLItem::Compare(const YXMLItem& other) const {
    // Both trees are walked side by side in document order, which visits the
    // pairs in the order of the item-by-item recursion; equal subitem counts
    // keep the walks in step.
    const YXMLItem* first = this;
    const YXMLItem* second = &other;
    for (;;) {
        if (int32_t result = YXMLItemDetail::CompareOwnContents(*first, *second)) return result;
        // The pair has just compared equal, subitem counts included, so when first has a subitem
        // second has one too; likewise for the next links below.
        if (first->subItems.first) {
            first = first->subItems.first;
            second = second->subItems.first;
            continue;
        }
        for (;;) {
            // Tested before the next link, so that siblings of the starting item are not drawn
            // into the comparison.
            if (first == this) return 0;
            if (first->next) {
                first = first->next;
                second = second->next;
                break;
            }
            first = first->parent;
            second = second->parent;
        }
    }
}

void YXMLItem::SwapContents(YXMLItem& other) {
    if (&other == this) return;
    // Swapping an item with one of its own subtree would hang a list below one of its own items
    // and close a loop.
    if (XMLItemsRelated(*this, other)) ThrowYException(YString("Cannot swap an item with its own subitem."));
    YVariant ownValue(value);
    value.Assign(other.value);
    other.value.Assign(ownValue);
    name.Swap(other.name);
    std::swap(attributes.first, other.attributes.first);
    std::swap(attributes.last, other.attributes.last);
    std::swap(attributes.count, other.attributes.count);
    std::swap(subItems.first, other.subItems.first);
    std::swap(subItems.last, other.subItems.last);
    std::swap(subItems.count, other.subItems.count);
    // The list heads are exchanged but the items still name their former parent, and the parent
    // link is what unlinking and every climb go by.
    for (YXMLItem* item = subItems.first; item; item = item->next) item->parent = this;
    for (YXMLItem* item = other.subItems.first; item; item = item->next) item->parent = &other;
    attributeCache = other.attributeCache = nullptr;
    ForgetCachedItemsUpwards();
    other.ForgetCachedItemsUpwards();
    flags &= uint8_t(~kLowFlags);
    other.flags &= uint8_t(~kLowFlags);
}

// ---------------------------------------------------------------------------
// Iterators

YXMLSubItemIterator::YXMLSubItemIterator(const YXMLItem& item, const YString& itemName) noexcept
    : list(&item.subItems), current(item.subItems.GetFirst()), name(itemName) {}

template <typename Match> bool YXMLSubItemIterator::Advance(Match&& match) noexcept {
    // The list's head is read on the first step, not when the iterator is made. The item after the
    // match is noted before the match is handed out, so the caller may delete the current item,
    // but not the one after it.
    YXMLItem* candidate = firstStep ? list->GetFirst() : following;
    firstStep = false;
    while (candidate && !match(candidate->GetName())) candidate = candidate->next;
    current = candidate;
    following = candidate ? candidate->next : nullptr;
    return candidate != nullptr;
}

bool YXMLSubItemIterator::Next() noexcept {
    return Advance([this](const YString& candidate) { return XMLNamesEqual(candidate, name); });
}

bool YXMLSubItemIterator::NextWithPrefix() noexcept {
    return Advance([this](const YString& candidate) {
        // The length test comes first so that a shorter name cannot pass: for "Item" both "item"
        // and "ITEMS" match, but "It" does not.
        return candidate.Length() >= name.Length() && CompareTextNoCase(candidate, name, name.Length()) == 0;
    });
}

void YXMLTreeIterator::Start(YXMLItem& root) {
    frames.clear();
    frames.push_back(Frame{&root.subItems, nullptr, true});
    current = &root;
    first = true;
}

// Returns the root first, then its subtree in document order, with one frame for each list still
// being read. For root(a(b), c) the results are root, a, b, c. Once the frames are used up,
// further calls keep returning false.
bool YXMLTreeIterator::Next() {
    if (first) {
        first = false;
        return true;
    }
    while (!frames.empty()) {
        Frame& frame = frames.back();
        // The next link is read only when the walk returns to this list, so an item already handed
        // out must stay linked until then, unlike in the subitem iterator.
        frame.current = frame.firstStep ? frame.list->GetFirst() : frame.current->next;
        frame.firstStep = false;
        if (!frame.current) {
            frames.pop_back();
            continue;
        }
        current = frame.current;
        // Adding a frame can move the stack's storage, so the reference frame must not be used
        // after this. An item without subitems at this moment gets no frame, and ones added to it
        // later are not visited.
        if (current->subItems.GetFirst()) frames.push_back(Frame{&current->subItems, nullptr, true});
        return true;
    }
    current = nullptr;
    return false;
}
