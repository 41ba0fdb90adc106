/*
 * Ties an editable field to a menu of suggested texts. The texts live in itemTexts whether or not
 * the menu exists: SetItems stores them and refills a menu that is already there, while GetList
 * fills a new one. A choice comes back as the menu's close event, where OnListResult reads the
 * row's index from resultId and copies that text into the field.
 */
#include "gui/controls/YComboEdit.h"

#include <functional>
#include <memory>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace YComboEditDetail {

constexpr int32_t kMenuIcon = 11;

} // namespace YComboEditDetail

// The value is the row's index in itemTexts, given by FillList and read back in OnListResult, so
// two rows with equal texts stay distinct.
YComboEditItem::YComboEditItem(const YString& itemText, int64_t itemValue)
    : YListItem(itemText, YString(), -1, itemValue), text(itemText) {}

YComboEdit::YComboEdit(YControl* parent, const YString& controlId, const YString& initialText)
    : YEdit(parent, controlId, initialText, true) {
    CreateMenuButton();
}

// The list goes first: it is a window of its own that the edit's children
// never reach.
YComboEdit::~YComboEdit() {
    list.reset();
}

// The button is built as a child of the edit; menuButton is a plain pointer that this class never
// deletes.
void YComboEdit::CreateMenuButton() {
    YLabelRef icon(nullptr);
    YLabelContent::WritableOf(icon).SetIcon(YComboEditDetail::kMenuIcon);
    YLabelContent::WritableOf(icon).SetTextFormat(0);
    menuButton = new YButton(this, YString::Static("Menu"), icon);
    menuButton->Set(YControlFlag::UseParentHelp);
    // Tab passes over the button, as the arrow keys already open the list from the field.
    menuButton->Clear(YControlFlag::TabStop);
    // Styles without the icon's image still give the button room.
    menuButton->controlType = 1;
    menuButton->minimalClientSize = {14, 14};
    // The action holds a bare this, so the button must not outlive the edit.
    menuButton->SetAction(std::make_shared<std::function<void()>>([this] { ShowList(); }));
    (new YSideLayout(this, 1))->Add(*menuButton);
}

YMenu& YComboEdit::GetList() {
    if (!list) {
        list = std::make_unique<YMenu>(this, YString());
        // Connected once, when the menu is made: later openings reuse the same menu and must not
        // add a second handler.
        list->controlEvents[kCloseEvent].ConnectHandler(this, &YComboEdit::OnListResult);
        FillList();
    }
    return *list;
}

void YComboEdit::ShowList() {
    GetList().ShowModeless();
}

void YComboEdit::SetItems(const std::vector<YString>& texts) {
    itemTexts = texts;
    // Without a menu the stored texts are enough, since GetList fills it from them later.
    if (list) FillList();
}

// Needs an existing list. The old rows are deleted here and RemoveAll then drops their dangling
// pointers, before any new row is added.
void YComboEdit::FillList() {
    YArray<YListItem*>& items = *list->GetItemSource().GetEntries();
    for (YListItem* item : items) delete item;
    items.RemoveAll();
    for (size_t i = 0; i < itemTexts.size(); ++i) list->AddItem(new YComboEditItem(itemTexts[i], int64_t(i)));
    list->InvalidateMinimalSize();
}

void YComboEdit::ReadAttributes(YXMLItem& element) {
    YEdit::ReadAttributes(element);
    // Descriptions may be shared: a missing "items" is read as empty, not added.
    std::vector<YString> texts;
    if (const YXMLItem* items = element.FindSubItem(YString::Static("items")))
        for (const YXMLItem* child = items->GetFirstSubItem(); child; child = child->GetNext())
            if (child->GetName() == "item")
                texts.push_back(
                    const_cast<YXMLItem*>(child)->GetRequiredAttribute(YHashedString("text")).GetString());
    // Runs even when no "items" element was found, so such a description empties the list.
    SetItems(texts);
}

void YComboEdit::GetHelpEntry(YXMLItem& item) {
    YEdit::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Combo-edit"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Combo-edit control is editable like a normal editor, however you can use button "
                        "located on the right-hand side to show a menu containing the predefined values."));
    YControlConstants::AddHelpItem(
        item, "<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

int32_t YComboEdit::OnEvent(YInputEvent& event) {
    // Modifiers are not looked at: Ctrl + Down opens the list as Down does.
    const bool arrow =
        event.KeyCode == YControlConstants::kKeyUpArrow || event.KeyCode == YControlConstants::kKeyDownArrow;
    if (event.Type == kKeyDown && arrow) {
        ShowList();
        return 1;
    }
    // The release is taken too, or YEdit would get the end of a key press it never saw.
    if (event.Type == kKeyUp && arrow) return 1;
    return YEdit::OnEvent(event);
}

void YComboEdit::OnListResult(YControlRecord*) {
    // The row's value is its index: the text stays right even when the rows
    // were replaced before this posted event arrived.
    if (!list || list->resultId < 0 || list->resultId >= int64_t(itemTexts.size())) return;
    // Only an index inside the current texts gets here: with three texts 0 to 2 pass, while -1 or
    // 3 leaves the field as it was.
    SetText(itemTexts[size_t(list->resultId)]);
}
