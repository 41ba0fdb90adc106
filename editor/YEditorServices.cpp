#include "editor/YEditorServices.h"

#include "core/YTextInputFilter.h"
#include "editor/YPluginDialogServices.h"
#include "editor/YValueEntryPanels.h"
#include "editor/presets/YDialogPresetBars.h"
#include "editor/presets/YEnvelopePresetBars.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YMenu.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "parameters/YValue.h"

namespace YEditorServicesDetail {

// The typed characters a value's own parser reads.
const YTextInputFilter& FilterOf(const YValueBase* value) {
    return value ? value->GetInputFilter() : YTextInputFilter::AnyText();
}

} // namespace YEditorServicesDetail

// An open dialog belongs to its control, which deletes it.
YEditorValueEntry::~YEditorValueEntry() = default;

void YEditorValueEntry::Close() {
    if (owner) owner->controlEvents[YControl::kDestroyedEvent].Disconnect(this);
    owner = nullptr;
    YEditorDialog* open = dialog;
    dialog = nullptr;
    if (open) {
        open->controlEvents[YControl::kDestroyedEvent].Disconnect(this);
        delete open;
    }
}

void YEditorValueEntry::OnDialogDestroyed(YControlRecord* record) {
    if (!record) return;
    if (record->control == dialog) {
        dialog = nullptr;
        if (owner) owner->controlEvents[YControl::kDestroyedEvent].Disconnect(this);
        owner = nullptr;
    } else if (record->control == owner) {
        // The dialog would hand its text to a control that is gone.
        Close();
    }
}

void YEditorValueEntry::Open(YValueControl& control, const YString& title, const YString& text,
                             bool ofMaximum) {
    Close();
    YValueBase* value = ofMaximum ? control.GetMaximum() : control.GetValue();
    YValueControl* target = &control;
    dialog = CreateEditDialog(
        control, title, text,
        [target, ofMaximum](YEditorDialog&, const YString& typed) {
            target->OnValueEntered(typed, ofMaximum);
        },
        true, YEditorServicesDetail::FilterOf(value), false);
    dialog->SetId(YString::Static(ofMaximum ? "EditDialog" : "ValueByText"));
    // A value that helps typing (a time, a frequency) adds its panel. The
    // dialog is laid out once with it: controls added to a window that is
    // laid out already relayout it at every step.
    if (value && dialog->GetPanel()) {
        dialog->Clear(YControlFlag::LaidOut);
        value->CreateEditPanel(dialog->GetPanel());
        dialog->Clear(YControlFlag::MinimalSizeValid);
        dialog->Relayout();
    }
    dialog->controlEvents[YControl::kDestroyedEvent].ConnectMethod(this,
                                                                   &YEditorValueEntry::OnDialogDestroyed);
    // The dialog is a window of its own: it goes when its control goes.
    owner = &control;
    control.controlEvents[YControl::kDestroyedEvent].ConnectMethod(this,
                                                                   &YEditorValueEntry::OnDialogDestroyed);
}

void YEditorDialogServices::ShowInformationBox(YControl& parent, const YString& markup,
                                               const YString& title) {
    if (boxes) boxes->ShowInformationBox(parent, markup, title);
}

bool YEditorDialogServices::ShowQuestionBox(YControl& parent, const YString& text, int32_t defaultChoice) {
    return boxes ? boxes->ShowQuestionBox(parent, text, defaultChoice) : true;
}

void YEditorDialogServices::ShowErrorBox(YControl& parent, const YString& text) {
    if (boxes) boxes->ShowErrorBox(parent, text);
}

YString YEditorDialogServices::ChooseFile(YControl& parent, const YString& id, bool save,
                                          const YString& title, const YFileTypeFilterList* filters,
                                          const std::function<void(YControl&)>& fillCustom) {
    return boxes ? boxes->ChooseFile(parent, id, save, title, filters, fillCustom) : YString();
}

int32_t YEditorDialogServices::ShowHelpMenu(YControl& control) {
    return ShowHelpMenuAtPointer(control);
}

void InstallEditorServices() {
    static YEditorDialogServices services;
    static YEditorValueEntry entry;
    // Install returns what was there: put it back unless it was nothing.
    if (YDialogServices* current = YDialogServices::Install(nullptr)) {
        YDialogServices::Install(current);
    } else {
        InstallMessageBoxServices();
        services.boxes = &YDialogServices::Get();
        YDialogServices::Install(&services);
    }
    if (YValueEntryOpener* opener = YValueControl::InstallValueEntryOpener(nullptr))
        YValueControl::InstallValueEntryOpener(opener);
    else
        YValueControl::InstallValueEntryOpener(&entry);
    static YEditorEntryPanels panels;
    if (YEntryPanelMaker* maker = YEntryPanelMaker::Install(nullptr))
        YEntryPanelMaker::Install(maker);
    else
        YEntryPanelMaker::Install(&panels);
    YEnvelopePresetBars::InstallShared();
    YDialogPresetBars::InstallShared();
    if (YControl::NotePopupFactory factory = YControl::InstallNoteToFrequencyPopup(nullptr))
        YControl::InstallNoteToFrequencyPopup(factory);
    else
        YControl::InstallNoteToFrequencyPopup(&YNoteToFrequencyPopup::Create);
    InstallPluginDialogs();
}
