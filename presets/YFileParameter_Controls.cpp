/*
 * Makes the control that fits the parameter's mode and carries edits back into the value.
 * CreateControl connects the control's change event to the handler of its mode and binds the
 * control; that handler reads the control, sets the value and calls SetState. In the other
 * direction, a posted change reaches OnValueChanged, which lets the bound control show the value.
 * The control and the parameter point at each other, so whichever link ends must be cleared on
 * both sides.
 */
#include "core/YException.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "presets/YFileParameter.h"
#include "presets/YFileParameterControls.h"
#include "runtime/YFile.h"

namespace YFileParameterControlDetail {

// Small caption type of a client-area edit.
constexpr int32_t kSmallCaption = 1;

} // namespace YFileParameterControlDetail

YFileParameter::~YFileParameter() {
    // The control may outlive the parameter, so its pointer back is cleared here.
    if (boundControl) boundControl->parameter = nullptr;
}

YControl* YFileParameter::GetBoundControl() const noexcept {
    return boundControl ? &boundControl->GetControl() : nullptr;
}

// Both pointers are cleared before the base class does its own detaching, so neither side can
// reach the other from then on.
void YFileParameter::DetachControl() {
    if (boundControl) boundControl->parameter = nullptr;
    boundControl = nullptr;
    YParameter::DetachControl();
}

YControl* YFileParameter::CreateControl(YControl& parent, int32_t& layoutFlags) {
    namespace d = YFileParameterControlDetail;
    const YString id(GetStoreKey(false, false));
    YFileParameterControl* made = nullptr;
    YControl* control = nullptr;
    // The starting value for the path panel and the text edit; the selector and a client-area edit
    // set their own below.
    layoutFlags = (options2 & kOwnRow) ? 2 : 0;
    switch (GetMode()) {
    case kFileSelector: {
        auto* selector = new YFileParameterSelector(&parent, id, *this);
        selector->controlEvents[YControl::kChangeEvent].ConnectHandler(this, &YFileParameter::OnFileSelected);
        made = selector;
        control = selector;
        layoutFlags = 3;
        break;
    }
    case kPathEdit: {
        auto* panel = new YFileParameterPathPanel(&parent, id, *this);
        panel->controlEvents[YControl::kChangeEvent].ConnectHandler(this, &YFileParameter::OnPathPanelEdited);
        made = panel;
        control = panel;
        break;
    }
    default: {
        auto* edit = new YFileParameterEdit(&parent, id, *this);
        edit->controlEvents[YControl::kChangeEvent].ConnectHandler(this, &YFileParameter::OnEditChanged);
        made = edit;
        control = edit;
        if (FillsClientArea()) {
            const YString shortText(GetShortName());
            // The short name serves as the caption, and the full name stands in when there is
            // none.
            edit->SetCaption(shortText.IsEmpty() ? YString(GetName()) : shortText, d::kSmallCaption);
            parent.SetClientLayoutControl(edit);
            layoutFlags = 0;
        }
        break;
    }
    }
    control->Clear(YControlFlag::StyleBit01);
    if (minimalControlWidth > 0) control->minimalClientSize.x = minimalControlWidth;
    control->SetHelp(YString(helpText));
    // A control bound earlier loses its parameter before the new one takes its place, so only one
    // control at a time follows the value.
    if (boundControl) boundControl->parameter = nullptr;
    boundControl = made;
    changePosted.ConnectMethod(this, &YFileParameter::OnValueChanged);
    // The parent already received this edit as its client layout control, so the caller gets null
    // and has nothing to place.
    if (GetMode() == kTextEdit && FillsClientArea()) return nullptr;
    return control;
}

void YFileParameter::RefreshAfterEdit() {
    SetState(true, false, false);
}

void YFileParameter::OnFileSelected(YControlRecord*) {
    // The cast covers both a detached control and one of another mode; in either case the value is
    // left alone. The two edit handlers do the same.
    auto* selector = boundControl ? dynamic_cast<YFileParameterSelector*>(boundControl) : nullptr;
    if (!selector) return;
    YDirectoryTree& tree = selector->GetTree();
    const YString folder = tree.GetRelativePath(tree.GetCurrentNode());
    YFileList& list = selector->GetList();
    const int32_t current = list.GetCurrentIndex();
    // Without a valid list position the folder alone becomes the value. A directory entry ends the
    // same way, as it adds an empty name; folder "a" with the file "b.wav" gives "a/b.wav".
    if (current >= 0 && current < list.Count()) {
        const YFileListItem* entry = list.GetEntry(current);
        value = YFile::CombinePath(folder, entry->IsDirectory() ? YString() : entry->GetName());
    } else {
        value = folder;
    }
    SetState(true, false, true);
}

void YFileParameter::OnPathPanelEdited(YControlRecord*) {
    auto* panel = boundControl ? dynamic_cast<YFileParameterPathPanel*>(boundControl) : nullptr;
    if (!panel) return;
    // The text is tested for emptiness before its first character is read. "/x/a.wav" is kept as
    // typed, while "a.wav" is joined to the panel's base folder.
    const YString text = panel->GetEdit().GetText();
    // A typed absolute path stays absolute instead of landing below the base.
    value = !text.IsEmpty() && text[0] == u'/' ? text : YFile::CombinePath(panel->GetBaseFolder(), text);
    RefreshAfterEdit();
}

void YFileParameter::OnEditChanged(YControlRecord*) {
    auto* edit = boundControl ? dynamic_cast<YFileParameterEdit*>(boundControl) : nullptr;
    if (!edit) return;
    value = edit->GetText();
    RefreshAfterEdit();
}

void YFileParameter::OnValueChanged(YParameterEventRecord*) {
    if (boundControl) boundControl->ShowValue();
}
