/*
 * Drives YPresetWindowModel the way a preset window would: set its public fields, call Refresh,
 * then work on rows by their position in the list. Window bundles a test client, a manager and a
 * model. Tests edit the index tree directly, call Write to store and list it, and compare the row
 * names. Windows with the same type share one index on disk, so a second one shows what was really
 * saved or plays another running instance. Each test creates its YPresetTestFolders before the
 * first Window.
 */
#include "presets/YPresetWindowModel.h"

#include <gtest/gtest.h>

#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"
#include "testing/YPresetTestClient.h"

namespace YPresetWindowModelTestsDetail {

YString W(const char* text) {
    return YString::ConstructAnsi(text);
}

// A collection whose index is built from a tree and written first.
struct Window {
    // The order of these members matters: the model refers to the manager and the manager is given
    // the client's address, so the client is built first and destroyed last.
    YPresetTestClient client;
    YPresetManager manager;
    YPresetWindowModel model{manager};
    explicit Window(const char* type = "window") { manager.SetPresetType(&client, W(type), YString()); }

    YXMLItem& Folder(YXMLItem& parent, const char* name) {
        YXMLItem& item = parent.AddSubItem(W("Directory"));
        YVariant v;
        v.SetText(W(name));
        item.SetAttribute(YHashedString::Copied("Name"), v);
        return item;
    }
    YXMLItem& Preset(YXMLItem& parent, const char* name, const char* info = "") {
        YXMLItem& item = parent.AddSubItem(W("preset"));
        YVariant v;
        v.SetText(W(name));
        item.SetAttribute(YHashedString::Copied("name"), v);
        // Without a text the attribute is left out altogether, which is not the same as an empty
        // "info".
        if (*info) {
            YVariant text;
            text.SetText(W(info));
            item.SetAttribute(YHashedString::Copied("info"), text);
        }
        v.SetDouble(0.5);
        item.SetAttribute(YHashedString::Copied("value"), v);
        return item;
    }
    void Write() {
        // The tree was already edited through GetIndexRoot, so the callback has nothing left to
        // change and just returns true.
        manager.ChangeIndex([](YXMLItem&) { return true; });
        model.Refresh();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const YPresetRow& row : model.GetRows()) names.push_back(row.name.ToUtf8());
        return names;
    }
};

} // namespace YPresetWindowModelTestsDetail

using YPresetWindowModelTestsDetail::W;
using YPresetWindowModelTestsDetail::Window;

// Names are made unique within a folder, ignoring case: the third "pad" finds "Pad" and "Pad A"
// taken and becomes "pad B", keeping its own spelling.
TEST(YPresetWindowModelTests, ListingMakesNamesUniqueAndSavesThem) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    for (const char* name : {"Pad", "Pad", "pad"}) window.Preset(root, name);
    YXMLItem& empty = window.Folder(root, "E");
    for (int i = 0; i < 3; i++) window.Preset(empty, "");
    YXMLItem& letters = window.Folder(root, "L");
    for (const char* name : {"Z", "Z", "Y", "Y"}) window.Preset(letters, name);
    window.Write();
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Pad", "Pad A", "pad B"}));
    window.model.currentFolder = W("E");
    window.model.Refresh();
    // The first empty name may stay; the following ones start at "X" and count on.
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"", "X", "Y"}));
    window.model.currentFolder = W("L");
    window.model.Refresh();
    // The second "Y" steps through the taken names: "Y" leads to "Z", "Z" to "Z A" and that to "Z
    // B", the first one free.
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Z", "Z A", "Y", "Z B"}));
    EXPECT_EQ(YPresetWindowModel::NextUniqueName(W("Z A")), "Z B");

    // A fresh manager reads the index from disk, so these names prove that Refresh stored the new
    // ones.
    Window reader;
    reader.model.Refresh();
    EXPECT_EQ(reader.Names(), (std::vector<std::string>{"Pad", "Pad A", "pad B"}));
}

TEST(YPresetWindowModelTests, TheTreeHidesRandomizerFoldersAndCountsMatches) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    window.Preset(root, "Bass pad");
    window.Preset(window.Folder(root, "randomizer"), "hidden bass");
    YXMLItem& b = window.Folder(root, "b");
    window.Preset(b, "Lead", "bright bass");
    window.Preset(window.Folder(b, "deep"), "Pad");
    window.Folder(root, "A");
    window.Write();
    const YPresetFolderNode& tree = window.model.GetRoot();
    // The count covers the whole sub-tree but skips the randomizer folder, whose name is matched
    // without regard to case: "Bass pad", "Lead" and "Pad" make 3.
    EXPECT_EQ(tree.GetLabel(false), "Root (3)");
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[0].name, "A");
    EXPECT_EQ(tree.children[1].GetLabel(false), "b (2)");
    // Paths join the folder names with '~'; the same form is used for currentFolder and preset
    // IDs.
    EXPECT_EQ(tree.children[1].children[0].path, "b~deep");

    window.model.searchText = W("bass");
    window.model.Refresh();
    // "Bass pad" matches by name and "Lead" by its info text. The hidden preset matches too, but
    // it enters neither number of the label.
    EXPECT_EQ(window.model.GetRoot().GetLabel(true), "Root (2 of 3)");
    // A search lists the whole sub-tree, the randomizer's presets too.
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Bass pad", "hidden bass", "Lead"}));
    // Words separated by a space must all occur, in any order.
    window.model.searchText = W("pad bass");
    window.model.Refresh();
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Bass pad"}));
    window.model.searchText = YString();
    // With autoOpen a folder also lists the presets of its sub-folders, so "Pad" from "b~deep"
    // appears under "b".
    window.model.autoOpen = true;
    window.model.currentFolder = W("b");
    window.model.Refresh();
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Lead", "Pad"}));
    window.model.showFavourite = true;
    window.model.Refresh();
    EXPECT_TRUE(window.Names().empty());
}

TEST(YPresetWindowModelTests, FolderOperationsChangeTheIndexOnDisk) {
    YPresetTestFolders folders;
    Window window;
    window.model.Refresh();
    // The trailing space is kept, and the new folder becomes the current one, so the preset added
    // next goes into it.
    window.model.AddFolder(W("New folder "));
    EXPECT_EQ(window.model.currentFolder, "New folder ");
    ASSERT_TRUE(window.model.AddPreset(W("inside")));
    window.model.RenameFolder(W("Kept"));
    EXPECT_EQ(window.model.currentFolder, "Kept");
    // Renaming the folder moves currentFolder along but leaves the ID of the current preset with
    // the old folder name.
    EXPECT_EQ(window.manager.GetCurrentPreset().presetID, "New folder ~inside");
    for (const char* bad : {"", "a~b"})
        ExpectThrows([&] { window.model.AddFolder(W(bad)); }, "The name cannot be empty or contain '~'.");
    Window reader;
    reader.model.currentFolder = W("Kept");
    reader.model.Refresh();
    EXPECT_EQ(reader.Names(), (std::vector<std::string>{"inside"}));
    window.model.DeleteFolder();
    // Deleting the current folder falls back to the root, whose path is the empty string.
    EXPECT_EQ(window.model.currentFolder, "");
    // The reader still holds the tree it read before the deletion, so it has to load the index
    // again. The count of 0 shows that the folder's preset went with it.
    reader.manager.LoadPresetIndex();
    EXPECT_EQ(reader.manager.GetIndexRoot().CountSubItems(W("preset")), 0);
    ExpectThrows([&] { window.model.DeleteFolder(); }, "The root folder cannot be deleted.");
}

TEST(YPresetWindowModelTests, ReplaceKeepsIdentityAndTakesNewSettingsOnlyWhenStored) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    window.Preset(root, "first");
    window.Preset(root, "target", "notes");
    window.Preset(root, "last");
    window.Write();
    window.model.ToggleFavourite(1);
    // ReplacePreset asks the client for its present settings, so this value is what gets stored in
    // row 1.
    window.client.value = 0.9;
    ASSERT_TRUE(window.model.ReplacePreset(1));
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"first", "target", "last"}));
    EXPECT_TRUE(window.model.GetRows()[1].favourite);
    // Clearing the value first makes sure that the 0.9 below comes from the stored preset and not
    // from the client's own state.
    window.client.value = 0;
    ASSERT_TRUE(window.model.LoadRow(1));
    EXPECT_EQ(window.client.value, 0.9);
    YXMLItem full;
    window.manager.GetPresetByPosition(1, full);
    // The replaced preset keeps its name, place, favourite mark and info; the settings alone are
    // new.
    EXPECT_EQ(full.GetAttributeText(YHashedString::Copied("info"), YString()), "notes");

    // A client that stores nothing leaves the preset as it was.
    struct Refusing : YPresetTestClient {
        bool SavePreset(YXMLItem&, int32_t, bool, const YString&) override { return false; }
    } refusing;
    window.manager.SetPresetType(&refusing, W("window"), YString());
    EXPECT_FALSE(window.model.ReplacePreset(1));
    // Bringing back the first client lets the row be loaded again. It also matters for lifetime:
    // refusing is declared after window and is destroyed before it.
    window.manager.SetPresetType(&window.client, W("window"), YString());
    window.client.value = 0;
    ASSERT_TRUE(window.model.LoadRow(1));
    EXPECT_EQ(window.client.value, 0.9);
}

TEST(YPresetWindowModelTests, RowOperationsFollowTheirRules) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    window.Folder(root, "f1");
    window.Folder(root, "f2");
    for (const char* name : {"p0", "p1", "p2", "p3", "p4"}) window.Preset(root, name, "info");
    window.Write();
    // Rows count presets alone, so row 0 is the first preset behind the two folders. The moved
    // preset lands in front of p0, not in front of the folders, and the total stays at 5 presets
    // plus 2 folders.
    window.model.MovePresetInList(2, 0);
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"p2", "p0", "p1", "p3", "p4"}));
    EXPECT_EQ(window.manager.GetIndexRoot().GetSubItemCount(), 7);
    EXPECT_EQ(window.manager.GetIndexRoot().GetFirstSubItem()->GetName(), "Directory");

    // An empty info means "leave it" when renaming but "clear it" in EditPresetInfo, so row 0
    // keeps its text and row 1 loses it.
    window.model.RenamePreset(0, W("renamed"), YString());
    window.model.EditPresetInfo(1, YString());
    window.model.ToggleFavourite(2);
    // The second toggle removes the attribute instead of storing a zero, hence the nullptr below.
    window.model.ToggleFavourite(2);
    YXMLItem* item = window.manager.FindPresetByPosition(0);
    EXPECT_EQ(item->GetAttributeText(YHashedString::Copied("name"), YString()), "renamed");
    EXPECT_EQ(item->GetAttributeText(YHashedString::Copied("info"), YString()), "info");
    // The fallback "x" tells an attribute stored as empty from one that is absent.
    EXPECT_TRUE(window.manager.FindPresetByPosition(1)
                    ->GetAttributeText(YHashedString::Copied("info"), W("x"))
                    .IsEmpty());
    EXPECT_EQ(window.manager.FindPresetByPosition(2)->FindAttribute(YHashedString::Copied("Favourite")),
              nullptr);

    window.model.DeletePreset(1);
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"renamed", "p1", "p3", "p4"}));
    // Row 3 is p4, which leaves the root listing with three rows.
    window.model.MovePresetToFolder(3, W("f2"));
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"renamed", "p1", "p3"}));

    // Stepping wraps at both ends: with three rows, one before row 0 is row 2 and one after row 2
    // is row 0. The return value is the row that was loaded.
    EXPECT_EQ(window.model.LoadRelativeRow(0, -1), 2);
    EXPECT_EQ(window.model.LoadRelativeRow(2, 1), 0);
    EXPECT_EQ(window.manager.GetCurrentPreset().presetID, "renamed");
    // When the client declines the load, the result is -1 and the current preset stays the one
    // loaded before.
    window.client.decline = true;
    EXPECT_EQ(window.model.LoadRelativeRow(0, 1), -1);
    EXPECT_EQ(window.manager.GetCurrentPreset().presetID, "renamed");

    // Another instance renames a preset: the stale row is refused.
    Window other;
    other.model.Refresh();
    other.model.RenamePreset(1, W("theirs"), YString());
    // Row 1 is still "p1" in this window but "theirs" on disk. The mismatch throws before anything
    // is deleted, so the list below still has three rows.
    ExpectThrows([&] { window.model.DeletePreset(1); },
                 "The preset has been changed by another instance; the list has been read again.");
    window.model.Refresh();
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"renamed", "theirs", "p3"}));
}

TEST(YPresetWindowModelTests, TheExchangeButtonsRebuildTheTreeFromTheRoot) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    window.Preset(window.Folder(root, "f1"), "inside");
    window.Preset(root, "top");
    window.Write();
    window.model.currentFolder = W("f1");
    window.model.Refresh();
    ASSERT_EQ(window.Names(), (std::vector<std::string>{"inside"}));

    // Without a selected row Submit does nothing; with one it lands on the root.
    window.model.SubmitPreset(-1);
    // The folder shows a single row, so 1 is one past the end and is ignored just like -1.
    window.model.SubmitPreset(1);
    EXPECT_EQ(window.model.currentFolder, "f1");
    window.model.SubmitPreset(0);
    EXPECT_TRUE(window.model.currentFolder.IsEmpty());
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"top"}));

    // Setting the field without Refresh is enough here, because the download goes back to the root
    // and lists it anew.
    window.model.currentFolder = W("f1");
    window.model.DownloadPresets();
    EXPECT_TRUE(window.model.currentFolder.IsEmpty());
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"top"}));
}

TEST(YPresetWindowModelTests, ReorderMovesTheRowsOwnPresetAndOnlyInThePlainListing) {
    YPresetTestFolders folders;
    Window window;
    YXMLItem& root = window.manager.GetIndexRoot();
    // Folders and presets added in turns: rows and stored positions differ.
    window.Preset(root, "p0");
    window.Folder(root, "f1");
    window.Preset(root, "p1");
    window.Folder(root, "f2");
    window.Preset(root, "p2");
    window.Write();
    // Lists the direct children of the root in stored order, folders included. Folders keep their
    // name in "Name" and presets in "name", so the key depends on the element.
    auto stored = [&] {
        std::vector<std::string> order;
        for (YXMLItem* sub = window.manager.GetIndexRoot().GetFirstSubItem(); sub; sub = sub->GetNext())
            order.push_back(
                sub->GetAttributeText(YHashedString::Copied(sub->GetName() == "Directory" ? "Name" : "name"),
                                      YString())
                    .ToUtf8());
        return order;
    };
    window.model.MovePresetInList(2, 0);
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"p2", "p0", "p1"}));
    // Stored before the move: p0, f1, p1, f2, p2. Row 2 is p2 at stored position 4, and it goes
    // directly before p0, the preset of row 0; the folders keep their order.
    EXPECT_EQ(stored(), (std::vector<std::string>{"p2", "p0", "f1", "p1", "f2"}));
    window.model.MovePresetInList(0, 2);
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"p0", "p1", "p2"}));

    // Sorted, favourites only or searching: rows are not stored order.
    struct Case {
        const char* what;
        bool sort, favourite;
        const char* search;
    };
    for (const Case& c : {Case{"sorted", true, false, ""}, Case{"favourites", false, true, ""},
                          Case{"search", false, false, "p"}}) {
        // Two marked presets give the favourites case two rows, so that moving row 1 to row 0 is a
        // real request there. The search "p" likewise keeps all three presets listed.
        window.model.ToggleFavourite(0);
        window.model.ToggleFavourite(1);
        window.model.sort = c.sort;
        window.model.showFavourite = c.favourite;
        window.model.searchText = W(c.search);
        window.model.Refresh();
        // Taken after Refresh, so that the comparison covers the move alone.
        const std::vector<std::string> before = stored();
        window.model.MovePresetInList(1, 0);
        EXPECT_EQ(stored(), before) << c.what;
        // The plain listing has to be back before the marks are taken off: the toggles work by
        // row, and rows 0 and 1 must be the same presets as at the start of the round.
        window.model.sort = window.model.showFavourite = false;
        window.model.searchText = YString();
        window.model.Refresh();
        window.model.ToggleFavourite(0);
        window.model.ToggleFavourite(1);
    }
}

TEST(YPresetWindowModelTests, AFailedSaveDuringARefreshKeepsTheListedNames) {
    YPresetTestFolders folders;
    Window window;
    // Loaded while the path is still free, so the tree to be edited is in memory before the folder
    // blocks the file.
    window.manager.LoadPresetIndex();
    YXMLItem& root = window.manager.GetIndexRoot();
    for (const char* name : {"Pad", "Pad"}) window.Preset(root, name);
    // A folder where the index file should be: it can be neither read nor
    // replaced, so saving the made-unique names fails.
    const YString path = window.manager.GetIndexFilePath(false);
    YFile::CreatePath(path);
    window.model.Refresh();
    // The failed save does not throw out of Refresh; it is reported through this flag, and the
    // rows show the new names although the disk does not have them.
    EXPECT_TRUE(window.model.WasSaveRefused());
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"Pad", "Pad A"}));
    // The folder in the way is still there, so the attempt to save did not remove it.
    EXPECT_TRUE(YFile::IsDirectory(path));
}
