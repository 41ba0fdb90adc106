/*
 * Each test writes a small XML file into a temporary folder, loads it through
 * YFavouriteDirectories, drives the menu with Choose and then reads the file again with a fresh
 * object. The second reader matters: it proves that a choice reached the disk and not just the
 * entries in memory.
 */
#include "presets/YFavouriteDirectories.h"

#include <gtest/gtest.h>

#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YPresetTestClient.h"

TEST(YFavouriteDirectoriesTests, TheMenuAddsChoosesAndDeletesFavourites) {
    YPresetTestFolders folders;
    folders.folder.WriteFile("fav.xml",
                             "<Anything><Dir Path=\"Kicks\"/><Dir Global=\"1\">/samples/loops</Dir>"
                             "<Dir Path=\"\"/></Anything>");
    YFavouriteDirectories favourites(folders.folder.TextOf("fav.xml"));
    favourites.Load();
    ASSERT_EQ(favourites.GetEntries().size(), 3u);
    EXPECT_EQ(favourites.GetEntries()[1].path, "/samples/loops");
    EXPECT_TRUE(favourites.GetEntries()[1].global);

    // "kicks" matches the stored "Kicks" despite its case, so the action entry offers deletion.
    // The five entries are the three favourites at 0 to 2, the separator at 3 and the action at 4;
    // the empty path is shown as "default".
    std::vector<YFavouriteDirectories::MenuEntry> menu = favourites.GetMenuEntries(YString("kicks"));
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[2].text, "default");
    EXPECT_TRUE(menu[3].separator);
    EXPECT_EQ(menu[4].text, "Delete this favorite");

    YString value("Snares");
    bool global = false;
    EXPECT_EQ(favourites.GetMenuEntries(value).back().text, "Create new favorite");
    // The action entry edits the list and returns false, as no directory was picked. Choosing an
    // index returns true and overwrites both value and global.
    EXPECT_FALSE(favourites.Choose(YFavouriteDirectories::kMenuAction, value, global));
    EXPECT_TRUE(favourites.Choose(1, value, global));
    EXPECT_EQ(value, "/samples/loops");
    EXPECT_TRUE(global);
    value = YString("KICKS");
    favourites.Choose(YFavouriteDirectories::kMenuAction, value, global);

    YFavouriteDirectories reread(folders.folder.TextOf("fav.xml"));
    reread.Load();
    ASSERT_EQ(reread.GetEntries().size(), 3u);
    // Deleting "Kicks" moved the others up, and "Snares" had been appended behind the empty path,
    // hence index 2.
    EXPECT_EQ(reread.GetEntries()[0].path, "/samples/loops");
    EXPECT_EQ(reread.GetEntries()[2].path, "Snares");

    YFavouriteDirectories missing(folders.folder.TextOf("none.xml"));
    missing.Load();
    EXPECT_TRUE(missing.GetEntries().empty());
    // Without favourites the menu is the action entry alone, with no separator.
    EXPECT_EQ(missing.GetMenuEntries(YString()).size(), 1u);
}

TEST(YFavouriteDirectoriesTests, CreatingAndDeletingKeepWhateverElseTheFileHolds) {
    YPresetTestFolders folders;
    folders.folder.WriteFile("fav.xml",
                             "<Favourites Owner=\"studio\"><Dir Path=\"Kicks\"/>"
                             "<Bookmarks><Mark At=\"3\"/></Bookmarks><Dir Path=\"Loops\"/></Favourites>");
    YFavouriteDirectories favourites(folders.folder.TextOf("fav.xml"));
    favourites.Load();
    YString value("Snares");
    bool global = true;
    favourites.Choose(YFavouriteDirectories::kMenuAction, value, global);
    value = YString("kicks");
    favourites.Choose(YFavouriteDirectories::kMenuAction, value, global);

    YXMLItem written;
    YXMLDocument::LoadFile(written, folders.folder.TextOf("fav.xml"));
    EXPECT_EQ(written.GetName(), "Favourites");
    EXPECT_EQ(written.GetAttributeText(YHashedString::Copied("Owner"), YString()), "studio");
    // Bookmarks lies between two Dir items, so writing back the favourites must leave foreign
    // items and the root's name and attributes in place.
    const YXMLItem* marks = written.FindSubItem(YString("Bookmarks"));
    ASSERT_NE(marks, nullptr);
    EXPECT_NE(marks->FindSubItem(YString("Mark")), nullptr);
    YFavouriteDirectories reread(folders.folder.TextOf("fav.xml"));
    reread.Load();
    ASSERT_EQ(reread.GetEntries().size(), 2u);
    EXPECT_EQ(reread.GetEntries()[0].path, "Loops");
    EXPECT_EQ(reread.GetEntries()[1].path, "Snares");
    EXPECT_TRUE(reread.GetEntries()[1].global);
}
