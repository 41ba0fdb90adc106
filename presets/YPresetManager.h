#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "parameters/YCurrentPreset.h"

class YPresetClient;
class YPresetClipboard;

// Largest inflated preset value and largest index, export or backup file that
// the readers accept; more is refused as damaged input.
constexpr int64_t kMaxPresetBytes = int64_t(64) << 20;
constexpr int64_t kMaxPresetFileBytes = int64_t(256) << 20;
// What the preset readers may build of a file. One preset is one plug-in
// state: the state chunk's limits. An index, folder export or backup holds
// a collection, each preset a compressed value of a few kilobytes and a few
// attributes: room for some 25,000 presets and 64 MiB of values.
constexpr YXMLLoadLimits kPresetLoadLimits{
    .nodes = 20000, .text = int64_t(4) << 20, .inflated = int64_t(4) << 20};
constexpr YXMLLoadLimits kPresetCollectionLoadLimits{
    .nodes = 250000, .text = int64_t(64) << 20, .inflated = int64_t(64) << 20};

// One entry of the compact presets menu: a top-level preset (value = its
// position), or "Add" (100000), "Presets" (100001), "Edit" (100002).
struct YPresetMenuEntry {
    YString text;
    YString help;
    int32_t icon = -1;
    int32_t value = 0;
};

// What a collection knew of its index file when it last read or wrote it:
// size, last write (nanoseconds) and the file's identity, so that a rename
// over it by another instance shows even within the same second.
struct YIndexFileStamp {
    int64_t size = 0;
    int64_t lastWrite = 0;
    uint64_t inode = 0;

    // The stamp of the file at path; size -1 when it cannot be inspected.
    static YIndexFileStamp Of(const YString& path);
    bool operator==(const YIndexFileStamp&) const = default;
};

// The preset collection of one preset type: the tree of folders and presets
// kept in one index file, the current preset and the client whose settings
// the presets hold. Several collections of a type (one per plug-in instance,
// in one or several processes) share the index file: every change takes the
// file's lock, reads the file again when another wrote it, applies the change
// to that fresh tree and writes it back atomically (ChangeIndex).
// Threads: the UI thread, under the GUI lock; no lock of its own.
class YPresetManager {
public:
    YPresetManager();
    virtual ~YPresetManager();
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // --- Configuration ---
    // Stores the client every time; a different type or path (case and
    // accents ignored) empties the tree so the next operation reads anew.
    void SetPresetType(YPresetClient* newClient, const YString& type, const YString& explicitPath);
    // A collection is usable when it has a type or an explicit index path.
    bool IsInUse() const noexcept { return !presetType.IsEmpty() || !explicitIndexPath.IsEmpty(); }
    const YString& GetPresetType() const noexcept { return presetType; }
    YPresetClient* GetClient() const noexcept { return client; }

    // --- Index file names ---
    YString GetIndexFileName() const;
    YString GetIndexFilePath(bool machineWide) const;
    YString GetLegacyIndexFileName() const;
    YString GetLegacyIndexFilePath() const;
    const YString& GetLoadedIndexPath() const noexcept { return indexFilePath; }

    // --- The tree and its file ---
    YXMLItem& GetIndexRoot() noexcept { return indexRoot; }
    // Brings the tree up to date with the file: nothing when the stamp still
    // matches; otherwise reads into a scratch tree and takes it only when
    // complete, with the legacy and machine-wide files as first-time
    // fall-backs. Never throws; a damaged file keeps the tree as it was and
    // is copied aside before the next write.
    void LoadPresetIndex();
    // Reads the file again whatever the stamp says (drops failed changes)
    // and writes it back in compact form when it held presets that were
    // not; a missing file leaves the tree as it was.
    void ReloadPresetTree();
    // Writes the tree (mark, compress, atomic save, stamp). Throws when the
    // file changed on disk since it was read: use ChangeIndex for changes.
    void SavePresetIndex();
    // Under the index file's lock: brings the tree up to date, applies change
    // to it and writes it when change returns true. A YException from change
    // or the write reaches the caller and the tree is read again from disk.
    void ChangeIndex(const std::function<bool(YXMLItem& root)>& change);
    bool WasIndexDamaged() const noexcept { return damagedIndex; }
    const YIndexFileStamp& GetStamp() const noexcept { return stamp; }
    int32_t StampIndexFile();

    // --- Trees (static) ---
    // Whether item is an element named name ("preset", "Directory"), case ignored.
    static bool IsTreeItem(const YXMLItem& item, const char* name);
    // Compact form: flattens "ONLINE EXCHANGE", compresses every named
    // preset; non-zero when the tree changed. A nameless preset with content
    // stops it with 0.
    static int32_t CompressPresets(YXMLItem& tree);
    // Appends the presets below item, depth first; the top level skips the
    // folders "Randomizer" and "Randomizer Multi".
    static void ListPresets(YXMLItem& item, std::vector<YXMLItem*>& list, bool topLevel);
    static int32_t FindPresetIndex(YXMLItem& root, const std::vector<YXMLItem*>& list, const YString& path);
    static YString GetPresetPath(YXMLItem& item, const std::vector<YXMLItem*>& list);
    // "Name" of every ancestor below the root and the item's own, joined by '~'.
    static YString GetDirectoryPath(const YXMLItem& item);
    static void CopySharedAttributes(const YXMLItem& source, YXMLItem& target);
    // The full form of a preset item (inflated for a compressed one, at most
    // kMaxPresetBytes); no shared attributes.
    static void ExpandPresetItem(const YXMLItem& item, YXMLItem& target);
    // The folder of a path A~B below root, or null; the empty path is root.
    static YXMLItem* FindFolder(YXMLItem& root, const YString& folderPath);

    // --- Merging trees (restore, import) ---
    // Merges source's presets (matched by key, case ignored; mode 0 keeps,
    // 1 replaces, 2 adds) and folders (matched by name, recursively) into
    // destination; the number of presets added or replaced. A non-negative
    // exchange index marks them. With categories, source folder names become
    // instrument categories by keyword.
    static int32_t MergePresetTrees(YXMLItem& destination, YXMLItem& source, int32_t exchangeIndex,
                                    int32_t mode, bool categories);
    static YString GetPresetKey(const YXMLItem& preset);
    // Throws "Cannot merge presets without names." for an item with sub-items.
    static YString GetPresetContentKey(const YXMLItem& preset);
    static int32_t MarkExchangeIndex(YXMLItem& tree, const YString& text);
    // The category of a folder name, or the name itself.
    static YString GetFolderCategory(const YString& name);

    // --- Random names ---
    // One word of "WORDLIST<list>.txt" in the user data folder (the shipped
    // lists are installed there when missing); the word after a random byte
    // position, so the first line is never drawn. Throws for an empty list.
    static YString PickRandomWord(int32_t list);
    // A word of list 1, a blank and a word of list 2 (drawn first), lower
    // case with a capital first letter.
    static YString MakeRandomPresetName();

    // --- Presets by position among the root's own presets ---
    YXMLItem* FindPresetByPosition(int32_t position);
    void GetPresetByPosition(int32_t position, YXMLItem& target);
    // Labels of the root's own presets, in order, up to maximum entries.
    void CollectPresetLabels(std::vector<YString>& labels, int32_t maximum);

    // --- The presets menu (its drawing belongs to the GUI) ---
    static constexpr int32_t kMenuAdd = 100000;
    static constexpr int32_t kMenuPresets = 100001;
    static constexpr int32_t kMenuEdit = 100002;
    // At most 100 top-level presets, then "Add", "Presets" and, when asked, "Edit".
    std::vector<YPresetMenuEntry> GetPresetsMenuEntries(bool withEdit);
    // Carries out a chosen value (negative: dismissed): loads a preset or
    // adds one and returns 0; 1 for "Presets" (open the window), -1 for "Edit".
    int32_t ChoosePresetsMenuEntry(int32_t value);
    // Opens the folder of the index file in the desktop's file manager
    // (xdg-open with an argument vector, never a shell).
    void OpenPresetsFolder();

    // --- Current preset ---
    YCurrentPreset& GetCurrentPreset() noexcept { return *currentPreset; }
    // Points the collection at a record its owner keeps (null: its own).
    void SetCurrentPresetRecord(YCurrentPreset* record) noexcept {
        currentPreset = record ? record : &ownCurrentPreset;
    }

    // --- Loading and adding ---
    // Loads one preset item into the client (expanded when compressed, with
    // the shared attributes, the preset mark set meanwhile); the current
    // preset is not changed here.
    bool LoadPresetItem(YXMLItem& item);
    // Loads the listed preset at position and makes it current only when the
    // client applied it.
    bool LoadListedPreset(int32_t position);
    // The client stores its settings as a new preset at the end of the root;
    // false when it declined. The name it sets must pass CheckIndexName.
    bool AddPreset(const YString& nameProposal);
    bool LoadRelativePreset(int32_t delta);
    bool LoadRandomPreset();
    // New settings mixed from the collection's presets (the Random button):
    // a first preset chosen by weight or at random, further presets mixed
    // into it, the shared attributes, then the client's load. The folders
    // "Randomizer" and "Randomizer Multi" and their attributes steer it.
    // 0 when the result did not count as loaded; else the number N of
    // presets found, or N x N for "Randomizer Multi" (held to INT32_MAX).
    int32_t GenerateRandomSettings();

    // --- Clipboard ---
    // The client's settings as "$" and base64 (or XML text with readable).
    bool ClipboardCopy(YPresetClipboard& clipboard, bool readable);
    // Parses the clipboard text and hands the tree to the client; refuses a
    // tree whose root is not named after the preset type. The current preset
    // stays as it was.
    bool ClipboardPaste(YPresetClipboard& clipboard);

    // Raised after a preset or the clipboard was applied to the client.
    std::function<void()> presetLoaded;
    std::function<void()> randomPresetLoaded;
    // Raised by every Random mix once it has left the collection without a
    // current preset, before randomPresetLoaded (also when nothing loaded).
    std::function<void()> changed;

    YString probabilitySuffix;
    YString fileFilterName;
    YString fileFilterExtension;
    YString defaultCaption;
    YString onlineExchangeURL;

private:
    // Reads path into a scratch tree; true when it was read completely.
    bool ReadIndexFile(const YString& path, YXMLItem& scratch) const;
    void TakeTree(YXMLItem& scratch);
    // Compresses the tree just taken and, when that changed it, writes it
    // over the file that was read (read is its stamp then).
    void WriteBackCompressed(const YIndexFileStamp& read);
    void KeepDamagedCopy();
    void WriteIndex();
    void MakeCurrent(YXMLItem& item, const std::vector<YXMLItem*>& list);

    YString presetType;
    YString explicitIndexPath;
    YPresetClient* client = nullptr;
    YCurrentPreset ownCurrentPreset;
    YCurrentPreset* currentPreset = &ownCurrentPreset;
    YXMLItem indexRoot;
    YString indexFilePath;
    YIndexFileStamp stamp;
    // The file at indexFilePath could not be read; it is copied aside before
    // anything is written over it.
    bool damagedIndex = false;
    // This collection holds the index file's lock (a second flock from the
    // same process would wait for itself).
    bool holdingLock = false;
    struct HeldLock {
        bool& flag;
        explicit HeldLock(bool& held) : flag(held) { flag = true; }
        ~HeldLock() { flag = false; }
        HeldLock(const HeldLock&) = delete;
        HeldLock& operator=(const HeldLock&) = delete;
    };
};
