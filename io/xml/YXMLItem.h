#pragma once
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "core/YBuffer.h"
#include "core/YHashedString.h"
#include "core/YString.h"
#include "core/YTextCompare.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItemObjects.h"
#include "io/xml/YXMLSharedName.h"

class YXMLItem;

// Deepest nesting (the root is depth 0) that the XML text and YBX readers
// accept from outside; deeper input is an error rather than a stack overflow
// in the writers and the merge, which call themselves once per level. Clearing,
// copying, comparing and counting walk the tree without recursion.
constexpr int32_t kMaxXMLDepth = 256;

// Node sizes of the item and attribute pools; their blocks are
// kXMLNodePoolBlockSize (1 MiB) bytes, mapped from the system and given back
// once all their nodes are free.
constexpr size_t kXMLItemNodeSize = 176;
constexpr size_t kXMLAttributeNodeSize = 64;
// Freed blocks that each pool keeps in its reserve: a load of a document like
// the last one (up to a settings file of about 20 MB of text) reuses them with
// their pages still present; only blocks past what the last load took offer
// their pages to the system.
constexpr size_t kXMLNodePoolReserveBlocks = 256;

// The process-wide pool of item nodes, with per-thread caches of free nodes.
// Constant-initialised, so trees held by static objects can still be freed
// while the library unloads.
// Threads: any thread; take and return hold the pool's own lock and nothing else.
class YXMLItemPool : public YNodePool {
public:
    constexpr YXMLItemPool() noexcept
        : YNodePool(kXMLItemNodeSize, 16, kXMLNodePoolBlockSize, true, true, kXMLNodePoolReserveBlocks) {}
};

// The process-wide pool of attribute nodes, used like the item pool.
class YXMLAttributePool : public YNodePool {
public:
    constexpr YXMLAttributePool() noexcept
        : YNodePool(kXMLAttributeNodeSize, 16, kXMLNodePoolBlockSize, true, true, kXMLNodePoolReserveBlocks) {
    }
};

YXMLItemPool& GetXMLItemPool() noexcept;
YXMLAttributePool& GetXMLAttributePool() noexcept;

// One attribute of an item: a node of the attribute pool, linked into the
// item's attribute list in insertion order. The key is shared with the other
// nodes of that name (a reader makes one per distinct name).
class YXMLAttribute {
public:
    YXMLAttribute() noexcept = default;
    // An unlinked node with a copy of key and an empty text value.
    explicit YXMLAttribute(const YHashedString& key) : name(key) {}
    // An unlinked node that shares key, with an empty text value.
    explicit YXMLAttribute(YXMLSharedName<YHashedString> key) noexcept : name(std::move(key)) {}

    const YHashedString& GetName() const noexcept { return name.Get(); }
    const YXMLSharedName<YHashedString>& GetSharedName() const noexcept { return name; }
    void SetName(const YHashedString& key) { name = YXMLSharedName<YHashedString>(key); }
    YVariant& Value() noexcept { return value; }
    const YVariant& GetValue() const noexcept { return value; }
    // Ends the node as raw memory for its pool (a tree being freed): the
    // name's reference goes to names, a value's own memory is released.
    void EndAsRawNode(YXMLSharedName<YHashedString>::ReleaseBatch& names) noexcept {
        names.Add(name);
        if (value.HoldsMemory()) value.~YVariant();
    }

    // next is the first word, the word a free node links through, so that
    // the attributes of an item are freed as the chain they already form.
    YXMLAttribute* next = nullptr;
    YXMLAttribute* previous = nullptr;

private:
    YXMLSharedName<YHashedString> name;
    YVariant value;
};

// A new unlinked attribute node (empty name, empty text value) from the pool.
YXMLAttribute* AllocateXMLAttribute();
// The same with a copy of name.
YXMLAttribute* AllocateXMLAttribute(const YHashedString& name);
// The same sharing name, which cannot fail once the node is taken.
YXMLAttribute* AllocateXMLAttribute(YXMLSharedName<YHashedString> name);
// Releases the node's name and value and returns it to the pool; the node
// must be unlinked.
void ReleaseXMLAttribute(YXMLAttribute* node) noexcept;

// The attribute list of an item, also used as the XML text reader's
// temporary list. Owns its nodes.
class YXMLAttributeList {
public:
    YXMLAttributeList() noexcept = default;
    YXMLAttributeList(const YXMLAttributeList&) = delete;
    YXMLAttributeList& operator=(const YXMLAttributeList&) = delete;
    ~YXMLAttributeList() { Clear(); }

    YXMLAttribute* GetFirst() const noexcept { return first; }
    YXMLAttribute* GetLast() const noexcept { return last; }
    int32_t GetCount() const noexcept { return count; }

    // Appends an unlinked node; the list owns it from now on.
    void Append(YXMLAttribute* node) noexcept;
    // Takes a node out of the list; the caller owns it afterwards.
    void Unlink(YXMLAttribute* node) noexcept;
    // Moves every node, in order, to the end of target; this list is left empty.
    void MoveTo(YXMLAttributeList& target) noexcept;
    // Releases every node (value and texts) back to the attribute pool.
    void Clear() noexcept;
    // Forgets every node without releasing it (their holder keeps them).
    void UnlinkAll() noexcept;
    // The first node whose key equals name, hash first; null when none.
    YXMLAttribute* Find(const YHashedString& name) const noexcept;

private:
    friend class YXMLItem;
    YXMLAttribute* first = nullptr;
    YXMLAttribute* last = nullptr;
    int32_t count = 0;
};

// The subitem list of an item: first, last, count; the items are linked
// through their own previous and next links.
class YXMLItemList {
public:
    YXMLItemList() noexcept = default;
    YXMLItemList(const YXMLItemList&) = delete;
    YXMLItemList& operator=(const YXMLItemList&) = delete;

    YXMLItem* GetFirst() const noexcept { return first; }
    YXMLItem* GetLast() const noexcept { return last; }
    int32_t GetCount() const noexcept { return count; }

    // keepItems false: deletes every item and everything below it (without
    // recursion, so any depth is safe). keepItems true: only unlinks them;
    // the caller keeps the nodes.
    void Clear(bool keepItems) noexcept;
    // Unlinks item (neighbours, first, last and count fixed) and deletes it
    // unless keepItem is set. The subitem caches of the item's ancestors are
    // cleared so that none can point into what was taken out.
    void Unlink(YXMLItem* item, bool keepItem) noexcept;
    // Relinks the items in the order of an attribute's text (absent sorts as
    // empty text), compared without case or accents; equal keys keep their order.
    void SortByAttribute(const YHashedString& attributeName);

private:
    friend class YXMLItem;
    void Append(YXMLItem* item) noexcept;

    YXMLItem* first = nullptr;
    YXMLItem* last = nullptr;
    int32_t count = 0;
};

// One element of the framework's document trees: plug-in state, presets,
// settings, styles, GUI descriptions and resource definitions. A name, a
// value, attributes found by YHashedString keys, and subitems found by whole
// name without regard to case or accents. Subitems always come from the item
// pool; a root comes from the pool (AllocateXMLItem) or is embedded in an
// object of its own, and only pool items are ever deleted with Delete.
// Lookups fill one-entry caches (the last found attribute and subitem), so
// even a lookup changes the item.
// Threads: one thread at a time per tree; only the node pools are shared.
class YXMLItem {
public:
    // Flag bits that the tree clears whenever an item is created, cleared or
    // copied; the users keep marks of their own in them.
    static constexpr uint8_t kLowFlags = 0x03;

    YXMLItem() noexcept = default;
    explicit YXMLItem(const YString& itemName) : name(SharedName(itemName)) {}
    // An item that shares itemName (the readers make one per distinct name).
    explicit YXMLItem(YXMLSharedName<YString> itemName) noexcept : name(std::move(itemName)) {}
    YXMLItem(const YXMLItem&) = delete;
    YXMLItem& operator=(const YXMLItem&) = delete;
    // Releases the whole subtree, without recursion.
    ~YXMLItem() { ClearContents(); }

    // --- Creation and removal ---
    // Value, attributes, subitems, caches and the low flags cleared; the name stays.
    void Clear() noexcept;
    // Releases everything the item holds (owned objects, attributes, value,
    // name, all subitems); lists empty. This is the item's destruction.
    void ClearContents() noexcept;
    // Pool items only: unlinks the item from its parent (when it has one),
    // clears its contents and returns the node to the item pool.
    void Delete() noexcept;
    void ClearSubItems() noexcept;
    void DeleteSubItems() noexcept { ClearSubItems(); }
    // unlinkOnly: forget the nodes (their holder keeps them); otherwise
    // release them to the attribute pool.
    void ClearAttributes(bool unlinkOnly) noexcept;

    // --- Name, value, flags, objects ---
    const YString& GetName() const noexcept { return name.Get(); }
    void SetName(const YString& newName) { name = SharedName(newName); }
    void SetName(YXMLSharedName<YString> newName) noexcept { name = std::move(newName); }
    YVariant& Value() noexcept { return value; }
    const YVariant& GetValue() const noexcept { return value; }
    uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(uint8_t newFlags) noexcept { flags = newFlags; }
    // The objects attached to the item, released when it is cleared up.
    YXMLItemObjects& Objects() noexcept { return objects; }
    const YXMLItemObjects& GetObjects() const noexcept { return objects; }

    // --- Tree links ---
    YXMLItem* GetParent() const noexcept { return parent; }
    YXMLItem* GetPrevious() const noexcept { return previous; }
    YXMLItem* GetNext() const noexcept { return next; }
    YXMLItemList& SubItems() noexcept { return subItems; }
    const YXMLItemList& GetSubItems() const noexcept { return subItems; }
    YXMLItem* GetFirstSubItem() const noexcept { return subItems.first; }
    int32_t GetSubItemCount() const noexcept { return subItems.count; }
    const YXMLAttributeList& GetAttributes() const noexcept { return attributes; }
    int32_t GetAttributeCount() const noexcept { return attributes.count; }

    // --- Attributes ---
    // The first attribute with the name gets the value; otherwise a node with
    // copies of key and value is appended. Returns the stored value.
    YVariant& SetAttribute(const YHashedString& attributeName, const YVariant& newValue);
    // Moves every node of from, in order, to the end of the attributes (the
    // XML text reader hands over the attributes of a tag so).
    void TakeAttributes(YXMLAttributeList& from) noexcept { from.MoveTo(attributes); }
    // Appends a new node with the name and an empty text value, without
    // looking for an existing one (the readers keep repeated names).
    YXMLAttribute* AddAttribute(const YHashedString& attributeName);
    // Fills the attribute cache with the first attribute of the name (or null).
    bool HasAttribute(const YHashedString& attributeName) noexcept;
    // The cached attribute's value; throws "There is no attribute in the
    // cache. Previous call to HasAttribute probably did not succeed." (code 0).
    YVariant& GetAttribute();
    // Throws "Could not find required attribute ({0})." (code 0).
    YVariant& GetRequiredAttribute(const YHashedString& attributeName);
    YString GetAttributeText(const YHashedString& attributeName, const YString& defaultText) const;
    // The first attribute of the name, or null; caches untouched.
    YXMLAttribute* FindAttribute(const YHashedString& attributeName) const noexcept;
    void RemoveAttribute(const YHashedString& attributeName) noexcept;
    // Replaces this item's attributes by copies of other's, in order.
    void CopyAttributesFrom(const YXMLItem& other);

    // --- Subitems (whole names, without case or accents; first match wins) ---
    // Fills the subitem cache with the first subitem of the name (or null).
    bool HasSubItem(const YString& itemName) noexcept;
    // The cached subitem; throws "There is no subitem in the cache. Previous
    // call to HasSubItem probably did not succeed." (code 0).
    YXMLItem& GetSubItem();
    // Searches the whole subtree in document order; the first match at any
    // depth goes into this item's subitem cache.
    bool HasSubItemDeep(const YString& itemName) noexcept;
    YXMLItem* FindSubItem(const YString& itemName) const noexcept;
    // Throws "Could not find required subitem ({0})." (code 0).
    YXMLItem& GetRequiredSubItem(const YString& itemName) const;
    YXMLItem& GetOrAddSubItem(const YString& itemName);
    // A new empty subitem with the name from the pool, appended as the last
    // one whatever names exist (the readers build trees with it).
    YXMLItem& AddSubItem(const YString& itemName);
    // The same with a node of the item pool that nodes hands out (a reader
    // building a whole tree).
    YXMLItem& AddSubItem(const YString& itemName, YNodeSupply& nodes);
    // The same sharing itemName, which cannot fail once the node is taken.
    YXMLItem& AddSubItem(YXMLSharedName<YString> itemName, YNodeSupply& nodes);
    // Appends an unlinked root item (from the pool) as the last subitem.
    void AppendSubItem(YXMLItem* item) noexcept;
    // Each examined subitem of the right name gets the found attribute (or
    // null) in its attribute cache.
    YXMLItem* FindSubItemWithAttribute(const YString& itemName, const YHashedString& attributeName,
                                       const YVariant& attributeValue);
    YXMLItem& GetOrAddSubItemWithAttribute(const YString& itemName, const YHashedString& attributeName,
                                           const YVariant& attributeValue);
    YXMLItem* FindSubItemWithValue(const YString& itemName, const YString& text) const;
    void RemoveSubItems(const YString& itemName) noexcept;
    // Items of the name anywhere below this one.
    int32_t CountSubItems(const YString& itemName) const noexcept;

    // --- Copies, comparison and sort ---
    // Clear, then other's name, value, attributes and deep copies of its
    // subitems; the parent stays.
    void Assign(const YXMLItem& other);
    // Sets every attribute of other here, then appends deep copies of its subitems.
    void CopyAttributesAndSubItems(const YXMLItem& other);
    // Appends deep copies of other's subitems.
    void CopySubItemsFrom(const YXMLItem& other);
    // 0 when the trees are equal (attribute order aside), else non-zero.
    int32_t Compare(const YXMLItem& other) const;
    // Exchanges name, value, attributes and subitems with other (the
    // subitems' parents follow); caches and flags are cleared on both. Lets
    // a load build into a scratch tree and replace live data only on success.
    void SwapContents(YXMLItem& other);
    void SortSubItems(const YHashedString& attributeName) { subItems.SortByAttribute(attributeName); }

private:
    friend class YXMLItemList;
    friend class YXMLSubItemIterator;
    friend class YXMLTreeIterator;

    // A new counted copy of text; the empty text holds no memory.
    static YXMLSharedName<YString> SharedName(const YString& text) {
        return text.IsEmpty() ? YXMLSharedName<YString>() : YXMLSharedName<YString>(text);
    }
    // Releases what a subitem that is freed with its whole list holds, its
    // attribute nodes into attributeNodes and the names' references into
    // the name batches; the node itself stays the caller's.
    void ReleaseForList(YNodeReleaseBatch& attributeNodes, YXMLSharedName<YString>::ReleaseBatch& itemNames,
                        YXMLSharedName<YHashedString>::ReleaseBatch& attributeNames) noexcept;
    void CopySubItemsDeep(const YXMLItem& other);
    void ForgetCachedItemsUpwards() noexcept;

    // The value comes last: a number or a short text leaves the
    // end of the node untouched, so that building and freeing a tree moves
    // fewer cache lines. The name is shared with the other items of that name.
    YXMLItem* previous = nullptr;
    YXMLItem* next = nullptr;
    YXMLItem* parent = nullptr;
    YXMLItemList subItems;
    YXMLAttributeList attributes;
    YXMLAttribute* attributeCache = nullptr;
    YXMLItem* subItemCache = nullptr;
    YXMLItemObjects objects;
    uint8_t flags = 0;
    YXMLSharedName<YString> name;
    YVariant value;
};

// The readers add every item of a tree through these: inline, so that the
// name handed over needs no release of its moved-from holder.
inline void YXMLItemList::Append(YXMLItem* item) noexcept {
    item->previous = last;
    item->next = nullptr;
    if (last)
        last->next = item;
    else
        first = item;
    last = item;
    count++;
}

inline void YXMLItem::AppendSubItem(YXMLItem* item) noexcept {
    item->parent = this;
    subItems.Append(item);
}

inline YXMLItem& YXMLItem::AddSubItem(YXMLSharedName<YString> itemName, YNodeSupply& nodes) {
    YXMLItem* item = new (nodes.Take()) YXMLItem(std::move(itemName));
    AppendSubItem(item);
    return *item;
}

// A new empty root item (no name, no parent) from the item pool.
YXMLItem* AllocateXMLItem();
// Unlinks a pool item from its parent (when it has one), releases everything
// below it and returns the node to the pool: the same as YXMLItem::Delete.
void ReleaseXMLItem(YXMLItem* item) noexcept;

// The text becomes the text form of the value.
void AssignVariantText(YString& text, const YVariant& value);

// The rule by which subitems are found by name: whole names, without regard
// to case or accents.
inline bool XMLNamesEqual(const YString& first, const YString& second) noexcept {
    return first.Length() == second.Length() && CompareTextNoCase(first, second) == 0;
}

// True when first and second are one item or one lies inside the other: a
// copy, swap or merge between them must not walk over its own changes.
bool XMLItemsRelated(const YXMLItem& first, const YXMLItem& second) noexcept;

// Walks the subitems of an item whose names equal (Next) or begin with
// (NextWithPrefix) a name. The successor of a match is remembered when the
// match is made, so the caller may delete the current subitem and go on.
class YXMLSubItemIterator {
public:
    YXMLSubItemIterator(const YXMLItem& item, const YString& itemName) noexcept;
    bool Next() noexcept;
    bool NextWithPrefix() noexcept;
    YXMLItem* Current() const noexcept { return current; }

private:
    template <typename Match> bool Advance(Match&& match) noexcept;

    const YXMLItemList* list;
    YXMLItem* current;
    YXMLItem* following = nullptr;
    bool firstStep = true;
    YString name;
};

// Depth-first walk over a whole tree in document order, root first.
class YXMLTreeIterator {
public:
    void Start(YXMLItem& root);
    bool Next();
    YXMLItem* Current() const noexcept { return current; }

private:
    struct Frame {
        const YXMLItemList* list;
        YXMLItem* current;
        bool firstStep;
    };
    YXMLItem* current = nullptr;
    bool first = false;
    std::vector<Frame> frames;
};
