#pragma once
#include "core/YArray.h"
#include "core/YString.h"

class YModule;
class YXMLItem;

// The favourite folders of the directory trees that show the whole machine:
// "FavouritePaths.xml" in the module's per-user data folder, one "Path"
// element per folder in the order they were added. Read afresh for every
// menu and written at once on every change (to a temporary file beside it,
// then renamed), so trees, windows and plug-in instances share it without a
// copy in memory. Paths are compared exactly: Linux paths are case-sensitive.
// The tree's favourites menu and its messages are built on it.
// Threads: the UI thread.
class YFavouritePaths {
public:
    // Largest file that is read; a bigger one counts as unreadable.
    static constexpr int64_t kMaxFileBytes = int64_t(1) << 20;

    // The file: GetDefaultPath of the tree's module, or another for tests.
    explicit YFavouritePaths(const YString& filePath);
    // In the module's per-user data folder; without one, the vendor's.
    static YString GetDefaultPath(const YModule* module);
    const YString& GetFilePath() const noexcept { return path; }

    // Reads the file into the menu paths, sorted; a missing
    // or unreadable file gives none and reports nothing.
    const YStringArray& ReadMenuPaths();
    const YStringArray& GetMenuPaths() const noexcept { return menuPaths; }

    // Appends the folder to the file unless the menu paths read last hold
    // it; returns false then. A file that exists but cannot be read throws
    // and stays untouched; a missing one starts an empty list.
    bool Add(const YString& folder);
    // Removes the first entry equal to the folder; false when there is none.
    // Throws when the file is missing or cannot be read.
    bool Remove(const YString& folder);

    // The texts the tree shows, {0} the folder.
    static constexpr char kAlreadyPresent[] = "Directory '{0}' already is in the Favourites.";
    static constexpr char kNotPresent[] = "Directory '{0}' is not present in the Favourites.";
    static constexpr char kMissingQuestion[] =
        "Directory '{0}' doesn't exist. Do you want to remove it from the favourites?";

private:
    // Reads the file into root: throws when it is missing, too big, or not
    // XML text.
    void Read(YXMLItem& root) const;
    void Write(const YXMLItem& root) const;

    YString path;
    YStringArray menuPaths;
};
