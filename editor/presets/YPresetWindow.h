#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/controls/YListControl.h"
#include "gui/controls/YTreeControl.h"
#include "gui/core/YControl.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetWindowModel.h"

class YButton;
class YEdit;
class YMenu;
class YPresetManager;
class YPresetWindow;
class YSwitchItem;

// The folder tree of the preset window. Presets dragged from the list land
// on the folder under the pointer.
class YPresetFolderTree : public YTreeControl {
public:
    YPresetFolderTree(YControl* parent, YPresetWindow& window);

    bool OnDragOver(YControl* source, const YString& text, YPoint at) override;
    bool OnDrop(YControl* source, const YString& text, YPoint at) override;
    // The node of the row under a point of the control; null above or below
    // the rows and while the rows have no height yet.
    YTreeNode* NodeAt(YPoint at) const;

private:
    YPresetWindow& window;
};

// The preset list of the preset window: one row per listed preset; a drag
// out of it carries "preset" to the folder tree.
class YPresetList : public YListControl {
public:
    YPresetList(YControl* parent, YPresetWindow& window);
    void OnDragFinished(YControl* target, const YString& text, YPoint at, bool accepted) override;
    bool OnItemDoubleClick(int32_t index) override;

private:
    YPresetWindow& window;
};

// The preset management window of one preset collection: the index's
// folders as a tree, the selected folder's presets as a list with search,
// favourites and sorting, and the folder, preset, backup and export
// operations. Every change goes through the model, which writes the index
// at once; a failed one shows its message and reads the index again.
// Threads: the GUI thread.
class YPresetWindow : public YControl, private YPresetNamePrompt {
public:
    // A top-level window owned by parent's window; showing it is the caller's.
    YPresetWindow(YPresetManager& collection, YControl& parent);
    ~YPresetWindow() override;

    void Refresh() override;
    // Restores everything but the list, fills the list for the restored
    // folder, restores the list, then selects the pending preset.
    void RestoreWindowState(YXMLItem& element) override;

    void RebuildFolderTree();
    // Selects the folder of the preset at path (as the collection keeps the
    // current preset) and its row; false when no listed preset has the path.
    bool SelectPresetPath(const YString& path);

    // --- Folders ---
    void AddFolder();
    void RenameFolder();
    void DeleteFolder();
    void OpenAllFolders();
    void CloseAllFolders();
    void MovePresetToFolder(YTreeNode* folder);
    void ExportFolder();
    void ImportFolder();
    void Backup();
    void Restore();

    // --- Presets ---
    void LoadSelectedPreset();
    void LoadRandomListedPreset();
    void LoadPreviousListedPreset();
    void LoadNextListedPreset();
    void AddPreset();
    void RenamePreset();
    void ReplacePreset();
    void DeletePreset();
    void ToggleFavourite();
    void EditPresetInfo();
    void ClearSearch();
    void ShowPresetInfo();
    void MovePresetInList(YListEventRecord* record);
    void SubmitPreset();
    void DownloadPresets();

    // The shown folder again after a drag from the list ended.
    void EndPresetDrag();

    YPresetWindowModel& GetModel() noexcept { return model; }
    YPresetFolderTree* GetFolderTree() const noexcept { return tree; }
    YPresetList* GetPresetList() const noexcept { return list; }
    YEdit* GetSearchField() const noexcept { return search; }
    YEdit* GetInfoField() const noexcept { return info; }
    // The folder path a tree node stands for.
    static const YString& PathOf(const YTreeNode* node);

    bool NamedPresets = true;
    bool AutoOpen = false;
    bool ShowFavourite = false;
    bool Sort = false;

    // Names typed into the window's name dialogs: refused with a message
    // when they could not name a preset or folder (path separators, '~',
    // control characters, "." and ".."). The window's edit dialogs use it.
    static bool CheckTypedName(YControl& owner, const YString& name);

private:
    bool AskName(YString& name, YString& infoText) override;
    // A change to the index: its YException shows in a box, then the index
    // is read again and the tree rebuilt.
    void Changing(const std::function<void()>& change);
    // A load or a step: its YException shows in a box, nothing else changes.
    void Reading(const std::function<void()>& action);
    // The file window under "File_" + dialogId with one file type; false
    // when cancelled or nothing was chosen.
    bool AskPath(const char* dialogId, const char* title, bool save, const char* fileType,
                 const char* extension, YString& path);
    void SelectFolderNode(YTreeNode* node);
    void FillTree();
    void FillList();
    void UpdateButtons();
    void OnFolderSelected(YControlRecord*);
    void OnListSelection(YControlRecord*);
    void OnEnter(YControlRecord*);
    void OnSearchChanged(YControlRecord*);
    int32_t SelectedRow() const;
    void SelectRowAndLoad(int32_t row);
    YSwitchItem* AttachSwitch(YControl& control, const char* id, const YString& caption, bool* state,
                              int32_t icon, std::function<void()> action);

    YPresetManager& collection;
    YPresetWindowModel model;
    YPresetFolderTree* tree = nullptr;
    YPresetList* list = nullptr;
    YEdit* search = nullptr;
    YEdit* info = nullptr;
    YButton *folderAdd = nullptr, *folderRename = nullptr, *folderDelete = nullptr, *importButton = nullptr;
    YButton *loadButton = nullptr, *renameButton = nullptr, *replaceButton = nullptr, *deleteButton = nullptr,
            *submitButton = nullptr;
    // The folder paths of the last built tree, to rebuild only when they change.
    YString treeShape;
    YString shownFolder;
    YString pendingPreset;
    bool refreshing = false;
};

// The collection's one preset management window: the presets button's
// toggle opens it, or closes it while it is shown.
class YPresetWindowHolder {
public:
    YPresetWindowHolder() = default;
    ~YPresetWindowHolder();
    YPresetWindowHolder(const YPresetWindowHolder&) = delete;
    YPresetWindowHolder& operator=(const YPresetWindowHolder&) = delete;

    YPresetWindow* Get() const noexcept { return window.get(); }
    void Close();

private:
    friend bool ShowPresetsWindow(YPresetWindowHolder&, YPresetManager&, YControl&, bool);
    std::unique_ptr<YPresetWindow> window;
};

// Closes the held window when it is shown; otherwise makes a new one for
// parent and shows it (modeless when owned or when parent's window was
// itself shown as a window). True when a window is open afterwards.
bool ShowPresetsWindow(YPresetWindowHolder& holder, YPresetManager& collection, YControl& parent, bool owned);

// The compact presets menu on parent, run modally: at most 100 top-level
// presets, "Add", "Presets" and, when asked, "Edit". 1 when "Presets" was
// chosen, -1 for "Edit", else 0 (a preset loaded or added, or nothing).
int32_t ShowPresetsMenu(YPresetManager& collection, YControl& parent, bool withEdit);
// The menu's rows, in that order.
void AddPresetsMenuEntries(YPresetManager& collection, YMenu& menu, bool withEdit);

class YPresetsBar;
// The bar's presets button toggles the holder's window; a load from the
// bar closes it.
void ConnectPresetsWindow(YPresetsBar& bar, YPresetManager& collection, YPresetWindowHolder& holder);
