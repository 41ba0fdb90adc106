#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"

class YPresetManager;
class YSearchQuery;
class YXMLItem;

// One folder of the preset window's tree: its name, its path in the index
// (names joined by '~', empty for the root), the presets below it (all of
// them, and those the search accepts) and its sub-folders sorted by name.
struct YPresetFolderNode {
    YString name;
    YString path;
    int32_t total = 0;
    int32_t matching = 0;
    std::vector<YPresetFolderNode> children;
    // "Name (total)", or "Name (matching of total)" while a search is active.
    YString GetLabel(bool searching) const;
};

// One row of the preset list: where its preset lies (the folder path and
// its position among that folder's presets, which survive a reread of the
// index) and what the list shows.
struct YPresetRow {
    YString folderPath;
    int32_t position = 0;
    YString name;
    YString label;
    bool favourite = false;
    // The client's colour swatch of the preset, when it has one.
    bool hasSwatch = false;
    uint32_t swatch = 0;
};

// What the preset management window shows and does, without drawing: the
// folder tree with counts, the list of the current folder with its filters,
// sort and unique names, and the folder and list operations. Every change
// goes through the collection's ChangeIndex, so it is applied to the index
// as it is on disk and written at once; a row whose preset another instance
// changed meanwhile is refused rather than confused with another.
// Threads: the UI thread.
class YPresetWindowModel {
public:
    explicit YPresetWindowModel(YPresetManager& collection) : collection(collection) {}

    // Options of the window.
    bool namedPresets = true;
    bool autoOpen = false;
    bool showFavourite = false;
    bool sort = false;
    // The search field's text; blanks separate words that must all occur.
    YString searchText;
    // The folder whose presets the list shows (path as in YPresetFolderNode).
    YString currentFolder;

    // Rebuilds the tree and the list from the index (reading it when it
    // changed); saves names that the listing made unique. A failed save
    // keeps the rows (WasSaveRefused tells).
    void Refresh();
    bool WasSaveRefused() const noexcept { return saveFailed; }
    const YPresetFolderNode& GetRoot() const noexcept { return root; }
    const std::vector<YPresetRow>& GetRows() const noexcept { return rows; }

    // --- Folders ---
    void AddFolder(const YString& name);
    void RenameFolder(const YString& name);
    // The current folder with everything below it; its parent becomes current.
    void DeleteFolder();
    void MovePresetToFolder(int32_t row, const YString& folderPath);

    // --- Presets of the list ---
    // Loads the row's preset; it becomes current only when the client applied it.
    bool LoadRow(int32_t row);
    // Random, previous (-1) and next (+1) rows; the row loaded, or -1.
    int32_t LoadRandomRow();
    int32_t LoadRelativeRow(int32_t selected, int32_t delta);
    // A new preset from the client in the current folder; false when the
    // client declined (nothing is added then).
    bool AddPreset(const YString& defaultName);
    void RenamePreset(int32_t row, const YString& name, const YString& info);
    // The client's settings into a fresh item that takes the row's place
    // only when the client stored them; name, information and the favourite
    // mark are kept.
    bool ReplacePreset(int32_t row);
    void DeletePreset(int32_t row);
    void ToggleFavourite(int32_t row);
    void EditPresetInfo(int32_t row, const YString& info);
    // A drag inside the list: the row's own preset takes the stored place of
    // the preset at row to. Nothing moves while the list is sorted, filtered,
    // searched or shows sub-folders' presets (rows then differ from storage).
    void MovePresetInList(int32_t from, int32_t to);
    bool CanReorder() const noexcept;

    // --- Online exchange ---
    // The exchange buttons move no preset themselves. Submit reads the row
    // (nothing happens without one) and, like Download, rebuilds the tree
    // from the index with the root folder current.
    void SubmitPreset(int32_t row);
    void DownloadPresets();

    // The sub-item at position from moved to position to (first when to <= 0,
    // last when past the end).
    static void MoveSubItem(YXMLItem& item, int32_t from, int32_t to);
    // The next candidate of a taken name: "X" for the empty name, the next
    // capital letter for a last letter 'A' to 'Y', else " A" appended.
    static YString NextUniqueName(const YString& name);

private:
    // The row's preset in root, checked against the listed name.
    YXMLItem& Resolve(YXMLItem& root, const YPresetRow& row) const;
    YXMLItem& CurrentFolderItem(YXMLItem& root) const;
    const YPresetRow& RowAt(int32_t row) const;
    void SetCurrentPreset(YXMLItem& item);
    void RefreshFromIndex();
    int32_t FillRows(YXMLItem& folder, bool deep, const YSearchQuery* query);

    YPresetManager& collection;
    YPresetFolderNode root;
    std::vector<YPresetRow> rows;
    bool saveFailed = false;
};
