/*
 * Runs a modal window that picks one file to load or save. OpenFileDialogWindow opens it and then
 * calls Build, which creates the child controls the other methods rely on; the helpers at the end
 * run it and read GetChosenPath while it still exists. The chosen path is not stored but put
 * together on demand from the tree's current folder and GetFileName. Ok and the activation of a
 * listed file both end in CloseWithConfirmation. The current filter links the parts: it decides
 * what the list shows and which extension the name field drops and GetFileName adds.
 */
#include "gui/dialogs/YFileSelectionWindow.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace YFileSelectionWindowDetail {

constexpr int32_t kTopSide = 2, kBottomSide = 3;
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kSearchIcon = 121;
constexpr int32_t kMinVisibleRows = 16;
constexpr int32_t kNoIsDefault = 1;
// The path and file name fields offer the on-screen keyboard.
constexpr bool kKeyboardButton = true;

YString Text(const char* text) {
    return YString::FromUtf8(text);
}

YString Join(YString a, const YString& b) {
    a.Append(b);
    return a;
}

// An empty action leaves the button without a handler; Cancel is made this way and carries only a
// resultValue.
YButton* MakeButton(YControl* parent, const char* id, const YString& caption, std::function<void()> action) {
    return YButton::ConstructWithHandler(parent, Text(id), YLabelRef(caption, kSingleLineText),
                                         action ? std::make_shared<std::function<void()>>(std::move(action))
                                                : nullptr);
}

// The text's extension equals ext, ignoring case.
bool EndsWithExtension(const YString& text, const YString& ext) {
    // The extension comes without its dot. Equal lengths are required because only ext.Length()
    // characters are compared: "A.WAV" matches "wav", "a.wavx" does not.
    const YString has = YFile::GetExtension(text);
    return has.Length() == ext.Length() && has.CompareNoCase(0, ext, 0, ext.Length()) == 0;
}

// The decimal integer at the start of text ("-" then digits), 0 without
// digits; saturated rather than wrapped.
int32_t LeadingInteger(const YString& text) {
    int32_t i = 0;
    bool negative = false;
    if (i < text.Length() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    // 64 bits leave room for one more digit before each cut to the int32_t maximum: "12px" gives
    // 12, "-7" gives -7, "x5" gives 0 and "99999999999" gives 2147483647.
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), std::numeric_limits<int32_t>::max());
    return int32_t(negative ? -value : value);
}

bool ReadText(const YXMLItem& element, const char* name, YString& out) {
    const YVariant* v = YAttributeAccess::Find(element, name);
    // out keeps its old value when the attribute is missing, so callers must test the result.
    if (!v) return false;
    out = v->GetString();
    return true;
}

YControl* OwnerWindowOf(YControl& parent) {
    YControl* owner = parent.GetRoot();
    // A root marked ContextRecord is not used as owner; the window then opens with a null owner.
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    return owner;
}

YControl* ContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    // This is the control the window is constructed under, separate from the owner passed to
    // OpenWindow; without a module it is parent itself.
    return module ? module->GetContextControl() : &parent;
}

} // namespace YFileSelectionWindowDetail

namespace fsw = YFileSelectionWindowDetail;

YFileSelectionWindow::YFileSelectionWindow(YControl* parent, const YString& windowId)
    : YControl(parent, windowId) {}

YFileSelectionWindow::~YFileSelectionWindow() {
    accepted.DisconnectAll();
    currentFilterList.Clear(false, true);
    // The menu was created with this window as its parent, so it goes while the window still
    // exists.
    filterMenu.reset();
}

void YFileSelectionWindow::Build(int32_t mode, const YString& rootPath, const YFileTypeFilterList* filters,
                                 uint16_t selectorFlags) {
    // Takes bit 0 of mode alone: 1 means saving, 0 loading. The overwrite question is switched on
    // for both, though CloseWithConfirmation asks it only when saving.
    modeFlags = uint8_t((mode & 1) | kAskBeforeOverwriting);
    // WriteWindowState writes the selector and the custom panel itself, under elements of their
    // own.
    Clear(YControlFlag::SaveSubControlState);
    minimalClientSize.x = 600;
    currentFilterIndex = 0;
    // Kept as a pointer and read for as long as the window is in use, so the caller's list must
    // live that long.
    filterList = filters;
    SetHelp(fsw::Text(
        "<name>File selection window</name> serves to select a file to save or load data. You can "
        "see a file selector in the middle of the window. The file selector contains a directory tree "
        "that you use to move across the file system. In many cases the range is limited to a "
        "sub-tree to maintain better organisation. Next to the tree you can see the list of files "
        "present in the selected directory. There is a splitter between both of them that you can use "
        "to change the width of both of the lists."));

    auto* top = new YSideLayout(this, fsw::kTopSide);
    pathField = new YEdit(this, fsw::Text("path"), YString(), fsw::kKeyboardButton);
    pathField->Set(YControlFlag::EnableSaveState);
    CreateControlLabel(this, fsw::Text("Path"), pathField);
    pathField->layoutBorder.y = 4;
    pathField->commitEvent.ConnectHandler(this, &YFileSelectionWindow::OnPathEntered);
    pathField->SetHelp(fsw::Text("<name>Path</name> contains the current path. Write a different one and "
                                 "press Enter to jump into it."));
    // The path field is hidden rather than left out, because UpdatePathField and the state code
    // use it without a null check.
    if (selectorFlags & YFileSelector::kListOnly) {
        pathField->SetVisible(false);
    } else {
        YLabelRef caption(YString(), fsw::kSingleLineText);
        YLabelContent::WritableOf(caption).SetIcon(fsw::kSearchIcon);
        YButton* locate =
            YButton::ConstructWithHandler(this, fsw::Text("locate"), caption,
                                          std::make_shared<std::function<void()>>([this] { OnLocate(); }));
        locate->minimalClientSize.x = 50;
        locate->layoutRatio.x = 0;
        locate->SetHelp(
            fsw::Text("<name><img icon=search> Locate</name> button shows the selected folder in system "
                      "explorer/finder."));
        top->Add(*locate);
    }

    selector = new YFileSelector(this, fsw::Text("fileselector"), rootPath, filters, selectorFlags);
    selector->Set(YControlFlag::EnableSaveState);
    selector->SetMinVisibleRows(fsw::kMinVisibleRows);
    SetClientLayoutControl(selector);
    selector->directoryChanged.ConnectHandler(this, &YFileSelectionWindow::OnDirectoryChanged);
    selector->entryClicked.ConnectHandler(this, &YFileSelectionWindow::OnFileSelected);
    selector->entryActivated.ConnectHandler(this, &YFileSelectionWindow::OnFileActivated);
    selector->listChanged.ConnectHandler(this, &YFileSelectionWindow::OnListChanged);

    // Stays null when loading, as does fileNameField, which FillFileNameField and OnListChanged
    // therefore test before use.
    YStatic* fileNameLabel = nullptr;
    if (IsSaveMode()) {
        fileNameLabel = new YStatic(this, fsw::Text("filenamelabel"),
                                    YLabelRef(fsw::Text("Filename"), fsw::kSingleLineText), false);
        fileNameLabel->layoutRatio.x = 0;
        fileNameField = new YEdit(this, fsw::Text("filename"), YString(), fsw::kKeyboardButton);
        fileNameField->layoutBorder = {4, 4};
        fileNameField->SetHelp(
            fsw::Text("<name>Filename</name> contains the current filename into which to save data. "
                      "It is modified automatically when you select an existing file or you can "
                      "modify it manually."));
    }

    // A choice needs two filters. With one or none no button is made and the selector keeps the
    // filter list it was given at construction, so its files only need listing.
    if (filterList && filterList->Count() > 1) {
        filterButton = fsw::MakeButton(this, "filter", fsw::Text("Filter"), [this] { ShowFilterMenu(); });
        filterButton->SetHelp(
            fsw::Text("<name>Filter</name> button changes the current filter, which modifies the set "
                      "of files shown in the file list based on their extension."));
        UpdateFilter();
    } else {
        selector->UpdateFileList(YString());
    }

    customPanel = new YPanel(this, fsw::Text("custom"), false);

    okButton = fsw::MakeButton(this, "ok", fsw::Text("Ok"), [this] { OnOk(); });
    okButton->MakeDefault();
    okButton->minimalClientSize.y = 24;
    cancelButton = fsw::MakeButton(this, "cancel", fsw::Text("Cancel"), nullptr);
    // Differs from the 1 that callers take for acceptance, so Cancel reads as no choice.
    cancelButton->resultValue = 2;
    cancelButton->minimalClientSize.y = 24;

    auto* buttons = new YSideLayout(this, fsw::kBottomSide);
    buttons->space = 0;
    buttons->defaultBorderX = buttons->defaultBorderY = -1;
    buttons->Add(*okButton);
    buttons->Add(*cancelButton);
    (new YSideLayout(this, fsw::kBottomSide))->Add(*customPanel);
    if (filterButton) (new YSideLayout(this, fsw::kBottomSide))->Add(*filterButton);
    if (IsSaveMode()) {
        auto* nameRow = new YSideLayout(this, fsw::kBottomSide);
        nameRow->Add(*fileNameLabel);
        nameRow->Add(*fileNameField);
        fileNameField->SetFocus();
    } else {
        selector->SetFocus();
    }
}

const YFileTypeFilter* YFileSelectionWindow::CurrentFilter() const {
    // currentFilterList holds the one chosen filter when there are several; Build leaves it empty
    // for a single filter, which is then taken from filterList. Null means that names get no
    // extension.
    if (currentFilterList.Count() > 0) return &currentFilterList.GetFilter(0);
    if (filterList && filterList->Count() == 1) return &filterList->GetFilter(0);
    return nullptr;
}

YString YFileSelectionWindow::GetFileName() {
    // When loading, the name is that of the selected file; no selection or a directory gives an
    // empty one.
    if (!IsSaveMode()) {
        YFileList& list = selector->GetList();
        const int32_t index = list.GetCurrentIndex();
        if (index < 0 || index >= list.Count()) return YString();
        YFileListItem* entry = list.GetEntry(index);
        return entry && !entry->IsDirectory() ? entry->GetName() : YString();
    }
    YString name = fileNameField->GetText();
    const YFileTypeFilter* filter = CurrentFilter();
    // Only a filter with one extension says what to add; with "wav" and "aiff" together the typed
    // name stays as it is.
    if (filter && filter->GetExtensions().Count() == 1) {
        const YString& ext = filter->GetExtensions()[0];
        // Appended only when missing: "b.xml" stays "b.xml", never "b.xml.xml".
        const bool missing =
            extensionIsDefault ? YFile::GetExtension(name).IsEmpty() : !fsw::EndsWithExtension(name, ext);
        // With filter "xml", "a" becomes "a.xml" either way; "a.txt" stays when extensionIsDefault
        // is set and becomes "a.txt.xml" otherwise. An empty name stays empty, so no bare ".xml"
        // arises.
        if (!ext.IsEmpty() && !name.IsEmpty() && missing)
            name = fsw::Join(fsw::Join(name, fsw::Text(".")), ext);
    }
    return name;
}

YString YFileSelectionWindow::GetFilterText(int32_t index) const {
    if (!filterList || index < 0 || index >= filterList->Count()) return YString();
    const YFileTypeFilter& filter = filterList->GetFilter(index);
    const YStringArray& exts = filter.GetExtensions();
    // A filter named Audio with wav and aiff reads "Audio (wav;aiff)"; without extensions it reads
    // "Audio".
    if (exts.Count() == 0) return filter.GetDisplayName();
    YString joined;
    for (int32_t i = 0; i < exts.Count(); ++i)
        joined = i ? fsw::Join(fsw::Join(joined, fsw::Text(";")), exts[i]) : exts[i];
    return YFormatter(YString::Static("{0} ({1})"))
        .AddText(filter.GetDisplayName())
        .AddText(joined)
        .GetResult();
}

YString YFileSelectionWindow::GetChosenPath() {
    YDirectoryTree& tree = selector->GetTree();
    // Uses the tree's current node, not the path field, so text typed there counts only once it
    // has been entered.
    const YString folder = tree.GetSelectedPath(tree.GetCurrentNode());
    // The whole machine's root row is no folder: a bare name would land in
    // the host's current directory.
    if (folder.IsEmpty()) return YString();
    return YFile::CombinePath(folder, GetFileName());
}

YString YFileSelectionWindow::RemoveExtension(const YString& name) {
    const YString ext = YFile::GetExtension(name);
    if (ext.IsEmpty()) return name;
    // The extra 1 is the dot: "song.wav" keeps 8 - 3 - 1 = 4 characters, "song".
    return name.Mid(0, name.Length() - ext.Length() - 1);
}

void YFileSelectionWindow::UpdateFilter() {
    if (!filterList || filterList->Count() == 0) {
        selector->SetFilter(nullptr);
        if (filterButton) filterButton->SetVisible(false);
        return;
    }
    // A stored or chosen index outside the list falls back to the first filter.
    if (currentFilterIndex < 0 || currentFilterIndex >= filterList->Count()) currentFilterIndex = 0;
    // The selector gets the address of this member, so a change of filter refills it in place with
    // a single filter, its extensions joined by semicolons for Add.
    currentFilterList.Clear(false, true);
    const YFileTypeFilter& filter = filterList->GetFilter(currentFilterIndex);
    YString exts;
    for (int32_t i = 0; i < filter.GetExtensions().Count(); ++i)
        exts = i ? fsw::Join(fsw::Join(exts, fsw::Text(";")), filter.GetExtensions()[i])
                 : filter.GetExtensions()[i];
    currentFilterList.Add(filter.GetDisplayName(), exts);
    selector->SetFilter(&currentFilterList);
    if (filterButton) {
        filterButton->SetVisible(true);
        filterButton->SetLabel(YLabelRef(GetFilterText(currentFilterIndex), fsw::kSingleLineText));
    }
}

void YFileSelectionWindow::ShowFilterMenu() {
    if (!filterList || filterList->Count() <= 1) return;
    filterMenu = std::make_unique<YMenu>(this, fsw::Text("FilterMenu"));
    // Each item's id is its filter's index, which resultId hands to OnFilterChosen.
    for (int32_t i = 0; i < filterList->Count(); ++i)
        filterMenu->AddItem(YListItem::FromTextAndIcon(GetFilterText(i), -1, i, false));
    if (filterMenu->ShowModal() == 1) OnFilterChosen(filterMenu->resultId);
}

void YFileSelectionWindow::OnFilterChosen(int64_t index) {
    // Checked in 64 bits before the cast, so a large id cannot wrap round to a valid index.
    if (index < 0 || !filterList || index >= filterList->Count()) return;
    currentFilterIndex = int32_t(index);
    UpdateFilter();
}

void YFileSelectionWindow::FillFileNameField(const YString& name) {
    if (!fileNameField) return;
    YString text = name;
    const YFileTypeFilter* filter = CurrentFilter();
    // Drops the extension that GetFileName adds again: with filter "wav", "take.wav" fills in as
    // "take" and is read back as "take.wav".
    if (filter && filter->GetExtensions().Count() == 1 &&
        fsw::EndsWithExtension(text, filter->GetExtensions()[0]))
        text = RemoveExtension(text);
    fileNameField->SetText(text);
    fileNameField->SetSelection(0, text.Length());
    // Only a name of an existing file has a file to follow.
    const YString directory = selector->GetList().GetDirectory();
    const YString path =
        name.IsEmpty() || directory.IsEmpty() ? YString() : YFile::CombinePath(directory, name);
    fileNameSource = !path.IsEmpty() && YFile::Exists(path) ? path : YString();
    // Remembers the text as filled in, so that OnListChanged can tell whether the user has edited
    // it.
    fileNameSourceText = text;
}

void YFileSelectionWindow::OnListChanged(YControlRecord*) {
    // A file deleted from the list takes its name from the field with it,
    // unless the name has been edited since.
    if (!fileNameField || fileNameSource.IsEmpty() || YFile::Exists(fileNameSource)) return;
    if (fileNameField->GetText() == fileNameSourceText) fileNameField->SetText(YString());
    fileNameSource = YString();
}

void YFileSelectionWindow::TakeSelectedFileName() {
    if (!IsSaveMode()) return;
    YFileList& list = selector->GetList();
    const int32_t index = list.GetCurrentIndex();
    YFileListItem* entry = index >= 0 && index < list.Count() ? list.GetEntry(index) : nullptr;
    FillFileNameField(entry && !entry->IsDirectory() ? entry->GetName() : YString());
}

// Selects the name in the list if it is there. fromState also sets or clears the selector's
// EnableSaveState, which RestoreWindowState tests before it reads the Selector and FileName
// entries; true clears it.
void YFileSelectionWindow::SelectFileName(const YString& name, bool fromState) {
    YFileList& list = selector->GetList();
    const int32_t index = list.FindEntry(name);
    if (index >= 0) list.SelectIndex(index, false);
    if (fromState)
        selector->Clear(YControlFlag::EnableSaveState);
    else
        selector->Set(YControlFlag::EnableSaveState);
    // The name is offered whether or not a listed file has it: one typed
    // and never saved, one of another folder or of a file the filter hides.
    if (IsSaveMode()) FillFileNameField(name);
}

// Moves the tree to a folder given absolutely or relative to its root, then rewrites the field
// from where the tree stands. With root "/data", "loops" and "/data/loops" both become "loops",
// and "/data" becomes ".", passed on as an empty text for the root itself.
void YFileSelectionWindow::GoToPath(const YString& path, bool fromState) {
    YDirectoryTree& tree = selector->GetTree();
    const YString root = tree.GetItemPath(tree.GetRootNode());
    const bool absolute = path.Length() > 0 && path[0] == u'/';
    const YString joined = absolute ? path : YFile::CombinePath(root, path);
    // A path whose volume check fails changes nothing: the tree, the field and its flag stay.
    if (!YFile::CheckVolume(joined)) return;
    // An empty root means the tree shows the whole machine, so there is nothing to be relative to.
    const YString relative = root.IsEmpty() ? joined : YFile::GetRelativePath(joined, root);
    selector->Navigate(relative == fsw::Text(".") ? YString() : relative, YString());
    UpdatePathField();
    // RestoreWindowState reads RootPath and Path only while this flag is set.
    if (fromState)
        pathField->Clear(YControlFlag::EnableSaveState);
    else
        pathField->Set(YControlFlag::EnableSaveState);
}

void YFileSelectionWindow::UpdatePathField() {
    YDirectoryTree& tree = selector->GetTree();
    pathField->SetText(tree.GetRelativePath(tree.GetCurrentNode()));
}

void YFileSelectionWindow::OnPathEntered(YControlRecord*) {
    // A relative text means a folder below the tree's root, never one below
    // the host's current directory.
    GoToPath(pathField->GetText(), false);
}

void YFileSelectionWindow::OnLocate() {
    YDirectoryTree& tree = selector->GetTree();
    const YString folder = tree.GetSelectedPath(tree.GetCurrentNode());
    if (folder.IsEmpty()) return;
    YStringArray arguments;
    arguments.Add(folder);
    try {
        YFile::Execute(YString::Static("xdg-open"), &arguments, YString(), false, false);
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
    }
}

void YFileSelectionWindow::OnDirectoryChanged(YControlRecord*) {
    UpdatePathField();
}

void YFileSelectionWindow::OnFileSelected(YControlRecord*) {
    YFileList& list = selector->GetList();
    const int32_t index = list.GetCurrentIndex();
    if (index < 0 || index >= list.Count()) return;
    // A click on a directory leaves the field alone, so a typed name survives browsing.
    if (!list.GetEntry(index)->IsDirectory()) TakeSelectedFileName();
}

void YFileSelectionWindow::OnFileActivated(YControlRecord*) {
    YFileList& list = selector->GetList();
    const int32_t index = list.GetCurrentIndex();
    if (index < 0 || index >= list.Count()) return;
    YFileListItem* entry = list.GetEntry(index);
    if (entry->IsDirectory()) {
        YDirectoryTree& tree = selector->GetTree();
        // The joined path is relative to the tree's root, as GoToPath accepts: in "loops",
        // activating "drums" goes to "loops/drums".
        GoToPath(YFile::CombinePath(tree.GetRelativePath(tree.GetCurrentNode()), entry->GetName()), false);
        return;
    }
    // Must come first: in save mode GetChosenPath reads the name field, so the overwrite question
    // could otherwise name another file.
    TakeSelectedFileName();
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
    // Posted before CloseWithConfirmation, so the choice is announced even when the user then
    // declines to overwrite.
    accepted.Post(YControlRecord{nullptr, this, nullptr});
    CloseWithConfirmation(1);
}

void YFileSelectionWindow::OnOk() {
    const YString path = GetChosenPath();
    // Loading needs an existing file, saving takes a new name too, and an existing folder is
    // refused in both.
    if (!path.IsEmpty() && (IsSaveMode() || YFile::Exists(path)) && !YFile::IsDirectory(path)) {
        ExecuteOnChange(*this);
        CloseWithConfirmation(1);
        return;
    }
    YDialogServices::Get().ShowInformationBox(*this, fsw::Text("You have to select a file."), YString());
}

void YFileSelectionWindow::CloseWithConfirmation(int32_t result) {
    if (result == 1 && IsSaveMode() && (modeFlags & kAskBeforeOverwriting)) {
        // Asks about the finished path: with filter "wav", a typed "take" asks about "take.wav". A
        // new file needs no question.
        const YString path = GetChosenPath();
        if (YFile::Exists(path) && !YFile::IsDirectory(path)) {
            const YString question =
                selector->GetList().HasListFlag(YListControl::kMultiSelect)
                    ? fsw::Text("Are you sure you want to rewrite selected files?")
                    : YMarkupFormatter(YString::Static("Are you sure you want to rewrite the file?<p><p "
                                                       "singleline=1><cred>{0}</cred>"))
                          .AddText(path)
                          .GetResult();
            // Declining leaves the window open for another name.
            if (!YDialogServices::Get().ShowQuestionBox(*this, question, fsw::kNoIsDefault)) return;
        }
    }
    CloseWithResult(result);
}

bool YFileSelectionWindow::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    selector->WriteWindowState(element.AddSubItem(YString::Static("Selector")));
    customPanel->WriteWindowState(element.AddSubItem(YString::Static("Custom")));
    if (filterList && filterList->Count() > 1)
        YAttributeAccess::SetText(element, "filterindex", YString::FromInteger(currentFilterIndex));
    YDirectoryTree& tree = selector->GetTree();
    // Stores the root only if the caller left it empty; a root the caller fixed must not be
    // replaced from saved state.
    if (selector->rootPathWasEmpty)
        YAttributeAccess::SetText(element, "RootPath", tree.GetItemPath(tree.GetRootNode()));
    YAttributeAccess::SetText(element, "Path", tree.GetRelativePath(tree.GetCurrentNode()));
    // Stored with its extension, which FillFileNameField drops again on restoring when the filter
    // has just that one.
    YAttributeAccess::SetText(element, "FileName", GetFileName());
    return true;
}

// The order matters: the filter settles which files are listed and which extension applies, the
// root comes before the path relative to it, and the path before the file name, which is looked up
// in the list of that folder.
void YFileSelectionWindow::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (selector->Has(YControlFlag::EnableSaveState))
        if (YXMLItem* sub = element.FindSubItem(YString::Static("Selector")))
            selector->RestoreWindowState(*sub);
    if (YXMLItem* sub = element.FindSubItem(YString::Static("Custom"))) customPanel->RestoreWindowState(*sub);
    YString text;
    if (filterList && filterList->Count() > 1 && fsw::ReadText(element, "filterindex", text)) {
        // Text without digits gives 0, and UpdateFilter sets an index past the last filter back to
        // 0.
        currentFilterIndex = fsw::LeadingInteger(text);
        UpdateFilter();
    }
    // Fits the present name to the list as now filtered. It also sets the selector's
    // EnableSaveState, which is tested again before FileName is read.
    if (IsSaveMode()) SelectFileName(GetFileName(), false);
    if (pathField->Has(YControlFlag::EnableSaveState)) {
        if (selector->rootPathWasEmpty && fsw::ReadText(element, "RootPath", text))
            selector->SetRootPath(text, true);
        if (fsw::ReadText(element, "Path", text)) GoToPath(text, false);
    }
    if (selector->Has(YControlFlag::EnableSaveState) && fsw::ReadText(element, "FileName", text))
        SelectFileName(text, true);
}

std::unique_ptr<YFileSelectionWindow> OpenFileDialogWindow(YControl& parent, const YString& selectorId,
                                                           int32_t mode, const YString& title,
                                                           const YFileTypeFilterList* filterList,
                                                           const YString& rootPath, uint16_t selectorFlags) {
    // Constructed under the module's context control but owned by the parent's window. OpenWindow
    // comes before Build, and the result still has to be run with ShowModal, so callers can adjust
    // it first.
    auto window = std::make_unique<YFileSelectionWindow>(fsw::ContextOf(parent),
                                                         fsw::Join(fsw::Text("File_"), selectorId));
    window->OpenWindow(fsw::OwnerWindowOf(parent), title, false, {}, {}, false);
    window->Build(mode, rootPath, filterList, selectorFlags);
    return window;
}

// Uses this same window, starting with no root path, and returns an empty text when the user
// cancels.
YString ShowNativeFileDialog(YControl& parent, bool save, const YString& title,
                             const YFileTypeFilterList* filterList) {
    constexpr uint16_t kSelectorFlags = 62;
    auto window = OpenFileDialogWindow(parent, YString::Static("Native"), save ? 1 : 0, title, filterList,
                                       YString(), kSelectorFlags);
    window->SetExtensionIsDefault(true);
    if (window->ShowModal() != 1) return YString();
    return window->GetChosenPath();
}

// Returns false both on cancel and on a failed load; outputPath tells them apart, since it is
// written only after the window was accepted.
bool LoadAudioFileWithDialog(YControl& parent, YAudioFileTarget& target, const YString& title,
                             const YString& selectorId, YString* outputPath, const YString& rootPath) {
    constexpr uint16_t kSelectorFlags = 62;
    auto window = OpenFileDialogWindow(parent, selectorId.IsEmpty() ? fsw::Text("LoadAudio") : selectorId, 0,
                                       title.IsEmpty() ? fsw::Text("Load audio file") : title,
                                       &GetAudioFileFilterList(), rootPath, kSelectorFlags);
    if (window->ShowModal() != 1) return false;
    const YString path = window->GetChosenPath();
    // Destroys the window before the load, so the path is copied out first and an error box hangs
    // on parent.
    window.reset();
    if (outputPath) *outputPath = path;
    try {
        target.Load(path);
    } catch (const YException&) {
        YDialogServices::Get().ShowErrorBox(
            parent, YFormatter(YString::Static("Error loading file \"{0}\".")).AddText(path).GetResult());
        return false;
    }
    return true;
}
