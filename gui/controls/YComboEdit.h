#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/controls/YEdit.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"

class YButton;

// A row of a combo-edit's list: its label shows the text, which the
// combo-edit copies into the field when the row is chosen.
class YComboEditItem : public YListItem {
public:
    YComboEditItem(const YString& text, int64_t value);
    const YString& GetText() const noexcept { return text; }

private:
    YString text;
};

// An edit with a drop-down list of suggested values: the "Menu" button at
// its right edge, or Up or Down in the field, opens the list, and a chosen
// value replaces the text. Any other text may still be typed. The list's
// window is made at the first opening and kept hidden between openings,
// so a combo-edit can be built where there is no window system yet.
// Threads: the GUI thread.
class YComboEdit : public YEdit {
public:
    YComboEdit(YControl* parent, const YString& id, const YString& text);
    ~YComboEdit() override;

    // Replaces every entry of the list.
    void SetItems(const std::vector<YString>& texts);
    const std::vector<YString>& GetItems() const noexcept { return itemTexts; }
    // The list, made on first use.
    YMenu& GetList();
    YButton* GetMenuButton() const noexcept { return menuButton; }
    void ShowList();

    void ReadAttributes(YXMLItem& element) override;
    void GetHelpEntry(YXMLItem& item) override;
    int32_t OnEvent(YInputEvent& event) override;

private:
    void CreateMenuButton();
    void OnListResult(YControlRecord*);
    void FillList();

    std::vector<YString> itemTexts;
    std::unique_ptr<YMenu> list;
    YButton* menuButton = nullptr;
};
