#pragma once
#include <cstdint>

#include "core/YLabelRef.h"
#include "gui/controls/YListItem.h"

// A row that is its label: the label's text identifies it, orders it and is
// what described lists and preset lists show.
// Threads: the GUI thread.
class YTextListItem : public YListItemInterface {
public:
    // A plain one-line text row.
    explicit YTextListItem(const YString& text);

    void GetState(uint8_t& state) override;
    bool HasCheckBox() override { return hasCheckBox; }
    void SetHasCheckBox(bool on) override { hasCheckBox = on; }
    int32_t GetCheckState() override { return checkState; }
    void SetCheckState(int32_t state) override { checkState = int8_t(state & 0x03); }
    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool IsSelected() override { return selected; }
    void SetSelected(bool on) override { selected = on; }
    // The label's height at the list's width; 0 while the list's window has
    // no painter to measure with.
    int32_t GetHeight(YControl& list, int32_t width, bool current) override;
    void GetLabel(YLabelRef& out, YControl& list, uint8_t state) override;
    bool HasIdText() override { return true; }
    void GetIdText(YString& out) override;
    int32_t Compare(YListItemInterface& other) override;
    int32_t CompareText(const YString& text) override;

    YLabelRef label;
    int8_t checkState = 0;
    bool enabled = true;
    bool selected = false;
    bool hasCheckBox = true;
};
