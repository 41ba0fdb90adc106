#pragma once
#include "gui/controls/YListControl.h"
#include "gui/controls/YTextListItem.h"

// The list of the description element "listbox": it owns text rows read
// from its "item" sub-elements.
// Threads: the GUI thread.
class YDescribedListControl : public YListControl {
public:
    YDescribedListControl(YControl* parent, const YString& id);

    // The list's attributes, then one text row per "item" sub-element;
    // "selected" and "checkboxes" after the rows.
    void ReadAttributes(YXMLItem& element) override;
    // The label's attributes, then "check", "hascheckbox", "enabled" and
    // "selected" where present.
    static void ReadRowAttributes(YTextListItem& row, const YXMLItem& element);

    YArray<YListItemInterface*>& GetRows() noexcept { return *rows; }

private:
    YArray<YListItemInterface*>* rows;
};
