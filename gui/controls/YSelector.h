#pragma once
#include <cstdint>
#include <vector>

#include "gui/controls/YValueControl.h"

// A strip or grid of equal cells (texts or images) of which the user picks
// one: the steps of its value, or items added directly. Items may be
// divided into groups, of which only the current one's items show between
// the group headers.
// Threads: the GUI thread.
class YSelector : public YValueControl {
public:
    static constexpr uint8_t kVertical = 0x01, kUnclamped = 0x02, kHighlightSelected = 0x04;

    struct Item {
        YRect rect{0, 0, -1, -1};
        YLabelRef label{nullptr};
    };
    struct Group {
        YRect rect{0, 0, -1, -1};
        YLabelRef label{nullptr};
        int32_t first = 0;
    };

    YSelector(YControl* parent, const YString& id, YValueBase* value, bool ownValue, bool load);

    // An item with a private, centred copy of the label.
    void AddItem(const YLabelRef& caption);
    // One item per step of the value, the selection at its step.
    void LoadItems(YValueBase& source);
    // Selects the index (held to the items unless kUnclamped) and takes the
    // value to that step; with notify the change event is posted.
    void SetSelected(int32_t index, bool notify);
    int32_t GetSelected() const noexcept { return *selected; }
    int32_t GetItemCount() const noexcept { return int32_t(items.size()); }
    const Item& GetItem(int32_t index) const { return items[size_t(index)]; }

    void SetValueObject(YValueBase* newValue, bool own) override;
    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override {
        return (selectorFlags & kVertical) ? 3 : YValueControl::GetResizable();
    }
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint, const YBitmap*&) override { return 4; }
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    std::vector<Group> groups;
    // Columns of a vertical selector's grid; below 1 counts as 1.
    int32_t columns = 1;
    int32_t groupMargin = 10;
    int32_t itemMargin = 2;
    uint8_t selectorFlags = 0;
    int16_t selectionAlpha = -1;
    int16_t selectionColorize = -1;
    // The frame around the selected item: 0 none, else a frame of
    // frameSize scaled pixels in the selection colour.
    uint8_t frameType = 0;
    uint8_t frameSize = 3;
    int32_t currentGroup = 0;

private:
    // While the value's steps are loaded, the value keeps its step.
    bool loadingItems = false;
    // The cells of items first..last: the grid's size.
    YPoint MeasureItems(int32_t first, int32_t last);
    // Lays the items of first..last out on the area as a uniform grid.
    void PlaceItems(int32_t first, int32_t last, const YRect& area);
    int32_t ItemAt(YPoint at) const;
    // The value's step, or 0 for fewer than two steps.
    int32_t ValueStep() const;
    int32_t Clamped(int32_t index) const;

    std::vector<Item> items;
    int32_t ownSelected = 0;
    int32_t* selected = &ownSelected;
    int32_t lookedUpSelection = -1;
    int32_t hovered = -1;
};
