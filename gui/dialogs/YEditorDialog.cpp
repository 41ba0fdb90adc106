/*
 * Builds a small text-entry window and runs it either modally or modelessly. One constructor lays
 * out the forms, chosen by kind and readOnly. The modal functions keep the dialog on their own
 * stack frame, run it through RunModal and copy the text out only when it ends with 1.
 * CreateEditDialog makes a heap dialog instead and attaches a handler to it; closing with 1 then
 * raises Accepted, which leads to that handler. The result value 1 of the Ok button is what both
 * ways depend on.
 */
#include "gui/dialogs/YEditorDialog.h"

#include <limits>

#include "core/YTextInputFilter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/layouts/YObjectLayout.h"

namespace YEditorDialogDetail {

// The dialog becomes a child of the module's context control, not of the control that asked for
// it; that control serves only when it has no module.
YControl* DialogContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

// Changes in an editor are passed on as the dialog's own change event, so a listener can connect
// to the dialog without knowing which editors it has.
void ForwardChanges(YEdit& edit, YControl& dialog) {
    edit.controlEvents[YControl::kChangeEvent].ConnectEvent(&dialog.controlEvents[YControl::kChangeEvent]);
}

// The handler of a modeless dialog.
class AcceptedHandler : public YControlService {
public:
    explicit AcceptedHandler(std::function<void(YEditorDialog&, const YString&)> handler)
        : handler(std::move(handler)) {}
    std::function<void(YEditorDialog&, const YString&)> handler;
};
// RunAcceptedHandler casts whatever it finds under this tag to AcceptedHandler without a check, so
// nothing else may be stored under it.
constexpr uint32_t kHandlerTag = MakeServiceTag("EdAc");

// One modal run: the dialog on this frame, the modal state bracketing the
// loop on every way out; the result.
template <typename CopyOut> bool RunModal(YEditorDialog& dialog, CopyOut copyOut) {
    YModalState state;
    // Must come before the loop starts. The guard below refers to this state, so the state is
    // declared first and destroyed last.
    SaveModalState(state, &dialog);
    struct Restore {
        const YModalState& state;
        ~Restore() { RestoreModalState(state); }
    } restore{state};
    // Any result but 1 leaves the caller's strings untouched, since copyOut is the only place that
    // writes them. The guard restores the modal state after copyOut has run, and also when
    // something throws.
    if (dialog.ShowModal() != 1) return false;
    copyOut();
    return true;
}

} // namespace YEditorDialogDetail

using namespace YEditorDialogDetail;

// The parent must not be null: it is dereferenced already for the base class. It supplies the
// context, the owner window and the position, and is not necessarily the dialog's actual parent.
YEditorDialog::YEditorDialog(YControl* parent, const YString& id, const YString& caption, const YString& text,
                             bool withCancel, const YTextInputFilter& inputFilter, bool hideText,
                             int32_t kind, bool readOnly)
    : YControl(DialogContextOf(*parent), id) {
    YControl* owner = parent->GetRoot();
    // A root that is marked as a context record is not used as the owner; the window is then
    // opened without one.
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    OpenWindow(owner, caption, true, {}, {}, false);
    // The read-only form is at least a quarter of the work area wide, 480 for a width of 1920. The
    // editable forms drop the flag for saving the window size instead.
    if (readOnly)
        minimalClientSize.x = GetWorkAreaSize().x / 4;
    else
        Clear(YControlFlag::SaveWindowSize);
    Clear(YControlFlag::SaveSubControlState);
    if (caption.IsEmpty()) SetCaptionType(0);

    // Created before the other layouts but filled last, once the buttons exist.
    auto* buttonRow = new YSideLayout(this, 3);
    new YOccupyBorderLayout(this, 0, 0, 0, 8);

    panel = new YPanel(this, YString(), false);
    panel->layoutRatio.y = 0;
    const YString editorId = YString::Static("Editor");
    // The one-line form docks the editor and the panel at sides and gives the keyboard the client
    // area. The other forms stack their controls in the order they are added: editor, info editor,
    // keyboard, panel.
    if (kind == kOneLine) {
        editor = new YEdit(this, editorId, text);
        editor->layoutBorder = {5, 5};
        editor->SetFilter(inputFilter);
        ForwardChanges(*editor, *this);
        keyboard = editor->CreateKeyboard(this);
        SetClientLayoutControl(keyboard);
        (new YSideLayout(this, 3))->Add(*panel);
        (new YSideLayout(this, 2))->Add(*editor);
    } else {
        auto* stack = new YObjectLayout(this, 1);
        editor = new YEdit(this, editorId, text);
        editor->layoutBorder = {5, 5};
        if (kind == kMultiLine) {
            editor->SetMultiLine(true);
            // The panel and the keyboard have a height ratio of 0, so spare height goes to this
            // editor.
            editor->layoutRatio.y = 100;
            editor->minimalClientSize = {200, 200};
        } else {
            editor->minimalClientSize = {20, 20};
            editor->layoutRatio.y = 0;
        }
        stack->Add(*editor);
        if (kind == kWithInfo) {
            // It starts with the same text as the main editor; RunEditDialogWithInfo replaces that
            // with the info text before the dialog is shown.
            infoEditor = new YEdit(this, editorId, text);
            infoEditor->SetMultiLine(true);
            infoEditor->layoutBorder = {5, 5};
            infoEditor->minimalClientSize = {200, 200};
            infoEditor->SetFilter(inputFilter);
            ForwardChanges(*infoEditor, *this);
            stack->Add(*infoEditor);
        }
        ForwardChanges(*editor, *this);
        // In the stacked forms a read-only dialog gets no keyboard, so GetKeyboard returns null
        // there.
        if (!readOnly) {
            editor->SetFilter(inputFilter);
            keyboard = editor->CreateKeyboard(this);
            keyboard->layoutRatio.y = 0;
            stack->Add(*keyboard);
        }
        stack->Add(*panel);
    }

    // An editable text starts fully selected, so typing replaces the proposal. The largest int32_t
    // stands for the end of the text, whatever its length.
    if (readOnly)
        editor->SetReadOnly(true);
    else
        editor->SetSelection(0, std::numeric_limits<int32_t>::max());
    // Only the main editor is masked; an info editor still shows its text.
    if (hideText) editor->maskCharacter = u'#';

    okButton = new YButton(this, YString::Static("Ok"),
                           YLabelRef::FromAnsi("Ok", YControlConstants::kSingleLineText));
    // OnWindowClosed and RunModal both compare with this 1, so the three places must change
    // together.
    okButton->resultValue = 1;
    okButton->minimalClientSize.y = 24;
    okButton->MakeDefault();
    buttonRow->Add(*okButton);
    if (withCancel) {
        cancelButton = new YButton(this, YString::Static("Cancel"),
                                   YLabelRef::FromAnsi("Cancel", YControlConstants::kSingleLineText));
        // Anything other than 1 counts as not accepted. Without withCancel there is no such button
        // and GetCancelButton returns null.
        cancelButton->resultValue = 2;
        cancelButton->minimalClientSize.y = 24;
        buttonRow->Add(*cancelButton);
    }
    editor->SetFocus();
    // A parent that is itself a root is no useful anchor, so the window is placed near the parent
    // only when it is a control inside one.
    if (!parent->IsRoot()) PlaceNearControl(*parent, false);
}

// Accepted, a member, goes before the children it reports about.
YEditorDialog::~YEditorDialog() = default;

// The event runs immediately because the record points to a local string that is gone when this
// method returns. A handler that needs the text later must copy it.
void YEditorDialog::OnWindowClosed() {
    YControl::OnWindowClosed();
    if (modalResult != 1) return;
    const YString edited = editor->GetText();
    YEditorDialogRecord record{nullptr, this, &edited};
    Accepted.ExecuteImmediately(record);
}

// Does nothing when no service is attached or its function is empty, so it can be called on a
// dialog made without a handler.
void YEditorDialog::RunAcceptedHandler(YEditorDialogRecord* record) {
    if (auto* attached = static_cast<AcceptedHandler*>(FindService(kHandlerTag)))
        if (attached->handler) attached->handler(*this, *record->text);
}

bool RunEditDialog(YControl& parent, const YString& caption, YString& text, bool withCancel,
                   const YTextInputFilter& inputFilter, bool hideText) {
    YEditorDialog dialog(&parent, YString::Static("EditDialog"), caption, text, withCancel, inputFilter,
                         hideText, YEditorDialog::kOneLine, false);
    // The text was passed in as the proposal and is overwritten here, while the dialog and its
    // editor still exist.
    return RunModal(dialog, [&] { text = dialog.GetEditor()->GetText(); });
}

bool RunEditDialogMultiLine(YControl& parent, const YString& caption, YString& text, bool withCancel,
                            const YTextInputFilter& inputFilter, bool hideText) {
    YEditorDialog dialog(&parent, YString::Static("EditDialogMultiLine"), caption, text, withCancel,
                         inputFilter, hideText, YEditorDialog::kMultiLine, false);
    return RunModal(dialog, [&] { text = dialog.GetEditor()->GetText(); });
}

bool RunEditDialogWithInfo(YControl& parent, const YString& caption, YString& name,
                           const YString& infoCaption, YString& info, bool withCancel,
                           const YTextInputFilter& inputFilter, bool hideText) {
    YEditorDialog dialog(&parent, YString::Static("EditDialogWithInfo"), caption, name, withCancel,
                         inputFilter, hideText, YEditorDialog::kWithInfo, false);
    // Dereferencing is valid because kWithInfo is the kind for which the constructor creates this
    // editor; for the others the pointer is null.
    YEdit& infoEditor = *dialog.GetInfoEditor();
    infoEditor.caption = infoCaption;
    infoEditor.captionType = 1;
    infoEditor.SetText(info);
    // Both strings are written together on Ok, so the caller does not get a new name with an old
    // info text.
    return RunModal(dialog, [&] {
        name = dialog.GetEditor()->GetText();
        info = infoEditor.GetText();
    });
}

// There is nothing to copy back, so copyOut is empty and the result is ignored.
void ShowTextDialog(YControl& parent, const YString& caption, const YString& text) {
    YEditorDialog dialog(&parent, YString::Static("EditDialogMultiLine"), caption, text, false,
                         YTextInputFilter::AnyText(), false, YEditorDialog::kMultiLine, true);
    RunModal(dialog, [] {});
}

YEditorDialog* CreateEditDialog(YControl& parent, const YString& caption, const YString& text,
                                std::function<void(YEditorDialog&, const YString&)> handler, bool withCancel,
                                const YTextInputFilter& inputFilter, bool hideText) {
    auto* dialog = new YEditorDialog(&parent, YString::Static("EditDialog"), caption, text, withCancel,
                                     inputFilter, hideText, YEditorDialog::kOneLine, false);
    if (handler) {
        // The service and the connection are made before the window is shown, so a close cannot
        // come ahead of them. Without a handler neither is made, and the caller can connect to
        // Accepted itself.
        dialog->InsertService(kHandlerTag, 2, new AcceptedHandler(std::move(handler)));
        dialog->Accepted.ConnectHandler(dialog, &YEditorDialog::RunAcceptedHandler);
    }
    dialog->ShowModeless();
    return dialog;
}
