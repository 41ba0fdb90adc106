#pragma once
#include <cstdint>

// An object that a host of the tree attaches to an item; an owning slot
// deletes it through this virtual destructor when the item is cleared up.
class YXMLItemObject {
public:
    virtual ~YXMLItemObject() = default;
};

// The objects attached to one item: a few slots, each with an object and
// whether the slot owns it. The item releases them when it is cleared up:
// the record has no destructor of its own, so that the nodes of a freed tree
// can end as raw memory.
// Threads: those of the item's tree.
class YXMLItemObjects {
public:
    // Mode of a slot that owns its object.
    static constexpr int32_t kOwned = 2;
    static constexpr int kSlots = 3;

    YXMLItemObject* Get(int slot) const noexcept { return objects[slot]; }
    // mode kOwned makes the slot delete the object when the item is cleared
    // up; an object the slot owned before is deleted first.
    void Set(int slot, YXMLItemObject* object, int32_t mode) noexcept {
        if (owned[slot] && objects[slot] != object) delete objects[slot];
        objects[slot] = object;
        owned[slot] = mode == kOwned;
    }
    // Deletes the owned objects and empties every slot.
    void Release() noexcept {
        DeleteOwned();
        for (int slot = 0; slot < kSlots; ++slot) {
            objects[slot] = nullptr;
            owned[slot] = false;
        }
    }
    // Deletes the owned objects only (an item ending as raw memory).
    void DeleteOwned() noexcept {
        for (int slot = 0; slot < kSlots; ++slot)
            if (owned[slot]) delete objects[slot];
    }

private:
    YXMLItemObject* objects[kSlots] = {};
    bool owned[kSlots] = {};
};
