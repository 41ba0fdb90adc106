#pragma once
#include <cstdint>

#include "parameters/YValue.h"

class YXMLItem;

// What kind of tree a store belongs to, kept in the flags of the tree's root
// item by whoever starts the store (the plug-in state, a preset, an undo
// snapshot, a randomizer).
// The preset bit: the tree holds less than a whole state (a preset, an undo
// snapshot or a randomization). Parameters without the preset option stay
// out of it.
constexpr uint8_t kStoreRootPreset = 0x01;
// Set by the randomizer in addition to kStoreRootPreset.
constexpr uint8_t kStoreRootRandomization = 0x02;

// The root of the tree that an item belongs to (the item itself when it has
// no parent).
YXMLItem& GetStoreRoot(YXMLItem& item) noexcept;

// True when the store's tree root carries the preset bit.
bool IsPresetStore(const YXMLStore& store) noexcept;

// A store over a sub-item with the same direction and store-marker bits.
YXMLStore MakeSubStore(const YXMLStore& store, YXMLItem& subItem) noexcept;
