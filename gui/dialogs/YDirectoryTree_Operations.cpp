// The directory tree's operation buttons: Create, Rename and Delete of the
// selected folder, the quick roots, the drives menu and the favourites menu.

#include "core/YTextInputFilter.h"
#include "gui/dialogs/YEditorDialog.h"
#include <algorithm>
#include <functional>
#include <memory>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YDirectoryOperations.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFavouritePaths.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "runtime/YFile.h"

namespace YDirectoryTreeOperationsDetail {

// One line, vertically centred, left.
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kLeftSide = 0, kBottomSide = 3;
constexpr int32_t kDriveIcon = 44, kFolderIcon = 42, kAddIcon = 12, kRemoveIcon = 13, kFavouritesIcon = 109;
constexpr uint32_t kDrivesColour = 0xff007f1bu, kFavouritesColour = 0xff7f0000u;

// The action goes into a shared function that the button receives as its handler. Clearing TabStop
// takes the button out of the Tab order, and noBackground is inverted because SetBackgroundMode
// takes the opposite sense.
YButton* Button(YControl* parent, const char* id, const char* caption, std::function<void()> action,
                bool noBackground) {
    YButton* button = YButton::ConstructWithHandler(
        parent, YString::FromUtf8(id), YLabelRef(YString::FromUtf8(caption), kSingleLineText),
        std::make_shared<std::function<void()>>(std::move(action)));
    button->SetBackgroundMode(!noBackground);
    button->Clear(YControlFlag::TabStop);
    return button;
}

// Puts the argument in place of {0}: with the name "old", "Rename directory \"{0}\" to" becomes
// "Rename directory "old" to". For plain text, such as dialog titles and error boxes; text that is
// shown as markup goes through FormatMarkup.
YString Format(const char* text, const YString& argument) {
    return YFormatter(YString::Static(text)).AddText(argument).GetResult();
}

// The same for the boxes that show markup: the argument shows as it is.
YString FormatMarkup(const char* text, const YString& argument) {
    return YMarkupFormatter(YString::Static(text)).AddText(argument).GetResult();
}

void ShowError(YControl& control, const YException& e) {
    YDialogServices::Get().ShowErrorBox(control, e.GetMessage());
}

} // namespace YDirectoryTreeOperationsDetail

// Create, Rename and Delete go into the given layout; the left column follows only when the tree
// is rooted at the empty path. The lambdas capture this, so the buttons must not outlive the tree;
// they are made as its children.
void YDirectoryTree::AddOperationButtons(YControlLayout* layout, bool noBackground) {
    namespace d = YDirectoryTreeOperationsDetail;
    if (!layout) layout = new YSideLayout(this, d::kBottomSide);
    layout->Add(*d::Button(
        this, "create", "Create", [this] { OnCreateDirectory(); }, noBackground));
    layout->Add(*d::Button(
        this, "rename", "Rename", [this] { OnRenameDirectory(); }, noBackground));
    layout->Add(*d::Button(
        this, "delete", "Delete", [this] { OnDeleteDirectory(); }, noBackground));
    // A non-empty root path means a tree limited to one folder, which gets no controls for
    // switching to another root.
    if (!GetItemPath(GetRootItem()).IsEmpty()) return;
    // Emptied first so that a second call does not append: the index a button captures below must
    // match the position of its path in this array.
    quickRootPaths.RemoveAll();
    auto* column = new YSideLayout(this, d::kLeftSide);
    for (int32_t i = 0; i < YDirectoryOperations::kQuickRootCount; ++i) {
        quickRootPaths.Add(YDirectoryOperations::GetQuickRootPath(i));
        const char* caption = YDirectoryOperations::kQuickRoots[i].caption;
        column->Add(*d::Button(
            this, caption, caption, [this, i] { OnQuickRoot(i); }, noBackground));
    }
    YButton* drives = d::Button(
        this, "Drives", "Drives", [this] { OnDrivesMenu(); }, noBackground);
    drives->colorize = d::kDrivesColour;
    column->Add(*drives);
    YButton* favourites = d::Button(
        this, "Favourites", "Favourites", [this] { OnFavouritesMenu(); }, noBackground);
    favourites->colorize = d::kFavouritesColour;
    column->Add(*favourites);
}

// The text is both the proposal shown in the editor and the result. It changes only when the
// dialog ends with Ok. Being virtual, this is the one place to override to supply names without a
// dialog.
bool YDirectoryTree::AskName(const YString& title, YString& text) {
    return RunEditDialog(*this, title, text, true, YTextInputFilter::AnyText(), false);
}

// Creates below the selected folder, or below the root when nothing is selected. Success and
// failure share the same ending: the parent is listed again and a folder is selected.
void YDirectoryTree::OnCreateDirectory() {
    YString typed;
    if (!AskName(YString::Static("Enter new directory name"), typed)) return;
    YTreeNode* parentItem = GetCurrentNode() ? GetCurrentNode() : GetRootNode();
    if (!parentItem) return;
    const YString parentPath = GetItemPath(parentItem);
    YString created;
    try {
        // When this throws, created stays empty, which the selection step below uses to tell
        // failure from success.
        created = YDirectoryOperations::Create(parentPath, typed);
    } catch (const YException& e) {
        YDirectoryTreeOperationsDetail::ShowError(*this, e);
    }
    auto* item = static_cast<YDirectoryTreeItem*>(parentItem);
    // Dropping the children and clearing the load bits makes the next access read the disk again.
    // Without the reset, a parent once probed as empty would still count as a leaf and the new
    // folder would not appear. The parent item itself survives, so the selection can start from
    // it.
    item->ReleaseChildren();
    item->loadState = 0;
    // After creating "b" in "/a" this selects the new folder's path; after an error it selects
    // "/a" again.
    SelectFullPath(created.IsEmpty() ? parentPath : created, true);
    Refresh();
}

// Renames on disk first and touches the item only if that succeeded, so a failed rename leaves the
// row as it was. The root is excluded because its path comes from basePath and not from a name.
void YDirectoryTree::OnRenameDirectory() {
    auto* item = GetCurrentItem();
    if (!item || item == GetRootItem()) return;
    YString typed = item->name;
    if (!AskName(YDirectoryTreeOperationsDetail::Format("Rename directory \"{0}\" to", item->name), typed))
        return;
    try {
        const YString renamed = YDirectoryOperations::Rename(GetItemPath(item), typed);
        // Full paths are joined from the names down the tree, so changing this one name also
        // corrects the paths of the children already listed. A result of "/a/new" is stored as
        // "new". The label holds its own text and has to be set as well.
        item->name = YFile::GetFileName(renamed);
        item->displayText = item->name;
        item->label.SetText(item->name);
    } catch (const YException& e) {
        YDirectoryTreeOperationsDetail::ShowError(*this, e);
        return;
    }
    Refresh();
    // The same item stays selected, but its path is different now, so listeners have to be told.
    selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
}

// The order is check, question, disk, tree. The row goes only after the deletion on disk has
// succeeded; a refusal, a "no" or an error leaves the tree unchanged.
void YDirectoryTree::OnDeleteDirectory() {
    auto* item = GetCurrentItem();
    if (!item) return;
    const YString path = GetItemPath(item);
    // The root row, the root folder, mount points and system folders are
    // refused before anything is asked.
    if (!YDirectoryOperations::CanDelete(path, GetItemPath(GetRootItem()))) {
        YDialogServices::Get().ShowErrorBox(
            *this, YDirectoryTreeOperationsDetail::Format(YDirectoryOperations::kCannotDelete, path));
        return;
    }
    const YString question = YDirectoryTreeOperationsDetail::FormatMarkup(
        "Are you sure you want to delete directory<p><p "
        "singleline=1><cred>{0}</cred><p><p>and all subdirectories?",
        item->name);
    constexpr int32_t kNoIsDefault = 1;
    if (!YDialogServices::Get().ShowQuestionBox(*this, question, kNoIsDefault)) return;
    try {
        YDirectoryOperations::Delete(path, GetItemPath(GetRootItem()));
    } catch (const YException& e) {
        YDirectoryTreeOperationsDetail::ShowError(*this, e);
        return;
    }
    RemoveItem(item);
    Refresh();
    selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
}

// Takes the item out of its parent's list without reading the disk again. The root has no parent
// and is left alone.
void YDirectoryTree::RemoveItem(YTreeNode* item) {
    YTreeNode* parentItem = item->parent;
    if (!parentItem) return;
    // The selection has to move while the item is still in the tree, also when it lies deeper
    // inside the item, or it would point into the removed branch.
    if (GetCurrentNode() == item || item->IsAncestorOf(GetCurrentNode())) {
        // The previous sibling's last open descendant, else the parent.
        YTreeNode* next = item->previousSibling ? item->previousSibling : parentItem;
        // With A open and holding A1 and A2, removing its next sibling B selects A2, the row just
        // above B. If A is removed and has no previous sibling, the parent is selected; the first
        // test keeps the loop from descending from the parent back into the item.
        while (next != parentItem && next->IsOpen() && next->children.Count())
            next = next->children[next->children.Count() - 1];
        SelectRow(RowOf(next), false);
    }
    for (int32_t i = 0; i < parentItem->children.Count(); ++i)
        if (parentItem->children[i] == item) {
            parentItem->children.RemoveAt(i, false, true);
            break;
        }
    // The visible rows are derived from the nodes, so they are rebuilt after the child list has
    // changed.
    RebuildRows();
}

void YDirectoryTree::OnQuickRoot(int32_t index) {
    if (index < 0 || index >= quickRootPaths.Count()) return;
    SetRoot(quickRootPaths[index], true, true);
}

// The tree owns one popup menu at a time. Storing a new one destroys the previous one, so a
// returned menu pointer is valid only until the next menu replaces it.
YControl* YDirectoryTree::ReplaceMenu(YControl* menu) {
    popupMenu.reset(menu);
    return menu;
}

// Each row's value is its index in menuPaths, so the array must stay unchanged until the choice is
// handled. With no drives the result is null and the previous popup menu stays in place.
YControl* YDirectoryTree::OnDrivesMenu() {
    menuPaths.RemoveAll();
    YDirectoryOperations::GetDrives(menuPaths);
    if (menuPaths.Count() == 0) return nullptr;
    auto* menu = new YMenu(this, YString::Static("DrivesMenu"));
    for (int32_t i = 0; i < menuPaths.Count(); ++i) {
        YListItem* row =
            YListItem::FromTextAndIcon(menuPaths[i], YDirectoryTreeOperationsDetail::kDriveIcon, i, false);
        menu->AddItem(row);
    }
    ReplaceMenu(menu);
    // Without a native root window the menu is built and returned but not shown; the caller can
    // then pass a value to OnDriveChosen itself.
    if (YControl::GetRoot() && YControl::GetRoot()->Has(YControlFlag::HasNativeWindow)) {
        if (menu->ShowModal() == 1) OnDriveChosen(int32_t(menu->resultId));
    }
    return menu;
}

// Values outside the current menuPaths are ignored, which also covers a call made before a menu
// was filled.
void YDirectoryTree::OnDriveChosen(int32_t value) {
    if (value < 0 || value >= menuPaths.Count()) return;
    SetRoot(menuPaths[value], true, true);
}

YString YDirectoryTree::FavouritesFile() const {
    return favouritesPath.IsEmpty() ? YFavouritePaths::GetDefaultPath(GetModule()) : favouritesPath;
}

// Reads the favourites again for each menu. Rows carry their index and the two commands carry
// fixed values: with three favourites the values are 0, 1, 2, 10000 and 10001.
YControl* YDirectoryTree::OnFavouritesMenu() {
    namespace d = YDirectoryTreeOperationsDetail;
    YFavouritePaths favourites(FavouritesFile());
    menuPaths.RemoveAll();
    for (const YString& path : favourites.ReadMenuPaths()) menuPaths.Add(path);
    auto* menu = new YMenu(this, YString::Static("FavouritesMenu"));
    for (int32_t i = 0; i < menuPaths.Count(); ++i)
        menu->AddItem(YListItem::FromTextAndIcon(menuPaths[i], d::kFolderIcon, i, false));
    // The separator divides favourites from commands, so an empty list gets none.
    if (menuPaths.Count()) menu->AddSeparator();
    menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Add selected directory to favourites"),
                                             d::kAddIcon, kAddFavourite, false));
    menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Remove selected directory from favourites"),
                                             d::kRemoveIcon, kRemoveFavourite, false));
    ReplaceMenu(menu);
    if (YControl::GetRoot() && YControl::GetRoot()->Has(YControlFlag::HasNativeWindow)) {
        if (menu->ShowModal() == 1) OnFavouriteChosen(int32_t(menu->resultId));
    }
    return menu;
}

// The two command values are tested before the value is taken as an index into menuPaths. Add and
// Remove work on the selected folder; an index opens that favourite.
void YDirectoryTree::OnFavouriteChosen(int32_t value) {
    namespace d = YDirectoryTreeOperationsDetail;
    YFavouritePaths favourites(FavouritesFile());
    YDialogServices& dialogs = YDialogServices::Get();
    const YString selected = GetItemPath(GetCurrentNode());
    try {
        if (value == kAddFavourite) {
            favourites.ReadMenuPaths();
            if (!favourites.Add(selected))
                dialogs.ShowInformationBox(*this, d::FormatMarkup(YFavouritePaths::kAlreadyPresent, selected),
                                           YString::Static("Favourites"));
        } else if (value == kRemoveFavourite) {
            if (!favourites.Remove(selected))
                dialogs.ShowInformationBox(*this, d::FormatMarkup(YFavouritePaths::kNotPresent, selected),
                                           YString::Static("Favourites"));
        } else if (value >= 0 && value < menuPaths.Count()) {
            // A copy, so the path does not depend on menuPaths while the calls below notify
            // listeners.
            const YString path = menuPaths[value];
            if (YFile::IsDirectory(path)) {
                // A favourite may lie outside the current root, so the tree first goes back to the
                // whole machine and then walks down to the folder.
                SetRoot(YString(), true, true);
                SelectFullPath(path, true);
            } else if (dialogs.ShowQuestionBox(*this,
                                               d::FormatMarkup(YFavouritePaths::kMissingQuestion, path), 0)) {
                // Reached when the folder is no longer a directory and the user agreed to drop it;
                // the tree keeps its root and selection.
                favourites.Remove(path);
            }
        }
    } catch (const YException& e) {
        d::ShowError(*this, e);
    }
}
