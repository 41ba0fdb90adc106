#pragma once
#include <cstdint>
#include <vector>

#include "gui/controls/YValueControl.h"
#include "runtime/YLock.h"

class YParameter;

// An order of up to twelve items kept as one number: the index of the
// permutation in the factorial number system (the least significant digit
// chooses the first position), so that any order fits into one automatable
// value and the same index means the same order whatever the item count.
// Threads: any; every operation holds the lock when one is set.
class YOrderPermutation {
public:
    static constexpr int32_t kMaxCount = 12;
    // 12! - 1: the index of normalized position 1.
    static constexpr int32_t kMaxIndex = 479001599;

    // Refuses a count outside 0..12 (YException); else the identity order.
    void SetCount(int32_t newCount);
    // The order from the index (index mod count! counts).
    void Decode();
    // The index from the order: the exact inverse of Decode.
    void Encode();
    // The entry at position from goes to position to; the ones between close up.
    void MoveItem(int32_t from, int32_t to);
    int32_t GetCount() const noexcept { return count; }

    int32_t index = 0;
    int32_t order[kMaxCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    YLock* lock = nullptr;

private:
    int32_t count = 0;
};

// A row or column of up to twelve items (processing stages) that the user
// reorders by dragging; each item may have an on/off switch that a
// double-click toggles. The order lives in one value object as the
// permutation's index, normalized.
// Threads: the GUI thread.
class YOrderControl : public YValueControl {
public:
    static constexpr uint8_t kVertical = 0x01, kFrameActive = 0x02;

    YOrderControl(YControl* parent, const YString& id, YValueBase* orderValue);

    // Appends an item with its label (centred, private) and colour; a grey
    // colour paints in the style's colour 1.
    void AddItem(const YLabelRef& caption, uint32_t color);
    int32_t GetItemCount() const noexcept { return int32_t(items.size()); }
    // The colour of an item by item index; 0 outside the items.
    uint32_t GetItemColor(int32_t item) const noexcept {
        return item >= 0 && item < GetItemCount() ? items[size_t(item)].color : 0;
    }
    // The permutation from the order value, when one is bound.
    void ReadPermutation();
    YOrderPermutation& Permutation() noexcept { return *permutation; }
    void SetActivePosition(int32_t position, bool notify);
    int32_t GetActivePosition() const noexcept { return activePosition; }
    virtual bool IsItemOn(int32_t position) const;
    // Sets the switch of the item at the position and tells the host; then
    // itemSwitchedEvent runs at once. False when the switch had that state
    // or the position has no item in the switch list.
    virtual bool SetItemOn(int32_t position, bool on);
    // The rectangle of the item at a position after the last layout.
    YRect GetItemRect(int32_t position) const;
    // Lays the items out along the axis.
    void LayoutItems();

    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override { return (layoutFlags & kVertical) ? 2 : 1; }
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;

    // Item switches by item index; an item without one counts as on.
    std::vector<YParameter*> switches;
    uint8_t layoutFlags = kFrameActive;
    int32_t spacing = 2;
    uint8_t itemAlpha = 160, activeItemAlpha = 160;
    YEvent<YControlRecord> orderChangedEvent;
    // After a switch changed: the owner brings the controls that depend on
    // the switches up to date (its multiparameters' controls).
    YEvent<YControlRecord> itemSwitchedEvent;

protected:
    virtual void PaintItem(YDrawer& drawer, int32_t position, int32_t item, const YRect& r, bool active);

private:
    struct Item {
        YRect rect{0, 0, -1, -1};
        YLabelRef label{nullptr};
        uint32_t color = 0;
    };
    // The position whose item spans the coordinate along the axis, or -1.
    int32_t PositionAt(YPoint at) const;

    std::vector<Item> items;
    YValueBase* orderValue = nullptr;
    YOrderPermutation ownPermutation;
    YOrderPermutation* permutation = &ownPermutation;
    int32_t activePosition = 0;
    int32_t dragOffset = 0, dragPosition = -1;
};
