/*
 * Builds the control through which a file parameter is edited, a selector, a path field or a plain
 * text field by its mode, and binds it as the parameter's view. From then on the value travels two
 * ways: arranging a control reads it from the parameter, and the change event writes the user's
 * choice back. The controls keep only a pointer to the parameter, which turns null when the
 * parameter goes, so handlers test it first. The selector also takes values from dropped files and
 * the favourites menu, which end in the same change event.
 */
#include "editor/presets/YFileParameterControls.h"

#include <functional>
#include <memory>

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "core/YTextCompare.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/layouts/YObjectLayout.h"
#include "presets/YFavouriteDirectories.h"
#include "presets/YFileParameter.h"
#include "runtime/YFile.h"

namespace YFileParameterControlsDetail {

constexpr int32_t kBottomSide = 3;
constexpr uint8_t kSingleLineText = 24;
// Small caption type of a client-area edit.
constexpr int32_t kSmallCaption = 1;

// Whether path lies in folder or is folder itself, or is a folder above it:
// the shorter of the two is a leading part of the other.
bool SharesLead(const YString& folder, const YString& path) {
    const int32_t n = std::min(folder.Length(), path.Length());
    return folder.CompareNoCase(0, path, 0, n) == 0;
}

} // namespace YFileParameterControlsDetail

// Both made and control point to the one new object, through two base classes that do not convert
// to each other, so each case sets both. A mode without its own case gets the text field. The
// option bits set layoutFlags first; the selector and the client-area edit then overwrite it.
YControl* CreateFileParameterControl(YFileParameter& parameter, YControl& parent, int32_t& layoutFlags) {
    namespace d = YFileParameterControlsDetail;
    const YString id(parameter.GetStoreKey(false, false));
    YFileParameterControl* made = nullptr;
    YControl* control = nullptr;
    layoutFlags = (parameter.GetOptions2() & YFileParameter::kOwnRow) ? 2 : 0;
    switch (parameter.GetMode()) {
    case YFileParameter::kFileSelector: {
        auto* selector = new YFileParameterSelector(&parent, id, parameter);
        selector->controlEvents[YControl::kChangeEvent].ConnectHandler(
            selector, &YFileParameterSelector::OnFileSelected);
        made = selector;
        control = selector;
        layoutFlags = 3;
        break;
    }
    case YFileParameter::kPathEdit: {
        auto* panel = new YFileParameterPathPanel(&parent, id, parameter);
        panel->controlEvents[YControl::kChangeEvent].ConnectHandler(panel,
                                                                    &YFileParameterPathPanel::OnPathEdited);
        made = panel;
        control = panel;
        break;
    }
    default: {
        auto* edit = new YFileParameterEdit(&parent, id, parameter);
        edit->controlEvents[YControl::kChangeEvent].ConnectHandler(edit, &YFileParameterEdit::OnTextChanged);
        made = edit;
        control = edit;
        if (parameter.FillsClientArea()) {
            const YString shortText(parameter.GetShortName());
            edit->SetCaption(shortText.IsEmpty() ? YString(parameter.GetName()) : shortText,
                             d::kSmallCaption);
            parent.SetClientLayoutControl(edit);
            layoutFlags = 0;
        }
        break;
    }
    }
    control->Clear(YControlFlag::StyleBit01);
    // Zero or less keeps the width the constructor chose: a selector stays at 400, while a
    // parameter width of 250 replaces it.
    if (parameter.GetMinimalControlWidth() > 0)
        control->minimalClientSize.x = parameter.GetMinimalControlWidth();
    control->SetHelp(parameter.GetHelpText());
    // Binding is what lets GetFileParameterControl find the control later and lets the control's
    // destructor recognise itself as the view to detach.
    parameter.BindView(made);
    // This edit already has its place as parent's client-layout control, so the caller gets
    // nothing to lay out; GetFileParameterControl still finds it.
    if (parameter.GetMode() == YFileParameter::kTextEdit && parameter.FillsClientArea()) return nullptr;
    return control;
}

YControl* GetFileParameterControl(const YFileParameter& parameter) noexcept {
    // The bound view may be null or some other kind of view; the cast gives null for both.
    auto* control = dynamic_cast<YFileParameterControl*>(parameter.GetBoundView());
    return control ? &control->GetControl() : nullptr;
}

YFileParameterControl::~YFileParameterControl() {
    // The parameter may have gone first, which left the pointer null, or may have been bound to a
    // newer view, which must stay bound.
    if (parameter && parameter->GetBoundView() == this) parameter->DetachControl();
}

bool YFileParameterSelector::FilterList::Accept(const YString& name) const {
    return filter.Accept(name);
}

YFileParameterSelector::YFileParameterSelector(YControl* parent, const YString& controlId,
                                               YFileParameter& fileParameter)
    : YFileSelector(parent, controlId, fileParameter.GetBaseFolder(), nullptr, kSelectorFlags),
      YFileParameterControl(fileParameter) {
    namespace d = YFileParameterControlsDetail;
    if (const YFileNameFilter* filter = fileParameter.GetFilter()) {
        // FilterList only refers to the parameter's filter, and SetFilter gets a bare pointer, so
        // filterList has to keep the adapter as long as the selector uses it.
        filterList = std::make_unique<FilterList>(*filter);
        SetFilter(filterList.get());
    }
    // Marks the selector and each control above it up to and including the root; the walk stops
    // there instead of asking the root for its parent.
    for (YControl* c = this; c; c = c->IsRoot() ? nullptr : c->GetParent())
        c->Set(YControlFlag::AcceptsFiles);
    minimalClientSize.x = kMinimalWidth;
    SetMinVisibleRows(fileParameter.GetListValue());

    // The check box is linked to this member by address, so it is set before the box is built and
    // must live as long as the box does.
    customPathState = fileParameter.IsCustomPath() ? 1 : 0;
    customPathBox = new YCheckBox(this, YString::Static("CustomPath"),
                                  YLabelRef(YString::Static("Custom path"), d::kSingleLineText),
                                  YValueLink<int8_t>::To(&customPathState));
    customPathBox->layoutRatio.x = 0;
    customPathBox->controlEvents[kChangeEvent].ConnectHandler(this,
                                                              &YFileParameterSelector::OnCustomPathToggled);
    auto* side = new YSideLayout(this, d::kBottomSide);
    side->Add(*customPathBox);

    YLabelRef caption(YString::Static("Favourites"), d::kSingleLineText);
    YLabelContent::WritableOf(caption).SetIcon(kFavouritesIcon);
    YButton* button = YButton::ConstructWithHandler(
        this, YString::Static("Favourites"), caption,
        std::make_shared<std::function<void()>>([this] { ShowFavouritesMenu(); }));
    button->SetHelp(YString::FromUtf8(kFavouritesHelp));
    button->layoutRatio.x = 0;
    favouritesButton = button;
    GetLastLayout()->Add(*button);
    MoveLayoutToFront(GetLayoutCount() - 1);
}

// Defined here because YMenu is only declared in the header, and deleting it through unique_ptr
// needs the complete type.
YFileParameterSelector::~YFileParameterSelector() = default;

// The posted event reaches OnFileSelected, which rebuilds the value from the tree and the list.
// The layout update lets Arrange show the new value there; if they still showed the old choice,
// the handler would write that back.
void YFileParameterSelector::PostValueChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
    UpdateLayout();
}

void YFileParameterSelector::OnFileSelected(YControlRecord*) {
    YFileParameter* p = GetParameter();
    if (!p) return;
    YDirectoryTree& tree = GetTree();
    const YString folder = tree.GetRelativePath(tree.GetCurrentNode());
    YFileList& list = GetList();
    const int32_t current = list.GetCurrentIndex();
    // With no valid list row the folder alone is the value. A directory row adds no name either,
    // so only a file row extends the path.
    if (current >= 0 && current < list.Count()) {
        const YFileListItem* entry = list.GetEntry(current);
        p->SetValue(YFile::CombinePath(folder, entry->IsDirectory() ? YString() : entry->GetName()));
    } else {
        p->SetValue(folder);
    }
    p->SetState(true, false, true);
}

void YFileParameterSelector::OnCustomPathToggled(YControlRecord*) {
    YFileParameter* p = GetParameter();
    if (!p) return;
    const bool custom = customPathState != 0;
    // Converts only on a real change of form, since the value is already in the right one
    // otherwise. With base /lib, ticking the box turns drums/kick.wav into /lib/drums/kick.wav,
    // and unticking it turns that back.
    if (custom == p->IsCustomPath()) return;
    // The chosen file stays chosen: the value changes between the forms
    // relative to the base folder and absolute.
    if (custom)
        p->SetValue(YFile::GetAbsolutePath(YFile::CombinePath(p->GetBaseFolder(), p->GetValue())));
    else
        p->SetValue(YFile::GetRelativePath(p->GetValue(), p->GetBaseFolder()));
    p->SetCustomPath(custom);
    UpdateLayout();
    ExecuteOnChange(*this);
}

// Root, check box and selection are all set from the parameter before the base class arranges, so
// changes made by a drop or the menu show up here. An empty root goes with a custom path, whose
// value is absolute.
void YFileParameterSelector::Arrange() {
    if (YFileParameter* p = GetParameter()) {
        const YString root = p->IsCustomPath() ? YString() : p->GetBaseFolder();
        SetRootPath(root, false);
        customPathState = p->IsCustomPath() ? 1 : 0;
        const YString& value = p->GetValue();
        if (YFile::IsDirectory(YFile::CombinePath(root, value)))
            Navigate(value, YString());
        else
            SelectFile(value);
    }
    YFileSelector::Arrange();
}

// Looks at the first entry only: if it does not exist or the filter refuses it, later entries are
// not tried and the parameter stays as it was.
bool YFileParameterSelector::OnDropFiles(const YStringArray& files) {
    YFileParameter* p = GetParameter();
    if (!p || files.Count() == 0) return false;
    const YString path = YFile::GetAbsolutePath(files[0]);
    if (!YFile::Exists(path)) return false;
    // The filter chooses among files; a folder is never filtered.
    if (p->GetFilter() && !YFile::IsDirectory(path) && !p->GetFilter()->Accept(YFile::GetFileName(path)))
        return false;
    const YString& base = p->GetBaseFolder();
    // With base /lib, a dropped /lib/a.wav is stored as a.wav, while /other/a.wav is stored whole
    // with the custom path flag set.
    if (!YFileParameterControlsDetail::SharesLead(base, path)) {
        p->SetCustomPath(true);
        p->SetValue(path);
    } else {
        p->SetCustomPath(false);
        p->SetValue(YFile::GetRelativePath(path, base));
    }
    PostValueChange();
    return true;
}

void YFileParameterSelector::ShowFavouritesMenu() {
    YFileParameter* p = GetParameter();
    if (!p) return;
    try {
        YFavouriteDirectories favourites(favouritesPath.IsEmpty() ? YFavouriteDirectories::GetDefaultPath()
                                                                  : favouritesPath);
        favourites.Load();
        menu = std::make_unique<YMenu>(this, YString::Static("FavoriteDirectoriesMenu"));
        for (const YFavouriteDirectories::MenuEntry& entry : favourites.GetMenuEntries(p->GetValue())) {
            if (entry.separator)
                menu->AddSeparator();
            else
                menu->AddItem(YListItem::FromTextAndIcon(entry.text, -1, entry.value, false));
        }
        // Closing the menu without a choice passes -1 on to Choose. It works on copies of the
        // value and the flag, so the parameter changes only when it returns true.
        const int32_t result = menu->ShowModal() == 1 ? int32_t(menu->resultId) : -1;
        YString value = p->GetValue();
        bool global = p->IsCustomPath();
        if (favourites.Choose(result, value, global)) {
            p->SetCustomPath(global);
            p->SetValue(value);
            PostValueChange();
        }
    } catch (const YException& e) {
        ShowErrorBox(*this, YLabelRef(e.GetMessage(), YFileParameterControlsDetail::kSingleLineText));
    }
}

YFileParameterPathPanel::YFileParameterPathPanel(YControl* parent, const YString& controlId,
                                                 YFileParameter& fileParameter)
    : YPathEditPanel(parent, controlId, fileParameter.GetBaseFolder()), YFileParameterControl(fileParameter) {
    ShowValue();
}

// In this mode the parameter holds the path joined to the base folder and the field shows it
// without the base; OnPathEdited does the reverse. Typing drums/kick.wav under /lib stores
// /lib/drums/kick.wav and shows drums/kick.wav again.
void YFileParameterPathPanel::ShowValue() {
    if (YFileParameter* p = GetParameter())
        GetEdit().SetText(YFile::GetRelativePath(p->GetValue(), GetBaseFolder()));
}

void YFileParameterPathPanel::Arrange() {
    ShowValue();
    YControl::Arrange();
}

void YFileParameterPathPanel::OnPathEdited(YControlRecord*) {
    YFileParameter* p = GetParameter();
    if (!p) return;
    const YString text = GetEdit().GetText();
    // A typed absolute path stays absolute instead of landing below the base.
    p->SetValue(!text.IsEmpty() && text[0] == u'/' ? text : YFile::CombinePath(GetBaseFolder(), text));
    p->RefreshAfterEdit();
}

YFileParameterEdit::YFileParameterEdit(YControl* parent, const YString& controlId,
                                       YFileParameter& fileParameter)
    : YEdit(parent, controlId, fileParameter.GetValue()), YFileParameterControl(fileParameter) {}

void YFileParameterEdit::ShowValue() {
    if (YFileParameter* p = GetParameter()) SetText(p->GetValue());
}

void YFileParameterEdit::Arrange() {
    ShowValue();
    YEdit::Arrange();
}

// Unlike the path panel, this stores the text unchanged, with no base folder added or removed.
void YFileParameterEdit::OnTextChanged(YControlRecord*) {
    YFileParameter* p = GetParameter();
    if (!p) return;
    p->SetValue(GetText());
    p->RefreshAfterEdit();
}
