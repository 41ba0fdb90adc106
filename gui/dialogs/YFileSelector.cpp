/*
 * Pairs a directory tree with a file list: the tree's current node decides which directory is
 * listed, and UpdateFileList reads that node afresh whenever the list is refilled. Code that moves
 * to a given path goes through Navigate, which sets the tree and then fills the list or merely
 * moves its selection. User actions end in posted events: a change for a new selection, an
 * activation when a file is picked by double click or a step button, and a directory event for the
 * tree. Tree and list must both exist before any of these methods run, so the constructor fills
 * the list last.
 */
#include "gui/dialogs/YFileSelector.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "core/YException.h"
#include "core/YRandom.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YSplitter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace YFileSelectorDetail {

constexpr int32_t kTopSide = 2;
constexpr int32_t kCaptionType = 1;
constexpr int32_t kMinVisibleRows = 4;
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kLeftTriangleIcon = 9, kRandomizeIcon = 112, kRightTriangleIcon = 8;

// Adds up the extensions of every filter, so the filters (wav) and (aif, aiff) give 3. A null list
// gives 0.
int32_t ExtensionCount(const YFileTypeFilterList* list) {
    if (!list) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < list->Count(); ++i) n += list->GetFilter(i).GetExtensions().Count();
    return n;
}

// The selector's list, which tells the selector whenever it shows its
// entries anew (a listing, a delete).
class SelectorFileList final : public YFileList {
public:
    SelectorFileList(YFileSelector& selector, YControl* parent, bool icons)
        : YFileList(parent, YString::Static("FileList"), false, icons), selector(selector) {}
    // The base goes first so that handlers of listChanged find the new entries already in place.
    void Actualise() override {
        YFileList::Actualise();
        YControlRecord record{nullptr, &selector, nullptr};
        selector.listChanged.ExecuteImmediately(record);
    }

private:
    // Held by reference: the list must not be used after its selector is gone.
    YFileSelector& selector;
};

} // namespace YFileSelectorDetail

// The filters pointer is stored, not the list behind it, and each later listing hands it on, so
// the filters must live as long as the selector or until SetFilter replaces them.
YFileSelector::YFileSelector(YControl* parent, const YString& controlId, const YString& rootPath,
                             const YFileTypeFilterList* filters, uint16_t selectorFlags)
    : YPanel(parent, controlId, false), rootPathWasEmpty(rootPath.IsEmpty()), filterList(filters),
      flags(selectorFlags) {
    namespace d = YFileSelectorDetail;
    // Drops reach the deepest control under the pointer that takes files,
    // and its window only when the root is marked too.
    Set(YControlFlag::AcceptsFiles);
    if (GetRoot()) GetRoot()->MarkAcceptsFiles();
    // Tree and list share a splitter, which keeps its column widths in the
    // window state; the list alone sits in the selector itself.
    YControl* holder = this;
    if (!(flags & kListOnly)) {
        splitter = new YSplitter(this, YString::Static("Splitter"));
        splitter->Set(YControlFlag::UseParentHelp);
        splitter->SetGridSize(2, 1);
        holder = splitter;
    }
    tree = new YDirectoryTree(holder, YString::Static("DirectoryTree"), rootPath, false,
                              (flags & kDecorateTree) != 0);
    if (flags & kCaptions) tree->SetCaption(YString::Static("Directory tree"), d::kCaptionType);
    tree->Set(YControlFlag::UseParentHelp);
    tree->minVisibleRows = d::kMinVisibleRows;
    tree->selectionChanged.ConnectHandler(this, &YFileSelector::OnTreeSelection);
    if (flags & kDirectoryOperations) tree->AddOperationButtons(nullptr, false);

    // With both flags set, a single filter with one extension gives a count of 1 and no icons; a
    // null filter list counts 0 and keeps them.
    const bool icons =
        (flags & kFileIcons) && !((flags & kNoIconsForOneExtension) && d::ExtensionCount(filterList) == 1);
    list = new d::SelectorFileList(*this, holder, icons);
    if (flags & kCaptions) list->SetCaption(YString::Static("Available files"), d::kCaptionType);
    list->Set(YControlFlag::UseParentHelp);
    list->minVisibleRows = d::kMinVisibleRows;
    list->clickEvents[kLeftDoubleClickEvent].ConnectHandler(this, &YFileSelector::OnListDoubleClick);
    list->clickEvents[kLeftClick].ConnectHandler(this, &YFileSelector::OnListClick);
    list->selectionChanged.ConnectHandler(this, &YFileSelector::OnListSelection);
    if (flags & kFileOperations) list->AddRenameDeleteButtons(nullptr, false);

    if (flags & kStepButtons) {
        auto* top = new YSideLayout(list, d::kTopSide);
        const auto add = [&](const char* id, int32_t icon, std::function<void()> action) {
            YLabelRef caption(YString(), d::kSingleLineText);
            YLabelContent::WritableOf(caption).SetIcon(icon);
            top->Add(
                *YButton::ConstructWithHandler(list, YString::FromUtf8(id), caption,
                                               std::make_shared<std::function<void()>>(std::move(action))));
        };
        add("Previous", d::kLeftTriangleIcon, [this] { OnStep(-1); });
        add("Random", d::kRandomizeIcon, [this] { OnRandom(); });
        add("Next", d::kRightTriangleIcon, [this] { OnStep(1); });
    }
    // Even without a visible tree the control is built, because UpdateFileList, Navigate and
    // GetSelectedPaths ask it for the directory.
    if (flags & kListOnly) {
        tree->SetVisible(false);
        clientLayoutControl = list;
    } else {
        splitter->SetCellControl(0, 0, tree);
        splitter->SetCellControl(1, 0, list);
        clientLayoutControl = splitter;
    }
    // Runs before the first listing, so that a root folder created here can be listed at once. An
    // empty root creates nothing.
    try {
        if (!rootPath.IsEmpty()) YFile::CreatePath(rootPath);
    } catch (const YException&) {
        // The selector is built all the same; the list shows what there is.
    }
    UpdateFileList(YString());
}

YFileSelector::~YFileSelector() = default;

void YFileSelector::PostChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YFileSelector::PostActivated() {
    entryActivated.Post(YControlRecord{nullptr, this, nullptr});
}

// When the volume check fails, the list is emptied and disabled and nameToSelect is dropped; the
// next call that finds the volume enables it again. A name that is not among the entries selects
// nothing.
void YFileSelector::UpdateFileList(const YString& nameToSelect) {
    const YString directory = tree->GetSelectedPath(tree->GetCurrentNode());
    if (!YFile::CheckVolume(directory)) {
        list->SetEnabled(false);
        list->RemoveAllEntries();
        return;
    }
    list->SetEnabled(true);
    list->SetDirectory(directory, filterList);
    if (!nameToSelect.IsEmpty()) {
        const int32_t index = list->FindEntry(nameToSelect);
        if (index >= 0) list->SelectIndex(index, false);
    }
}

// The selected name is read before the refill, so a file that also passes the new filter stays
// selected.
void YFileSelector::SetFilter(const YFileTypeFilterList* filters) {
    filterList = filters;
    UpdateFileList(list->GetSelectedFileName());
}

void YFileSelector::SetMinVisibleRows(int32_t rows) {
    tree->minVisibleRows = rows;
    list->minVisibleRows = rows;
}

// For the root already shown nothing happens at all: no new listing, and labelFromPath is not
// applied. A new root starts without a requested selection.
void YFileSelector::SetRootPath(const YString& path, bool labelFromPath) {
    // Paths compare exactly: "Foo" and "foo" are two folders here.
    if (tree->GetItemPath(tree->GetRootNode()) == path) return;
    tree->SetRoot(path, false, labelFromPath);
    UpdateFileList(YString());
}

// relativeDirectory counts from the tree's root. If it is already current, name is looked up among
// the entries as listed, without reading the directory again. Otherwise the tree moves first,
// since UpdateFileList takes the directory from its current node.
void YFileSelector::Navigate(const YString& relativeDirectory, const YString& name) {
    const YString current =
        tree->GetCurrentNode() ? tree->GetRelativePath(tree->GetCurrentNode()) : YString();
    if (current == relativeDirectory) {
        const int32_t index = list->FindEntry(name);
        if (index >= 0) list->SelectIndex(index, false);
        return;
    }
    tree->SelectPath(relativeDirectory, false);
    UpdateFileList(name);
}

// With the root "/a", the file "/a/b/c.wav" becomes Navigate("b", "c.wav"), while the folder
// "/a/b" becomes Navigate("b", ""). A path that is no existing directory is split as a file.
void YFileSelector::SelectPath(const YString& absolutePath) {
    YString directory = absolutePath, name;
    if (!YFile::IsDirectory(absolutePath)) {
        directory = YFile::GetDirectory(absolutePath);
        name = YFile::GetFileName(absolutePath);
    }
    Navigate(YFile::GetRelativePath(directory, tree->GetItemPath(tree->GetRootNode())), name);
}

// Splits by text alone, without asking the disk: "b/c" goes to "b" and looks for an entry "c",
// even if "c" is a folder.
void YFileSelector::SelectFile(const YString& relativePath) {
    Navigate(YFile::GetDirectory(relativePath), YFile::GetFileName(relativePath));
}

// Pass an empty array: paths are appended, and the fallback to the list's single selected file
// applies only while out has no entries. Marked folders are included too.
void YFileSelector::GetSelectedPaths(YStringArray& out) {
    const YString directory = tree->GetSelectedPath(tree->GetCurrentNode());
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->GetEntry(i)->IsSelected())
            out.Add(YFile::CombinePath(directory, list->GetEntry(i)->GetName()));
    if (out.Count() == 0) {
        const YString path = list->GetSelectedFilePath();
        if (!path.IsEmpty()) out.Add(path);
    }
}

// The index stops at the ends instead of wrapping: with 5 entries, a step of 1 from index 4 stays
// at 4, yet change and activation are still posted. With one entry or none the buttons do nothing.
void YFileSelector::OnStep(int32_t step) {
    const int32_t n = list->Count();
    if (n <= 1) return;
    list->SelectItem(YIntRequest::Value(std::clamp(list->GetCurrentIndex() + step, 0, n - 1)), false);
    PostChange();
    PostActivated();
}

// The remainder brings the raw number into range: with 10 entries, 23 picks index 3. The current
// entry can come up again.
void YFileSelector::OnRandom() {
    const int32_t n = list->Count();
    if (n <= 1) return;
    uint32_t pick = GlobalRandom.NextRaw();
    if (pick >= uint32_t(n)) pick %= uint32_t(n);
    list->SelectItem(YIntRequest::Value(int32_t(pick)), true);
    PostChange();
    PostActivated();
}

// The list is refilled before the events go out, so their handlers meet the new directory's files.
// No name is carried over from the old directory.
void YFileSelector::OnTreeSelection(YControlRecord*) {
    UpdateFileList(YString());
    directoryChanged.Post(YControlRecord{nullptr, this, nullptr});
    PostChange();
}

void YFileSelector::OnListSelection(YControlRecord*) {
    PostChange();
}

void YFileSelector::OnListClick(YClickRecord*) {
    entryClicked.Post(YControlRecord{nullptr, this, nullptr});
}

// A file is activated; a folder is entered instead, so with "b" current, the entry "c" leads to
// Navigate("b/c", "").
void YFileSelector::OnListDoubleClick(YClickRecord*) {
    YFileListItem* entry = list->GetEntry(list->GetCurrentIndex());
    if (!entry) return;
    if (!entry->IsDirectory()) {
        PostActivated();
        return;
    }
    Navigate(YFile::CombinePath(tree->GetRelativePath(tree->GetCurrentNode()), entry->GetName()), YString());
}

// Only the first dropped path counts. It is selected but not activated, and if selecting it
// throws, neither event is posted and the drop is refused.
bool YFileSelector::OnDropFiles(const YStringArray& files) {
    if (files.Count() == 0 || !IsEffectivelyEnabled()) return false;
    try {
        SelectPath(files[0]);
        // A drop is the user's move: the window's path field follows.
        directoryChanged.Post(YControlRecord{nullptr, this, nullptr});
        PostChange();
        return true;
    } catch (const YException&) {
        return false;
    }
}

// The base writes its entry first, and the texts set here then replace or complete it.
void YFileSelector::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("File selector"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static(
            "File selector contains a directory tree that you use to move across the file system. In "
            "many cases the range is limited to a sub-tree to maintain better organisation. Next to the "
            "tree you can see the list of files present in the selected directory. There is a splitter "
            "between both of them that you can use to change the width of both of the lists."));
}

void YFileSelector::RestoreWindowState(YXMLItem& element) {
    // The tree's directory first, then the list's selection in it.
    const bool listSaves = list->Has(YControlFlag::EnableSaveState);
    // Two passes over the same element: this one leaves the list out, the second leaves the tree
    // out. Each flag's former value is kept and put back, so a control that was excluded from
    // saving beforehand stays excluded.
    list->Set(YControlFlag::EnableSaveState, false);
    YControl::RestoreWindowState(element);
    list->Set(YControlFlag::EnableSaveState, listSaves);
    // The list must hold the restored directory's files before the second pass, or the saved
    // selection would be looked for among the entries of the previous directory.
    UpdateFileList(YString());
    const bool treeSaves = tree->Has(YControlFlag::EnableSaveState);
    tree->Set(YControlFlag::EnableSaveState, false);
    YControl::RestoreWindowState(element);
    tree->Set(YControlFlag::EnableSaveState, treeSaves);
}
