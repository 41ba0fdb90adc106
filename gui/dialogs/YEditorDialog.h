#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"
#include "gui/core/YControl.h"
#include "runtime/YEvent.h"

class YButton;
class YTextInputFilter;
class YEdit;
class YPanel;

// The argument of YEditorDialog::Accepted: the edited text, valid while the
// handlers run.
struct YEditorDialogRecord {
    YPendingEventQueue* postedTo = nullptr;
    class YEditorDialog* dialog = nullptr;
    const YString* text = nullptr;
};

// The small text-entry window: an optional caption, one editor (or a
// one-line name above a multi-line info editor), an on-screen keyboard bound
// to the main editor, an empty panel callers may fill, and Ok with an
// optional Cancel. Ok ends the window with 1, Cancel, Escape and a close
// request with 2.
// Threads: the GUI thread.
class YEditorDialog : public YControl {
public:
    // 0 one line; 1 multi-line; 2 one line above a multi-line info editor.
    enum Kind : int32_t { kOneLine = 0, kMultiLine = 1, kWithInfo = 2 };

    YEditorDialog(YControl* parent, const YString& id, const YString& caption, const YString& text,
                  bool withCancel, const YTextInputFilter& inputFilter, bool hideText, int32_t kind,
                  bool readOnly);
    ~YEditorDialog() override;

    // The base closing, then Accepted at once when the window closed with 1.
    void OnWindowClosed() override;

    YButton* GetOkButton() const noexcept { return okButton; }
    YButton* GetCancelButton() const noexcept { return cancelButton; }
    YPanel* GetPanel() const noexcept { return panel; }
    YEdit* GetEditor() const noexcept { return editor; }
    YEdit* GetInfoEditor() const noexcept { return infoEditor; }
    YControl* GetKeyboard() const noexcept { return keyboard; }

    YEvent<YEditorDialogRecord> Accepted;
    // Runs the handler that CreateEditDialog attached.
    void RunAcceptedHandler(YEditorDialogRecord* record);

private:
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    YPanel* panel = nullptr;
    YEdit* editor = nullptr;
    YEdit* infoEditor = nullptr;
    YControl* keyboard = nullptr;
};

// The modal wrappers. On Ok the texts are copied out and the result is true;
// otherwise they stay as they were. Validation (empty names, existing files)
// is the caller's: it shows a box when it refuses the text.
bool RunEditDialog(YControl& parent, const YString& caption, YString& text, bool withCancel,
                   const YTextInputFilter& inputFilter, bool hideText);
bool RunEditDialogMultiLine(YControl& parent, const YString& caption, YString& text, bool withCancel,
                            const YTextInputFilter& inputFilter, bool hideText);
bool RunEditDialogWithInfo(YControl& parent, const YString& caption, YString& name,
                           const YString& infoCaption, YString& info, bool withCancel,
                           const YTextInputFilter& inputFilter, bool hideText);
// Shows a long text (a log, a report) read-only with a single Ok.
void ShowTextDialog(YControl& parent, const YString& caption, const YString& text);
// A one-line dialog shown without a modal loop; handler gets the text when
// Ok closes it. The caller owns the dialog and deletes it.
YEditorDialog* CreateEditDialog(YControl& parent, const YString& caption, const YString& text,
                                std::function<void(YEditorDialog&, const YString&)> handler, bool withCancel,
                                const YTextInputFilter& inputFilter, bool hideText);
