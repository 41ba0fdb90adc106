#pragma once
#include <cstdint>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "gui/controls/YListControl.h"

class YBitmap;
class YControlLayout;
class YFileTypeFilterList;

// One entry of a file list: a file or a sub-directory of the listed
// directory, with the label the list shows for it.
// Threads: the GUI thread.
class YFileListItem : public YListItemInterface {
public:
    static constexpr uint8_t kDirectory = 0x01;

    YFileListItem(const YString& name, const YString& label, uint8_t flags, const YBitmap* fileIcon);

    bool IsDirectory() const noexcept { return (flags & kDirectory) != 0; }
    const YString& GetName() const noexcept { return name; }
    const YString& GetLabelText() const noexcept { return labelText; }
    // Null for the style's own icon.
    const YBitmap* GetFileIcon() const noexcept { return fileIcon; }
    // Takes a new name and the label shown for it.
    void Rename(const YString& newName, const YString& newLabel);
    // The list's order of the name against text (digit runs compare by
    // value wherever they are); 0 when equal.
    int32_t CompareName(const YString& text) const;

    void GetState(uint8_t& state) override;
    bool HasCheckBox() override { return false; }
    void SetHasCheckBox(bool) override {}
    int32_t GetCheckState() override { return 0; }
    void SetCheckState(int32_t) override {}
    bool IsEnabled() override { return true; }
    void SetEnabled(bool) override {}
    bool IsSelected() override { return selected; }
    void SetSelected(bool on) override { selected = on; }
    // The label's minimal height; 0 while the list has no painter.
    int32_t GetHeight(YControl& list, int32_t width, bool current) override;
    void GetLabel(YLabelRef& out, YControl& list, uint8_t state) override;
    bool HasIdText() override { return true; }
    void GetIdText(YString& out) override { out = name; }
    int32_t CompareText(const YString& text) override { return CompareName(text); }

private:
    void MakeLabel();

    YString name;
    YString labelText;
    uint8_t flags = 0;
    const YBitmap* fileIcon = nullptr;
    bool selected = false;
    YLabelRef label;
};

// The files of one directory, filtered by a file-type filter list, in
// natural order with numbers inside names too ("take2" before "take10";
// files before sub-directories), optionally with file-type
// icons; renames and deletes the selected file after asking. It does not
// watch the disk: SetDirectory lists again.
// Threads: the GUI thread.
class YFileList : public YListControl {
public:
    YFileList(YControl* parent, const YString& id, bool showDirectories, bool showIcons);
    ~YFileList() override;

    // Lists the directory's entries; filterList (the caller's, kept) null
    // lists every file.
    void SetDirectory(const YString& directory, const YFileTypeFilterList* filterList);
    const YString& GetDirectory() const noexcept { return directory; }
    // No entries (a directory that cannot be listed).
    void RemoveAllEntries();
    // One filter extension in all: names show without it, and a rename
    // appends it.
    bool IsSingleExtension() const;
    YString MakeItemLabel(const YFileListItem& item) const;
    YFileListItem* GetEntry(int32_t index);
    // Empty unless the selected entry is a file.
    YString GetSelectedFileName();
    YString GetSelectedFilePath();
    // The entry named exactly name, else the first whose name compares
    // equal (case and accents folded, digit runs by value), or -1.
    int32_t FindEntry(const YString& name);

    // Asks, then deletes the selected file; errors go to an error box.
    void DeleteSelected();
    // Asks for a new name, then renames the selected file within its
    // directory; a name that would leave it or is empty is refused.
    void OnRename();
    bool OnDeleteKey() override;
    // "Rename" and "Delete" buttons in layout (null: a new bottom side
    // layout of the list); flat ones have no background.
    void AddRenameDeleteButtons(YControlLayout* layout, bool flat);
    // Asks for the new name in the edit dialog: false when cancelled.
    virtual bool AskNewName(const YString& title, YString& text);

    static constexpr char kBadFileName[] = "\"{0}\" cannot be a file name: it must not be empty, \".\" or "
                                           "\"..\", nor contain '/' or control characters.";

private:
    void SortEntries();

    YString directory;
    bool showDirectories = false;
    bool showIcons = false;
    const YFileTypeFilterList* filterList = nullptr;
    YArray<YListItemInterface*>* entries;
};
