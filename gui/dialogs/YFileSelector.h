#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "gui/controls/YStaticControls.h"
#include "runtime/YEvent.h"

class YDirectoryTree;
class YFileList;
class YFileTypeFilterList;
class YSplitter;

// The file browser control: a directory tree and the file list of its
// selected directory side by side, kept in step, with optional stepping
// buttons, Rename and Delete, folder operations and file drops.
// Threads: the GUI thread.
class YFileSelector : public YPanel {
public:
    static constexpr uint16_t kCaptions = 0x01, kDirectoryOperations = 0x02, kFileOperations = 0x04,
                              kDecorateTree = 0x08, kFileIcons = 0x10, kNoIconsForOneExtension = 0x20,
                              kListOnly = 0x40, kStepButtons = 0x80;

    YFileSelector(YControl* parent, const YString& id, const YString& rootPath,
                  const YFileTypeFilterList* filterList, uint16_t flags);
    ~YFileSelector() override;

    YDirectoryTree& GetTree() const noexcept { return *tree; }
    YFileList& GetList() const noexcept { return *list; }
    // Null with the list alone.
    YSplitter* GetSplitter() const noexcept { return splitter; }
    // Lists the tree's selected directory (the root without one) and selects
    // name in it.
    void UpdateFileList(const YString& nameToSelect);
    // Keeps the selected file when the new filter still lists it.
    void SetFilter(const YFileTypeFilterList* filterList);
    void SetMinVisibleRows(int32_t rows);
    void SetRootPath(const YString& path, bool labelFromPath);
    // Below the root; stops at the deepest existing directory.
    void Navigate(const YString& relativeDirectory, const YString& name);
    void SelectPath(const YString& absolutePath);
    void SelectFile(const YString& relativePath);
    // The marked entries' paths, else the selected file's.
    void GetSelectedPaths(YStringArray& out);
    // Previous (-1) and Next (+1), stopping at the ends.
    void OnStep(int32_t step);
    void OnRandom();

    bool OnDropFiles(const YStringArray& files) override;
    void GetHelpEntry(YXMLItem& item) override;
    void RestoreWindowState(YXMLItem& element) override;

    // The tree's selection, forwarded.
    YEvent<YControlRecord> directoryChanged;
    // A left click on the list.
    YEvent<YControlRecord> entryClicked;
    // A file double-clicked, or a step.
    YEvent<YControlRecord> entryActivated;
    // Raised at once whenever the list shows its entries anew: listed
    // again, or an entry deleted.
    YEvent<YControlRecord> listChanged;
    bool rootPathWasEmpty = false;

private:
    void OnTreeSelection(YControlRecord*);
    void OnListSelection(YControlRecord*);
    void OnListClick(YClickRecord*);
    void OnListDoubleClick(YClickRecord*);
    void PostChange();
    void PostActivated();

    const YFileTypeFilterList* filterList = nullptr;
    uint16_t flags = 0;
    YSplitter* splitter = nullptr;
    YDirectoryTree* tree = nullptr;
    YFileList* list = nullptr;
};
