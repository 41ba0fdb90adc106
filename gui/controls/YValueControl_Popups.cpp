// The value control's pop-ups: the parameter menu, the step chooser and
// the typed value entry.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/YHashedString.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YPopupWindow.h"
#include "gui/core/YStandardIcons.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YValueControlPopups {

// Row ids of the parameter menu. ShowParameterMenu switches on them after the modal run, so a
// result that is neither of the two counts as no choice.
constexpr int64_t kDefaultValueId = 1, kHelpId = 2;
// A list menu gets another column for every 32 steps.
constexpr int32_t kRowsPerColumn = 32;
// A grid button's modal result is this plus its step.
constexpr int32_t kFirstStepResult = 100;
constexpr int32_t kTopSide = 2;

// The grouped chooser: more entries than this, 5 in a row sharing a group
// word, make a value that asks for grouping show groups.
constexpr int32_t kGroupingMinimum = 19, kGroupRun = 5;
constexpr const char* kGroupMark = " # ";

// A label counts as empty when it is a plain text without characters; one
// with an image, an icon or rich text never is.
bool IsEmptyLabel(const YLabelRef& label) {
    return YLabelContent::Of(label).IsPlainText() && label.GetText().IsEmpty();
}

// One named step of the grouped chooser. The step index is stored because unnamed entries are
// erased later, after which the position in the vector no longer equals the step.
struct Entry {
    int32_t step;
    YLabelRef label;
    std::string text;
    std::string group;
};

// Strips blanks at both ends, not tabs. Text made only of blanks, or empty text, gives an empty
// string; " Saw " has its first letter at 1 and its last at 3, so 3 characters are kept.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The label text up to its first blank: the whole text when there is none
// or it begins with one.
std::string GroupWord(const std::string& text) {
    const size_t blank = text.find(' ');
    return blank == std::string::npos || blank == 0 ? text : text.substr(0, blank);
}

// An 8 x 8 gap between blocks and under headings.
YControl* Spacer(YControl& popup) {
    auto* gap = new YControl(&popup, YString());
    gap->controlType = 0;
    gap->minimalClientSize = {8, 8};
    gap->layoutRatio = {0, 0};
    return gap;
}

// The one opener slot, returned by reference so that InstallValueEntryOpener can write it. As a
// function-local static it is ready at the first call, even one made during static initialization
// elsewhere.
YValueEntryOpener*& InstalledOpener() noexcept {
    static YValueEntryOpener* opener = nullptr;
    return opener;
}

} // namespace YValueControlPopups

bool YValueControl::ShowParameterMenu() {
    using namespace YValueControlPopups;
    YMenu menu(this, YString::Static("ParameterMenu"));
    menu.AddItem(new YListItem(YString::Static("Default value"),
                               YString::Static("Resets the parameter to its default value."),
                               FindStandardIcon(YString::Static("reset")), kDefaultValueId));
    // The help row exists only with a help text, so kHelpId can be the result only then.
    if (!help.IsEmpty())
        menu.AddItem(new YListItem(YString::Static("Help"),
                                   YString::Static("Displays information about the parameter."),
                                   FindStandardIcon(YString::Static("help")), kHelpId));
    menu.ShowModal();
    switch (menu.resultId) {
    case kDefaultValueId: {
        bool changed = false;
        // The reset stands left of || so that it runs whatever changed holds. With the operands
        // swapped, a changed value would short-circuit the next line and leave the maximum as it
        // was.
        if (value) changed = value->ResetToDefault() || changed;
        if (maximum) changed = maximum->ResetToDefault() || changed;
        // The change event runs even when both were at their defaults already; only the repaint
        // depends on changed. The answer is true either way, because a row was chosen.
        ExecuteOnChange(*this);
        if (changed) Refresh();
        return true;
    }
    case kHelpId:
        ShowHelp(0, this);
        return true;
    default:
        return false;
    }
}

// Tries three forms in order: the grid when the value asks for columns, the grouped popup, then
// the plain list menu. The first two run modally and apply the choice themselves; the list stays
// open after this call and answers through OnStepMenuSelect.
void YValueControl::ShowStepChooser() {
    if (!value || !(valueFlags & kListEntryChooses)) return;
    const int32_t count = value->GetStepCount();
    // Turns the normalized value back into a step index: with 5 steps, 0.5 gives rint(4 * 0.5) =
    // 2. The list menu uses it to mark the current row.
    const int32_t current = count >= 2 ? int32_t(std::rint((count - 1) * value->GetNormalized())) : 0;
    YString menuId = GetId();
    menuId.Append(YString::Static("Menu"));
    if (const int32_t columns = value->GetChooserColumns(); columns > 0) {
        ShowStepGrid(menuId, count, columns);
        return;
    }
    // False comes back only before a popup has been shown, so going on to the list never shows two
    // choosers.
    if ((valueFlags & kGroupedChooser) && ShowGroupedSteps(menuId, count)) return;
    auto menu = std::make_unique<YMenu>(this, menuId);
    for (int32_t step = 0; step < count; ++step) {
        const YLabelRef label = value->GetStepLabel(step);
        // Steps without a name are left out; the rest keep their indexes.
        if (YValueControlPopups::IsEmptyLabel(label)) continue;
        // A plain name is a row of text, the current one bold in colour 2;
        // a picture keeps its label.
        if (!YLabelContent::Of(label).IsPlainText())
            menu->AddItem(YListItem::FromLabel(label, step));
        else
            menu->AddItem(
                YListItem::FromTextAndIcon(label.GetText(), -1, step, step == current, step == current));
    }
    // Counts the rows added, not the steps, and rounds down: 64 rows give 2 columns, 100 give 3.
    if (menu->Count() > YValueControlPopups::kRowsPerColumn)
        menu->columnCount = menu->Count() / YValueControlPopups::kRowsPerColumn;
    menu->controlEvents[kCloseEvent].ConnectMethod(this, &YValueControl::OnStepMenuSelect);
    // The member must hold the menu before it is shown, since OnStepMenuSelect compares the sender
    // with it and the local pointer ends with this call. The assignment also destroys the menu of
    // an earlier call.
    stepMenu = std::move(menu);
    stepMenu->ShowModeless();
}

void YValueControl::ShowStepGrid(const YString& popupId, int32_t count, int32_t columns) {
    YPopupWindow popup(this, popupId);
    YSideLayout* row = nullptr;
    int32_t inRow = 0;
    for (int32_t step = 0; step < count; ++step) {
        const YLabelRef label = value->GetStepLabel(step);
        if (YValueControlPopups::IsEmptyLabel(label)) continue;
        // A row starts with the first named step and whenever the last one is full. Unnamed steps
        // leave no hole: 7 named steps in 3 columns make rows of 3, 3 and 1.
        if (!row || inRow == columns) {
            row = new YSideLayout(&popup, YValueControlPopups::kTopSide);
            inRow = 0;
        }
        YButton* button = YButton::ConstructWithHandler(&popup, YString::FromInteger(step), label, nullptr);
        button->controlType = 1;
        // Step 0 answers 100, step 7 answers 107. The offset keeps steps apart from lower results,
        // which the test after PlaceAtCursor takes as no choice.
        button->resultValue = YValueControlPopups::kFirstStepResult + step;
        button->ComputeMinimalSize();
        row->Add(*button);
        ++inRow;
    }
    const int32_t result = popup.PlaceAtCursor();
    if (result < YValueControlPopups::kFirstStepResult) return;
    AfterEdit(value->SelectStep(result - YValueControlPopups::kFirstStepResult));
    UpdateLayout();
}

// Works in two modes. One name with the mark is enough to take groups from the marks; otherwise
// the first word of each name is its group, and the list must pass the length and run tests.
bool YValueControl::ShowGroupedSteps(const YString& popupId, int32_t count) {
    using namespace YValueControlPopups;
    std::vector<Entry> entries;
    bool marked = false;
    for (int32_t step = 0; step < count; ++step) {
        YLabelRef label = value->GetStepLabel(step);
        const std::string text = label.GetText().ToUtf8();
        marked = marked || text.find(kGroupMark) != std::string::npos;
        entries.push_back({step, label, text, std::string()});
    }
    if (!marked) {
        std::erase_if(entries, [](const Entry& e) { return IsEmptyLabel(e.label); });
        for (Entry& e : entries) e.group = GroupWord(e.text);
        // Grouping pays only for long lists with real groups.
        bool run = false;
        int32_t same = 1;
        for (size_t i = 1; i < entries.size() && !run; ++i) {
            // Counts neighbours with the same word: "Saw 1" to "Saw 5" in a row reach 5. Equal
            // words that are apart do not add up, and an entry without text breaks the run.
            same = !entries[i].group.empty() && entries[i].group == entries[i - 1].group ? same + 1 : 1;
            run = same >= kGroupRun;
        }
        // At least 20 named entries and one run of 5 are needed. This exit comes before the popup
        // is built, so the caller can still open the list menu.
        if (int32_t(entries.size()) <= kGroupingMinimum || !run) return false;
    } else {
        std::erase_if(entries, [](const Entry& e) { return IsEmptyLabel(e.label); });
        for (Entry& e : entries) {
            // "Filter # Low" splits into the group "Filter" and the text "Low". A name without the
            // mark keeps its whole text and an empty group.
            const size_t at = e.text.find(kGroupMark);
            if (at == std::string::npos) continue;
            e.group = Trim(e.text.substr(0, at));
            e.text = Trim(e.text.substr(at + std::strlen(kGroupMark)));
        }
    }
    YPopupWindow popup(this, popupId);
    YSideLayout* block = nullptr;
    size_t blockSize = 0;
    std::string blockGroup;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        const bool nextShares =
            i + 1 < entries.size() && !entries[i + 1].group.empty() && entries[i + 1].group == e.group;
        const bool differs = i == 0 || e.group != entries[i - 1].group;
        // With marks, each change of group starts a block. Without them, single entries are
        // gathered: for "Off", "Sine", "Saw 1", "Saw 2", "Sine" joins the block of "Off", as that
        // block has one entry and the next word differs, while "Saw 1" starts its own.
        const bool starts = i == 0 || (differs && (marked || blockSize > 1 || nextShares));
        if (starts) {
            if (i > 0) (new YSideLayout(&popup, 0))->Add(*Spacer(popup));
            block = new YSideLayout(&popup, 0);
            blockSize = 0;
            blockGroup = e.group;
            // A block that opens with a single entry may gather unrelated ones, so its heading
            // stays blank rather than showing the first entry's word.
            const bool nameless = !marked && i + 1 < entries.size() && entries[i + 1].group != e.group;
            auto* heading = new YStatic(
                &popup, YString(), YLabelRef(YString::FromUtf8(nameless ? "" : e.group.c_str()), 24), false);
            YXMLItem look(YString::Static("static"));
            for (auto [key, text] :
                 {std::pair{"placement", "center,center"}, {"layoutborderx", "10"}, {"font", "5"}}) {
                YVariant v;
                v.SetText(YString::FromUtf8(text));
                look.SetAttribute(YHashedString(key), v);
            }
            heading->ReadAttributes(look);
            heading->layoutRatio = {0, 0};
            block->Add(*heading);
            block->Add(*Spacer(popup));
        }
        // Counts buttons, not the heading; the next entry's test for a new block reads it.
        ++blockSize;
        YLabelRef caption = e.label;
        if (marked) {
            // In marked mode the heading already shows the group, so the button carries only the
            // part after the mark.
            caption = YLabelRef(YString::FromUtf8(e.text.c_str()), 24);
        } else if (!e.group.empty() && e.group == blockGroup && e.text.size() > e.group.size() + 1) {
            // "Saw 1" under the heading "Saw" shows "1"; an entry that only
            // joined another group keeps its full text.
            const char c = e.text[e.group.size() + 1];
            // Only a capital or a digit after the group word shortens the caption: "Saw 1" becomes
            // "1", while "Saw up" stays whole. The size test above keeps this index inside the
            // text.
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                caption = YLabelRef(YString::FromUtf8(e.text.substr(e.group.size() + 1).c_str()), 24);
        }
        YButton* button =
            YButton::ConstructWithHandler(&popup, YString::FromInteger(int64_t(i)), caption, nullptr);
        button->controlType = 1;
        button->minimalClientSize.y = 20;
        // The result carries the step, while the button's id is its position in the filtered list.
        button->resultValue = kFirstStepResult + e.step;
        button->ComputeMinimalSize();
        block->Add(*button);
    }
    const int32_t result = popup.PlaceAtCursor();
    if (result >= kFirstStepResult) {
        AfterEdit(value->SelectStep(result - kFirstStepResult));
        UpdateLayout();
    }
    // True even when the popup was dismissed without a choice, so that the caller does not open
    // the list menu as well.
    return true;
}

void YValueControl::OnStepMenuSelect(YControlRecord* record) {
    // Only the close of the menu now held counts, not one from a menu since replaced. A negative
    // result means no row was chosen; otherwise it is the step, because the rows were added with
    // their step as id.
    if (!value || !stepMenu || !record || record->control != stepMenu.get() || stepMenu->resultId < 0) return;
    AfterEdit(value->SelectStep(int32_t(stepMenu->resultId)));
    UpdateLayout();
}

// Handing back the previous opener lets a caller put it back later.
YValueEntryOpener* YValueControl::InstallValueEntryOpener(YValueEntryOpener* opener) noexcept {
    YValueEntryOpener* previous = YValueControlPopups::InstalledOpener();
    YValueControlPopups::InstalledOpener() = opener;
    return previous;
}

void YValueControl::EnterValueDialog(bool ofMaximum) {
    YValueBase* target = ofMaximum ? maximum : value;
    YValueEntryOpener* opener = YValueControlPopups::InstalledOpener();
    // Without a maximum object, a request for the maximum does nothing.
    if (!target || !opener) return;
    const YString caption = GetCaptionText();
    YString title = YString::Static(ofMaximum ? "Enter new maximum value" : "Enter new value");
    // With the caption "Cutoff" the title reads "Enter new value : Cutoff".
    if (!caption.IsEmpty()) title.Append(YString::Static(" : ")).Append(caption);
    opener->Open(*this, title, target->GetDisplayText(), ofMaximum);
}

void YValueControl::OnValueEntered(const YString& text, bool ofMaximum) {
    // The target is looked up again instead of being kept from the opening, so an object replaced
    // while the dialog was up is not touched.
    YValueBase* target = ofMaximum ? maximum : value;
    if (!target) return;
    target->ParseDisplayText(text);
    // Clamping comes before the label and the change event, so both see a value within its range.
    // The event runs even if the text left the value as it was.
    target->Clamp();
    UpdateValueText();
    ExecuteOnChange(*this);
    Refresh();
}
