#pragma once
#include "gui/controls/YValueControl.h"
#include "gui/core/YDialogServices.h"
#include "runtime/YEvent.h"

class YEditorDialog;

// The editor's answers to the control tree's requests: message boxes,
// the help menu at the pointer, and typed values in the edit dialog.
// Threads: the GUI thread.

// A value control's typed entry: one modeless edit dialog over the control
// ("ValueByText", or "EditDialog" for an interval's maximum) with the
// value's character filter; Ok hands the text to the control. A second
// entry closes the first; the dialog goes when its control goes.
class YEditorValueEntry : public YValueEntryOpener, public YEventReceiver {
public:
    ~YEditorValueEntry() override;
    void Open(YValueControl& control, const YString& title, const YString& text, bool ofMaximum) override;
    YEditorDialog* GetDialog() const noexcept { return dialog; }
    void Close();

private:
    void OnDialogDestroyed(YControlRecord*);
    YEditorDialog* dialog = nullptr;
    YControl* owner = nullptr;
};

// The message boxes and the file window of the dialogs, and the help menu as
// a real menu.
class YEditorDialogServices : public YDialogServices {
public:
    void ShowInformationBox(YControl& parent, const YString& markup, const YString& title) override;
    bool ShowQuestionBox(YControl& parent, const YString& text, int32_t defaultChoice) override;
    void ShowErrorBox(YControl& parent, const YString& text) override;
    int32_t ShowHelpMenu(YControl& control) override;
    YString ChooseFile(YControl& parent, const YString& id, bool save, const YString& title,
                       const YFileTypeFilterList* filters,
                       const std::function<void(YControl&)>& fillCustom) override;
    YDialogServices* boxes = nullptr;
};

// Installs both, the envelope editors' presets bars and the plug-in core's
// dialogs (YPluginDialogServices), at the editor's start, each only where nothing else
// is installed (a host or test that brings its own keeps them). Idempotent.
void InstallEditorServices();
