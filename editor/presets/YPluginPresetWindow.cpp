/*
 * Shows the preset files of one preset ID in a list, with an optional folder list beside it, and
 * carries out the buttons' actions through the host. The folder selection decides which directory
 * the preset list reads, so folders are filled before presets. Actions that touch files run in
 * Guarded, which turns a YException into a message box, and the lists are then read again from
 * disk. The name arrays and the list rows have to stay in step, because a selected row is
 * translated to a name by its index.
 */
#include "editor/presets/YPluginPresetWindow.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "core/YTextCompare.h"
#include "core/YTextInputFilter.h"
#include "editor/presets/YPluginPresetHost.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTextListItem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/layouts/YObjectLayout.h"
#include "presets/YPresetNames.h"
#include "runtime/YFile.h"

namespace YPluginPresetWindowDetail {

class PresetFiles final : public YFileNameFilter {
public:
    // The comparison ignores case, so Warm.PRESET is listed as well as Warm.preset.
    bool Accept(const YString& name) const override {
        return CompareTextNoCase(YFile::GetExtension(name), YString("preset")) == 0;
    }
};

// The new window is created under the module's context control; without a module, parent itself
// takes that role.
YControl* ContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

YLabelRef Text(const char* text) {
    return YLabelRef(YString::Static(text), YControlConstants::kSingleLineText);
}

// A list that shows one text row per name.
void ShowNames(YListControl& list, const YStringArray& names, const char* first) {
    auto* rows = new YArray<YListItemInterface*>;
    if (first) rows->Add(new YTextListItem(YString::Static(first)));
    for (int32_t i = 0; i < names.Count(); ++i) rows->Add(new YTextListItem(names[i]));
    // The old source is deleted before its pointer is overwritten, and only when the list owns it.
    // The flag set below makes the new source the list's own, so the next call frees it in turn.
    if (list.itemSource && list.HasListFlag(YListControl::kOwnsItemSource)) delete list.itemSource;
    list.itemSource = new YListInterfaceArray(rows, true);
    list.SetListFlag(YListControl::kOwnsItemSource, true);
    list.Actualise();
}

// A column: the list above a row of buttons.
YPanel* Column(YControl& window, YListControl*& list, const char* id) {
    auto* panel = new YPanel(&window, YString(), false);
    list = new YListControl(panel, YString::Static(id));
    list->SetListFlag(YListControl::kMultiSelect, false);
    list->minimalClientSize = {140, 200};
    panel->SetClientLayoutControl(list);
    return panel;
}

YButton* RowButton(YControl& row, YSideLayout& side, const char* caption, std::function<void()> action) {
    YButton* button =
        YButton::ConstructWithHandler(&row, YString::Static(caption), Text(caption),
                                      std::make_shared<std::function<void()>>(std::move(action)));
    side.Add(*button);
    return button;
}

} // namespace YPluginPresetWindowDetail

using namespace YPluginPresetWindowDetail;

YString YPluginPresetWindow::CaptionFor(const YString& id) {
    if (id.IsEmpty()) return YString::Static("Presets");
    YString caption("Presets for ");
    for (int32_t i = 0; i < id.Length(); ++i) {
        const char16_t c = id[i];
        // Only a to z are raised, by 32 in the character code: reverb2 becomes REVERB2, while
        // digits and accented letters stay as they are.
        caption.Append(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return caption;
}

YPluginPresetWindow::YPluginPresetWindow(YControl& parent, YPluginPresetHost& owner, const YString& id)
    : YControl(ContextOf(parent), YString::Static("Presets")), host(owner), presetID(id),
      hasFolders(owner.GetPresetFolders()) {
    YControl* ownerWindow = parent.GetRoot();
    // A root that carries the ContextRecord flag is not used as the owner window; the window then
    // opens without one.
    if (ownerWindow && ownerWindow->Has(YControlFlag::ContextRecord)) ownerWindow = nullptr;
    OpenWindow(ownerWindow, CaptionFor(id), false, {}, {}, false);
    minimalClientSize = {300, 300};
    Clear(YControlFlag::SaveSubControlState);
    SetCaption(CaptionFor(id), 3);

    // Both fill methods build their paths from presetFolder, so it is set and its directory
    // created before any list is filled. An exception from here leaves the constructor and is
    // shown by the host's ShowPresetWindow.
    presetFolder = host.GetPresetFolder(id, false);
    YFile::CreatePath(presetFolder);

    AddCloseButton(nullptr);
    YPanel* presets = Column(*this, presetList, "Presets");
    if (hasFolders) presetList->SetCaption(YString::Static("Presets"), 2);
    presetList->clickEvents[kLeftDoubleClickEvent].ConnectHandler(this,
                                                                  &YPluginPresetWindow::OnPresetDoubleClick);
    auto* presetButtons = new YSideLayout(presets, 3);
    RowButton(*presets, *presetButtons, "Load", [this] { OnLoad(); });
    RowButton(*presets, *presetButtons, "New", [this] { OnNew(); });
    RowButton(*presets, *presetButtons, "Replace", [this] { OnReplace(); });
    RowButton(*presets, *presetButtons, "Delete", [this] { OnDelete(); });

    if (hasFolders) {
        YPanel* folders = Column(*this, folderList, "Folders");
        folderList->SetCaption(YString::Static("Folders"), 2);
        folderList->selectionChanged.ConnectHandler(this, &YPluginPresetWindow::OnFolderSelected);
        auto* folderButtons = new YSideLayout(folders, 3);
        RowButton(*folders, *folderButtons, "New", [this] { OnNewFolder(); });
        auto* columns = new YObjectLayout(this, 0);
        columns->Add(*folders);
        columns->Add(*presets);
        // Must come before FillPresets below, which reads the folder selected here.
        FillFolders();
    } else {
        SetClientLayoutControl(presets);
    }
    FillPresets();
}

YPluginPresetWindow::~YPluginPresetWindow() = default;

YString YPluginPresetWindow::GetSelectedFolder() const {
    if (!hasFolders || !folderList) return YString();
    const int32_t a = folderList->GetCurrentIndex();
    // Row 0 is Root, so row a belongs to folderNames[a - 1]. With three folders, row 3 gives the
    // last one, and rows -1, 0 and 4 give an empty name.
    return a > 0 && a <= folderNames.Count() ? folderNames[a - 1] : YString();
}

YString YPluginPresetWindow::GetSelectedPreset() const {
    const int32_t i = presetList->GetCurrentIndex();
    return i >= 0 && i < presetNames.Count() ? presetNames[i] : YString();
}

void YPluginPresetWindow::FillFolders() {
    if (!hasFolders) return;
    YStringArray all;
    YFile::GetFileList(true, false, presetFolder, presetFolder, false, all, nullptr, nullptr);
    folderNames = YStringArray();
    // Folders starting with '@' hold the other preset IDs' presets.
    for (int32_t i = 0; i < all.Count(); ++i)
        if (!all[i].IsEmpty() && all[i][0] != u'@') folderNames.Add(all[i]);
    ShowNames(*folderList, folderNames, "Root");
    const YString& current = host.GetCurrentPresetFolder(presetID);
    // Zero means Root and also serves as not found yet, which ends the search at the first match.
    // With folders A and B and the current folder b, the result is 2; a folder that no longer
    // exists leaves Root selected.
    int32_t selected = 0;
    if (!current.IsEmpty())
        for (int32_t i = 0; i < folderNames.Count() && selected == 0; ++i)
            if (CompareTextNoCase(folderNames[i], current) == 0) selected = i + 1;
    folderList->SelectIndex(selected, false);
}

void YPluginPresetWindow::FillPresets() {
    const YString dir = YFile::CombinePath(presetFolder, GetSelectedFolder());
    YStringArray files;
    PresetFiles filter;
    // If the directory is missing, files stays empty and so does the list.
    if (YFile::IsDirectory(dir)) YFile::GetFileList(false, true, dir, dir, false, files, &filter, nullptr);
    presetNames = YStringArray();
    // The list shows names without the extension, and the host's methods are given the same form:
    // Warm.preset is handled as Warm.
    for (int32_t i = 0; i < files.Count(); ++i) presetNames.Add(YFile::GetFileNameWithoutExtension(files[i]));
    ShowNames(*presetList, presetNames, nullptr);
    const int32_t current = presetList->FindItemByIdText(host.GetCurrentPresetName(presetID));
    if (current >= 0) presetList->SelectIndex(current, false);
    presetList->Refresh();
}

// Catches YException only; other exceptions pass through. Callers carry on after an error, so a
// failed action is still followed by a refresh of the lists.
template <typename Action> void YPluginPresetWindow::Guarded(Action action) {
    try {
        action();
    } catch (const YException& e) {
        ShowErrorBox(*this, YLabelRef(e.GetMessage(), YControlConstants::kSingleLineText));
    }
}

// The refused text stays in name for the next round, so the user can correct it. The two checks
// report a bad name by throwing, and only a name that passes both leaves the loop with true.
bool YPluginPresetWindow::AskName(const YString& title, YString& name) {
    for (;;) {
        if (!RunEditDialog(*this, title, name, true, YTextInputFilter::AnyText(), false)) return false;
        try {
            // Neither a path nor a name the preset tree could not keep.
            CheckIndexName(name);
            CheckFileName(name);
            return true;
        } catch (const YException& e) {
            ShowErrorBox(*this, YLabelRef(e.GetMessage(), YControlConstants::kSingleLineText));
        }
    }
}

void YPluginPresetWindow::OnFolderSelected(YControlRecord*) {
    FillPresets();
}

void YPluginPresetWindow::OnPresetDoubleClick(YClickRecord*) {
    OnLoad();
}

void YPluginPresetWindow::OnNewFolder() {
    YString name;
    if (!AskName(YString::Static("Create new preset folder"), name)) return;
    Guarded([&] { YFile::CreatePath(YFile::CombinePath(presetFolder, name)); });
    // Rebuilding the folder list selects the host's current folder again, so the presets have to
    // be read anew after it.
    FillFolders();
    FillPresets();
}

void YPluginPresetWindow::OnLoad() {
    // Taken as a copy before the host's current names are changed and the list is rebuilt.
    const YString name = GetSelectedPreset();
    if (name.IsEmpty()) return;
    Guarded([&] {
        // LoadCurrentPreset is given only the ID, so folder and name must be stored in the host
        // before the call.
        host.GetCurrentPresetFolder(presetID) = GetSelectedFolder();
        host.GetCurrentPresetName(presetID) = name;
        host.LoadCurrentPreset(presetID);
    });
    FillPresets();
}

void YPluginPresetWindow::OnNew() {
    YString name;
    // Declining the replacement returns to the name dialog with the same name still in it; only
    // Cancel there leaves without saving. A name that is not in use skips the question.
    for (;;) {
        if (!AskName(YString::Static("Create new preset"), name)) return;
        bool exists = false;
        Guarded([&] { exists = YFile::Exists(host.GetPresetFilePath(GetSelectedFolder(), name, presetID)); });
        if (!exists) break;
        // A file of that name is replaced only when the user says so.
        YFormatter question(YString("Are you sure you want to replace preset '{0}'?"));
        question.AddText(name);
        if (ShowQuestionBox(*this, YLabelRef(question.GetResult(), YControlConstants::kSingleLineText), true))
            break;
    }
    Guarded([&] { host.SavePresetFile(GetSelectedFolder(), name, presetID); });
    FillPresets();
}

void YPluginPresetWindow::OnReplace() {
    const YString name = GetSelectedPreset();
    // An empty name means no row is selected, and there is then nothing to replace.
    if (name.IsEmpty()) return;
    YFormatter question(YString("Are you sure you want to replace preset '{0}'?"));
    question.AddText(name);
    if (!ShowQuestionBox(*this, YLabelRef(question.GetResult(), YControlConstants::kSingleLineText), true))
        return;
    Guarded([&] { host.SavePresetFile(GetSelectedFolder(), name, presetID); });
    FillPresets();
}

void YPluginPresetWindow::OnDelete() {
    const YString name = GetSelectedPreset();
    if (name.IsEmpty()) return;
    YFormatter question(YString("Are you sure you want to delete preset '{0}'?"));
    question.AddText(name);
    if (!ShowQuestionBox(*this, YLabelRef(question.GetResult(), YControlConstants::kSingleLineText), true))
        return;
    // The path is built inside the guarded action because GetPresetFilePath itself can throw for a
    // name it refuses.
    Guarded([&] { YFile::Delete(host.GetPresetFilePath(GetSelectedFolder(), name, presetID)); });
    FillPresets();
}
