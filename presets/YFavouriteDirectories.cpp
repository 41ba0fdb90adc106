/*
 * Keeps each favourite twice: in entries, which answers lookups and the menu, and as a Dir item in
 * the XML tree, which is what goes to disk. Load fills the tree from the file and derives entries
 * from it; Choose changes both together and then saves. Menu results are positions in entries, so
 * a result belongs to the list its menu was built from, and a Load or a change in between makes it
 * point elsewhere.
 */
#include "presets/YFavouriteDirectories.h"

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "io/module/YModule.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetManager.h"
#include "runtime/YFile.h"

namespace {

// A list of folders, a few hundred elements at most.
constexpr YXMLLoadLimits kLoadLimits{.nodes = 20000, .text = int64_t(4) << 20, .inflated = int64_t(4) << 20};

} // namespace

YFavouriteDirectories::YFavouriteDirectories(const YString& filePath) : path(filePath) {}

YString YFavouriteDirectories::GetDefaultPath() {
    return YModule::GetDataPath_File_User(YString("FavoriteDirectories.xml"), false);
}

// Both copies are emptied and the root is named again before the file is touched, so an early
// return or an exception never leaves favourites of an earlier load behind.
void YFavouriteDirectories::Load() {
    entries.clear();
    tree.Clear();
    tree.SetName(YString("FavoriteDirectories"));
    try {
        if (YFile::GetSize(path) > kMaxPresetFileBytes) return;
        YXMLDocument::LoadFile(tree, path, kLoadLimits);
    } catch (const YException&) {
    }
    static const YHashedString pathKey = YHashedString::Copied("Path"),
                               globalKey = YHashedString::Copied("Global");
    // Runs after a failed load too, over whatever items the tree received before the exception.
    YXMLSubItemIterator dirs(tree, YString("Dir"));
    while (dirs.Next()) {
        const YXMLItem& dir = *dirs.Current();
        Entry entry;
        const YXMLAttribute* stored = dir.FindAttribute(pathKey);
        // An item without a Path attribute gives its own value as the path; a Path that is present
        // but empty still counts, as the empty path is a valid favourite.
        entry.path = stored ? stored->GetValue().GetString() : dir.GetValue().GetString();
        const YXMLAttribute* global = dir.FindAttribute(globalKey);
        entry.global = global && global->GetValue().GetInt() != 0;
        entries.push_back(entry);
    }
}

// Extends the tree alone; the caller keeps entries in step.
void YFavouriteDirectories::AppendDir(const Entry& entry) {
    static const YHashedString pathKey = YHashedString::Copied("Path"),
                               globalKey = YHashedString::Copied("Global");
    YXMLItem& dir = tree.AddSubItem(YString("Dir"));
    YVariant text, flag;
    text.SetText(entry.path);
    dir.SetAttribute(pathKey, text);
    flag.SetInt(entry.global ? 1 : 0);
    dir.SetAttribute(globalKey, flag);
}

void YFavouriteDirectories::Save() const {
    YFile::CreatePath(YFile::GetDirectory(path));
    YXMLDocument::SaveToTextFile(tree, path, false);
}

int32_t YFavouriteDirectories::FindCurrent(const YString& value) const {
    int32_t current = -1;
    // The loop runs on after a match, so the last duplicate wins: for "A", "B", "a" and the value
    // "a" it gives 2. Choose then deletes that one, and the next menu still offers to delete the
    // other.
    for (size_t i = 0; i < entries.size(); i++)
        if (CompareTextNoCase(entries[i].path, value) == 0) current = int32_t(i);
    return current;
}

std::vector<YFavouriteDirectories::MenuEntry>
YFavouriteDirectories::GetMenuEntries(const YString& value) const {
    std::vector<MenuEntry> menu;
    // Two favourites give the values 0 and 1, the separator -1 and the action 10000.
    for (size_t i = 0; i < entries.size(); i++)
        menu.push_back({entries[i].path.IsEmpty() ? YString("default") : entries[i].path, int32_t(i), false});
    if (!entries.empty()) menu.push_back({YString(), -1, true});
    menu.push_back({FindCurrent(value) < 0 ? YString("Create new favorite") : YString("Delete this favorite"),
                    kMenuAction, false});
    return menu;
}

bool YFavouriteDirectories::Choose(int32_t result, YString& value, bool& global) {
    if (result < 0) return false;
    // Positions are tested before the action, so kMenuAction is reached only while there are no
    // more than 10000 entries.
    if (result < int32_t(entries.size())) {
        global = entries[size_t(result)].global;
        value = entries[size_t(result)].path;
        return true;
    }
    if (result != kMenuAction) return false;
    const int32_t current = FindCurrent(value);
    if (current < 0) {
        entries.push_back({value, global});
        AppendDir(entries.back());
    } else {
        entries.erase(entries.begin() + current);
        // Nothing ties an entry to its Dir item, so all of them are removed and written anew from
        // entries; other items of the tree are left alone.
        tree.RemoveSubItems(YString("Dir"));
        for (const Entry& entry : entries) AppendDir(entry);
    }
    Save();
    // False although the file was written: value and global are as the caller passed them.
    return false;
}
