#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"

class YControl;
class YFileTypeFilterList;

// The dialogs that the control tree opens: the information box that shows a
// control's help page, the question box of a close that asks first, the
// error box, and a control's right-click menu with its "Help" entry. The
// dialogs and menus install their implementation (InstallMessageBoxServices,
// and the editor's InstallEditorServices); tests install their own. Before
// that nothing is shown, a question answers yes, the menu is dismissed and
// no file is chosen.
// Threads: the GUI thread; the boxes are modal.
class YDialogServices {
public:
    virtual ~YDialogServices() = default;

    // Shows a help page (markup) titled title over parent's window.
    virtual void ShowInformationBox(YControl&, const YString&, const YString&) {}
    // Asks a question (markup, as the help page; a name put into it is
    // escaped, YMarkupFormatter). True for yes; defaultChoice 0 makes yes
    // the default button, 1 no.
    virtual bool ShowQuestionBox(YControl&, const YString&, int32_t) { return true; }
    // Shows an error's message as it is written (plain text: the messages
    // of exceptions, which name files).
    virtual void ShowErrorBox(YControl&, const YString&) {}
    // The one-entry menu ("Help", value 2) at the pointer; the chosen
    // value, negative when it was dismissed.
    virtual int32_t ShowHelpMenu(YControl&) { return -1; }
    // The file window for purpose id, to save or to open; the chosen full
    // path, empty when cancelled. fillCustom may add controls to the
    // window's empty panel before it shows.
    virtual YString ChooseFile(YControl&, const YString&, bool, const YString&, const YFileTypeFilterList*,
                               const std::function<void(YControl&)>&) {
        return YString();
    }

    static YDialogServices& Get() noexcept;
    // Installs services (null: the silent default); returns the previous ones.
    static YDialogServices* Install(YDialogServices* services) noexcept;
};
