// The value control's pop-ups: the parameter menu, the step chooser and
// the typed value entry.
#include <cmath>

#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YPopupWindow.h"
#include "gui/core/YStandardIcons.h"
#include "gui/layouts/YObjectLayout.h"
#include "parameters/YValue.h"

namespace YValueControlPopups {

constexpr int64_t kDefaultValueId = 1, kHelpId = 2;
// A list menu gets another column for every 32 steps.
constexpr int32_t kRowsPerColumn = 32;
// A grid button's modal result is this plus its step.
constexpr int32_t kFirstStepResult = 100;
constexpr int32_t kTopSide = 2;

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
    if (!help.IsEmpty())
        menu.AddItem(new YListItem(YString::Static("Help"),
                                   YString::Static("Displays information about the parameter."),
                                   FindStandardIcon(YString::Static("help")), kHelpId));
    menu.ShowModal();
    switch (menu.resultId) {
    case kDefaultValueId: {
        bool changed = false;
        if (value) changed = value->ResetToDefault() || changed;
        if (maximum) changed = maximum->ResetToDefault() || changed;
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

void YValueControl::ShowStepChooser() {
    if (!value || !(valueFlags & kListEntryChooses)) return;
    const int32_t count = value->GetStepCount();
    const int32_t current = count >= 2 ? int32_t(std::rint((count - 1) * value->GetNormalized())) : 0;
    YString menuId = GetId();
    menuId.Append(YString::Static("Menu"));
    if (const int32_t columns = value->GetChooserColumns(); columns > 0) {
        ShowStepGrid(menuId, count, columns);
        return;
    }
    auto menu = std::make_unique<YMenu>(this, menuId);
    for (int32_t step = 0; step < count; ++step) {
        const YString text = value->GetStepLabel(step).GetText();
        // Steps without a name are left out; the rest keep their indexes.
        if (text.IsEmpty()) continue;
        menu->AddItem(YListItem::FromTextAndIcon(text, -1, step, step == current));
    }
    if (menu->Count() > YValueControlPopups::kRowsPerColumn)
        menu->columnCount = menu->Count() / YValueControlPopups::kRowsPerColumn;
    menu->controlEvents[kCloseEvent].ConnectMethod(this, &YValueControl::OnStepMenuSelect);
    stepMenu = std::move(menu);
    stepMenu->ShowModeless();
}

void YValueControl::ShowStepGrid(const YString& popupId, int32_t count, int32_t columns) {
    YPopupWindow popup(this, popupId);
    YSideLayout* row = nullptr;
    int32_t inRow = 0;
    for (int32_t step = 0; step < count; ++step) {
        const YLabelRef label = value->GetStepLabel(step);
        if (label.GetText().IsEmpty()) continue;
        if (!row || inRow == columns) {
            row = new YSideLayout(&popup, YValueControlPopups::kTopSide);
            inRow = 0;
        }
        YButton* button = YButton::ConstructWithHandler(&popup, YString::FromInteger(step), label, nullptr);
        button->controlType = 1;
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

void YValueControl::OnStepMenuSelect(YControlRecord* record) {
    if (!value || !stepMenu || !record || record->control != stepMenu.get() || stepMenu->resultId < 0) return;
    AfterEdit(value->SelectStep(int32_t(stepMenu->resultId)));
    UpdateLayout();
}

YValueEntryOpener* YValueControl::InstallValueEntryOpener(YValueEntryOpener* opener) noexcept {
    YValueEntryOpener* previous = YValueControlPopups::InstalledOpener();
    YValueControlPopups::InstalledOpener() = opener;
    return previous;
}

void YValueControl::EnterValueDialog(bool ofMaximum) {
    YValueBase* target = ofMaximum ? maximum : value;
    YValueEntryOpener* opener = YValueControlPopups::InstalledOpener();
    if (!target || !opener) return;
    const YString caption = GetCaptionText();
    YString title = YString::Static(ofMaximum ? "Enter new maximum value" : "Enter new value");
    if (!caption.IsEmpty()) title.Append(YString::Static(" : ")).Append(caption);
    opener->Open(*this, title, target->GetDisplayText(), ofMaximum);
}

void YValueControl::OnValueEntered(const YString& text, bool ofMaximum) {
    YValueBase* target = ofMaximum ? maximum : value;
    if (!target) return;
    target->ParseDisplayText(text);
    target->Clamp();
    UpdateValueText();
    ExecuteOnChange(*this);
    Refresh();
}
