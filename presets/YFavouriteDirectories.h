#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"

// The favourite directories of the file parameters ("FavoriteDirectories.xml"
// in the product's per-user data folder, shared by every file parameter):
// the file, the entries of the selector's "Favourites" menu and what a
// choice does. The menu's drawing belongs to the GUI.
// Threads: the UI thread.
class YFavouriteDirectories {
public:
    struct Entry {
        // Relative to the parameter's base folder, or absolute when global.
        YString path;
        bool global = false;
    };
    struct MenuEntry {
        YString text;
        int32_t value = 0;
        bool separator = false;
    };
    static constexpr int32_t kMenuAction = 10000;

    // The per-user file; tests may point the collection at another.
    explicit YFavouriteDirectories(const YString& filePath = GetDefaultPath());
    static YString GetDefaultPath();

    // Reads the file; a missing or damaged file gives the entries read so far.
    void Load();
    // Writes the tree as read, with the changes of Choose: whatever else the
    // file holds stays.
    void Save() const;
    const std::vector<Entry>& GetEntries() const noexcept { return entries; }

    // The last favourite equal to value (case and accents ignored), or -1.
    int32_t FindCurrent(const YString& value) const;
    // One entry per favourite ("default" for the empty path), a separator
    // when there is one, then "Create new favorite" or "Delete this favorite".
    std::vector<MenuEntry> GetMenuEntries(const YString& value) const;
    // Carries out a menu result: a favourite's position sets value and global
    // from it (true returned: the parameter changed); the action appends the
    // value, or deletes its favourite by writing every other one again, and
    // saves the file.
    bool Choose(int32_t result, YString& value, bool& global);

private:
    void AppendDir(const Entry& entry);

    YString path;
    std::vector<Entry> entries;
    YXMLItem tree{YString("FavoriteDirectories")};
};
