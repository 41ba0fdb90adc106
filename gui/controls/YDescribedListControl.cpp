/*
 * Fills a list control with text rows read from a description element. The array behind rows is
 * also the one that itemSource wraps, so a row added through rows is at once an entry of the list.
 */
#include "gui/controls/YDescribedListControl.h"

#include <algorithm>

#include "gui/core/YAttributeAccess.h"
#include "gui/core/YStandardIcons.h"
#include "io/xml/YXMLItem.h"

namespace YDescribedListControlDetail {

// A negative result of the search becomes icon 0, so -1 never reaches the label as a number.
int32_t IconNumber(const YString& name) {
    return std::max(FindStandardIcon(name), 0);
}

} // namespace YDescribedListControlDetail

YDescribedListControl::YDescribedListControl(YControl* parent, const YString& controlId)
    : YListControl(parent, controlId), rows(new YArray<YListItemInterface*>) {
    itemSource = new YListInterfaceArray(rows, true);
    SetListFlag(kOwnsItemSource, true);
}

void YDescribedListControl::ReadRowAttributes(YTextListItem& row, const YXMLItem& element) {
    row.label.ReadAttributes(element, YDescribedListControlDetail::IconNumber);
    if (const YVariant* v = YAttributeAccess::Find(element, "check")) row.SetCheckState(v->GetInt());
    if (const YVariant* v = YAttributeAccess::Find(element, "hascheckbox")) row.SetHasCheckBox(v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "enabled")) row.SetEnabled(v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "selected")) row.SetSelected(v->GetBool());
}

void YDescribedListControl::ReadAttributes(YXMLItem& element) {
    YListControl::ReadAttributes(element);
    // Set again after the base has read its attributes, so that the flag holds whatever they did
    // to it.
    SetListFlag(kOwnsItemSource, true);
    for (YXMLItem* entry = element.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        if (!XMLNamesEqual(entry->GetName(), YString::Static("item"))) continue;
        auto* row = new YTextListItem(YString());
        rows->Add(row);
        ReadRowAttributes(*row, *entry);
    }
    if (const YVariant* v = YAttributeAccess::Find(element, "selected")) {
        const int32_t index = v->GetInt();
        // Checked against the rows just added: with three rows 0 to 2 select, while -1 or 3 is
        // ignored. Reading it before the loop would miss those rows.
        if (index >= 0 && index < Count()) SelectItem(YIntRequest::Value(index), false);
    }
    // Without the attribute the kItemChecks bit keeps its present value.
    if (const YVariant* v = YAttributeAccess::Find(element, "checkboxes"))
        listFlags = v->GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
}
