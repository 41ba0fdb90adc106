#pragma once
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "gui/controls/YTreeControl.h"

class YBitmap;
class YControlLayout;

// A directory of a directory tree. It lists its sub-directories from the
// disk when it is opened and forgets them when it is closed; whether it has
// any is probed once, at the first sub-directory found.
// Threads: the GUI thread. A large listing of a decorated tree looks for
// its folders' settings files on helper threads that end before it returns.
class YDirectoryTreeItem : public YTreeNode {
public:
    // Load state bits.
    static constexpr uint8_t kLoaded = 0x01, kProbed = 0x02, kProbedEmpty = 0x04;
    // Listing bits, copied by every child.
    static constexpr uint8_t kListFiles = 0x01, kDecorate = 0x02;
    // Opening everything below stops at this depth.
    static constexpr int32_t kMaxDepth = 64;

    // The root item of a path ("" is the whole machine).
    YDirectoryTreeItem(const YString& rootPath, uint8_t listingFlags);
    // A listed entry; its parent reads its ".dirsettings" once all its
    // siblings are listed.
    YDirectoryTreeItem(uint8_t listingFlags, const YString& name, const YString& displayText,
                       bool isDirectory, bool systemFolder, int8_t priority, bool symbolicLink);

    bool HasChildren() override { return !IsLeaf(); }
    void EnsureChildren() override;
    void ReleaseChildren() override;
    bool MayOpenBelow() override { return !symbolicLink && depth < kMaxDepth; }

    bool IsLeaf();
    // Lists the children from the disk (the path is the item's full path).
    void LoadChildren(const YString& path);
    // The root's path joined with the names down to this item.
    YString FullPath() const;
    // The folder's icon when the tree is decorated, looked up the first time
    // its row is shown and kept in its label; null for the root.
    const YBitmap* GetIcon();

    YString name;
    YString displayText;
    bool isDirectory = true;
    bool systemFolder = false;
    bool symbolicLink = false;
    int8_t priority = 0;
    uint8_t loadState = 0;
    uint8_t listingFlags = 0;
    int32_t font = -1;
    // The root's path; only on the root.
    YString basePath;

private:
    void MakeLabel();
    // The font and priority of the folder at path from its ".dirsettings".
    void ReadDirectorySettings(const YString& path);
    void ReadChildrenSettings(const YString& path);

    const YBitmap* icon = nullptr;
    bool iconLooked = false;
};

// The folder browser: a tree of the directories below a root path, listed
// lazily; the empty root path shows the whole machine (the root and the
// home, desktop, documents and downloads folders). With decorate, folders
// show their icons and may carry a ".dirsettings" file that sets their font
// and their place among their siblings.
// Threads: the GUI thread.
class YDirectoryTree : public YTreeControl {
public:
    static constexpr int32_t kDecoratedRowHeight = 18;

    YDirectoryTree(YControl* parent, const YString& id, const YString& rootPath, bool listFiles,
                   bool decorate);

    // A new root; labelFromPath shows the path on the root row, else "Root".
    void SetRoot(const YString& path, bool notify, bool labelFromPath);
    YDirectoryTreeItem* GetRootItem() const noexcept {
        return static_cast<YDirectoryTreeItem*>(GetRootNode());
    }
    YDirectoryTreeItem* GetCurrentItem() const noexcept {
        return static_cast<YDirectoryTreeItem*>(GetCurrentNode());
    }
    YString GetItemPath(const YTreeNode* item) const;
    // Below the root; empty for the root and for no item.
    YString GetRelativePath(const YTreeNode* item) const;
    // The root's path for no item.
    YString GetSelectedPath(const YTreeNode* item) const;
    // Follows the path's parts from the root, listing on the way; the
    // deepest item found with partial, else null when a part is missing.
    YDirectoryTreeItem* FindItemByPath(const YString& relativePath, bool partial);
    void SelectPath(const YString& relativePath, bool notify);
    void SelectFullPath(const YString& fullPath, bool notify);

    // Create, Rename and Delete in layout (null: a new bottom side layout);
    // a tree of the whole machine also gets the quick roots, Drives and
    // Favourites in a column on its left.
    void AddOperationButtons(YControlLayout* layout, bool noBackground);
    void OnCreateDirectory();
    void OnRenameDirectory();
    void OnDeleteDirectory();
    void OnQuickRoot(int32_t index);
    // Fills the menu paths; the menu is kept as the tree's popup menu.
    YControl* OnDrivesMenu();
    void OnDriveChosen(int32_t value);
    YControl* OnFavouritesMenu();
    // A favourite's index, or kAddFavourite or kRemoveFavourite.
    void OnFavouriteChosen(int32_t value);
    static constexpr int32_t kAddFavourite = 10000, kRemoveFavourite = 10001;
    // Asks for a directory name in the edit dialog: false when cancelled.
    virtual bool AskName(const YString& title, YString& text);
    // The favourites file; the module's per-user one unless set.
    YString favouritesPath;
    const YStringArray& GetMenuPaths() const noexcept { return menuPaths; }
    const YStringArray& GetQuickRootPaths() const noexcept { return quickRootPaths; }

    // The list box's attributes and "showroot"; the folders come from the
    // disk, never from "item" elements.
    void ReadAttributes(YXMLItem& element) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    void LoadNode(YTreeNode* node, YXMLItem& item) override;
    // A folder's row shows its icon from the first time it is painted.
    YLabelRef GetNodeLabel(YTreeNode* node) override;

private:
    void InstallRoot(YDirectoryTreeItem* item, bool labelFromPath);
    YControl* ReplaceMenu(YControl* menu);
    YString FavouritesFile() const;
    // Removes an item below the root, handing the selection on.
    void RemoveItem(YTreeNode* item);

    YStringArray quickRootPaths;
    YStringArray menuPaths;
    std::unique_ptr<YControl> popupMenu;
};
