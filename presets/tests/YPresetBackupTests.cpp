/*
 * Exercises preset backup, restore, export and import on real files in temporary folders. Backup
 * packs the preset files below a base folder into one library file, and Restore writes them out
 * again, merging into files that exist. Crafted libraries with hostile or outdated paths check
 * which targets Restore accepts. The last test moves presets between two managers through an
 * exported file, adding to or replacing the target's presets.
 */
#include "io/xml/YXMLDocument.h"
#include "presets/YPresetBackup.h"

#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/resources/YResourceLibrary.h"
#include "presets/YPresetManager.h"
#include "testing/YPresetTestClient.h"
#include "runtime/YFile.h"
#include "runtime/YThread.h"
#include "testing/YExpectThrows.h"

namespace YPresetBackupTestsDetail {

YString B(const char* text) {
    return YString::ConstructAnsi(text);
}

// An index file of presets with the given names, as text.
std::string IndexText(const char* type, std::initializer_list<const char*> names) {
    // For "ycolor" and "red" this gives <ycolorpresets><preset name="red"
    // value="1"/></ycolorpresets>. Names go in unescaped, so they must not contain XML special
    // characters.
    std::string text = std::string("<") + type + "presets>";
    for (const char* name : names) text += std::string("<preset name=\"") + name + "\" value=\"1\"/>";
    return text + "</" + type + "presets>";
}

// Reads the top-level items from the file itself, in file order, so the result shows what was
// written to disk. An item without a name gives an empty string.
std::vector<std::string> PresetNames(const YString& path) {
    YXMLItem tree;
    YXMLDocument::LoadFileStrict(tree, path);
    std::vector<std::string> names;
    for (YXMLItem* item = tree.GetFirstSubItem(); item; item = item->GetNext())
        names.push_back(item->GetAttributeText(YHashedString::Copied("name"), YString()).ToUtf8());
    return names;
}

// A backup whose "file" items name the given paths, each packed from a real file.
void WriteCraftedBackup(YTemporaryFolder& folder, const std::vector<std::string>& paths,
                        const std::string& output) {
    // Each entry takes its content from this one valid file through "srcpath", so entries differ
    // only in the "path" they ask to be restored to.
    folder.WriteFile("source/x.presets", IndexText("x", {"p"}));
    YXMLItem tree(B("PresetBackup"));
    for (const std::string& path : paths) {
        YXMLItem& item = tree.AddSubItem(B("file"));
        YVariant v, source;
        v.SetText(YString::FromUtf8(path));
        item.SetAttribute(YHashedString::Copied("path"), v);
        source.SetText(B("x.presets"));
        item.SetAttribute(YHashedString::Copied("srcpath"), source);
    }
    YFileSourceOpener opener;
    YThreadPool pool;
    WriteLargeResourceLibraryFile(
        folder.TextOf("source"), tree, YString::FromUtf8(folder.PathOf(output)), opener,
        kLargeLibraryEntriesCompressed | kLargeLibraryDefinitionsCompressed | kLargeLibrarySerial, pool);
}

} // namespace YPresetBackupTestsDetail

// A backup packs its entries on the pool's YThread workers, so these tests run in the
// threads binary too.
using namespace YPresetBackupTestsDetail;

TEST(YPresetBackupTests, BackupAndRestoreRoundTripAndMergeWithSafetyCopies) {
    YTemporaryFolder folder;
    folder.WriteFile("base/A/ycolor.presets", IndexText("ycolor", {"red", "blue"}));
    folder.WriteFile("base/B/Sub/ystyle.presets", IndexText("ystyle", {"dark"}));
    folder.WriteFile("base/B/notes.txt", "not a preset file");
    // A folder with this prefix is a safety copy of an earlier restore. Backup must pass over it,
    // which is why 2 files are processed and not 3.
    folder.WriteFile("base/PRESETBACKUP-old/A/ycolor.presets", IndexText("ycolor", {"stale"}));
    YThreadPool pool;
    // The target is given without an ending; the backup appears as "all.presetbackup".
    const YPresetBackupResult backup =
        YPresetBackup::Backup(folder.TextOf("base"), folder.TextOf("all"), pool);
    EXPECT_EQ(backup.processed, 2);
    EXPECT_EQ(
        backup.GetBackupText(),
        "Backup has been successful, processed 2 preset files:\n\nA/ycolor.presets, B/Sub/ystyle.presets");
    ASSERT_TRUE(YFile::IsFile(folder.TextOf("all.presetbackup")));

    // Onto a machine without the files: each entry as it is.
    YPresetBackupResult fresh =
        YPresetBackup::Restore(folder.TextOf("empty"), folder.TextOf("all.presetbackup"));
    EXPECT_EQ(fresh.processed, 2);
    // Equal content shows that an entry without an existing file is written out as it was packed,
    // not parsed and saved anew.
    EXPECT_EQ(folder.ReadFile("empty/A/ycolor.presets"), folder.ReadFile("base/A/ycolor.presets"));

    // Onto changed files: merged, with a dated safety copy for each restore.
    folder.WriteFile("base/A/ycolor.presets", IndexText("ycolor", {"green", "red"}));
    // The second round merges the same backup into a file that already holds all its presets, so
    // it would reveal duplicates.
    for (int round = 0; round < 2; round++) {
        const YPresetBackupResult merged =
            YPresetBackup::Restore(folder.TextOf("base"), folder.TextOf("all.presetbackup"));
        EXPECT_TRUE(merged.errors.IsEmpty()) << merged.errors.ToUtf8();
        EXPECT_EQ(merged.processed, 2);
    }
    // The presets of the existing file keep their order and come first. "red" is in both and stays
    // single, and "blue" from the backup is appended.
    EXPECT_EQ(PresetNames(folder.TextOf("base/A/ycolor.presets")),
              (std::vector<std::string>{"green", "red", "blue"}));
    int32_t safetyFolders = 0;
    for (const std::string& name : folder.Names("base"))
        if (name.rfind("PRESETBACKUP-", 0) == 0 && name != "PRESETBACKUP-old") safetyFolders++;
    // Both restores can fall within the same second, so the second safety folder needs a name of
    // its own for the count to reach 2.
    EXPECT_EQ(safetyFolders, 2);
    // The base now holds two fresh safety folders as well, and the count must still be 2.
    const YPresetBackupResult again =
        YPresetBackup::Backup(folder.TextOf("base"), folder.TextOf("again"), pool);
    EXPECT_EQ(again.processed, 2);
}

TEST(YPresetBackupTests, PathsThatLeaveTheBaseAreRefusedAndNothingIsWritten) {
    YTemporaryFolder folder;
    folder.MakeFolder("base");
    folder.MakeFolder("elsewhere");
    // The link lies inside the base but points out of it, so "link/inside.presets" looks harmless
    // as text and can only be refused by looking at the file system.
    folder.MakeLink(folder.PathOf("elsewhere"), "base/link");
    // In order: a step up, an absolute path, a backslash, a wrong ending, a step up in the middle,
    // a way through the link, a "." part, an ending with no name before it, and an empty part.
    for (const char* path :
         {"../evil.presets", "/tmp/abs.presets", "a\\b.presets", "notes.txt", "a/../../x.presets",
          "link/inside.presets", "./x.presets", ".presets", "a//b.presets"}) {
        WriteCraftedBackup(folder, {path}, "crafted.presetbackup");
        EXPECT_THROW(YPresetBackup::Restore(folder.TextOf("base"), folder.TextOf("crafted.presetbackup")),
                     YException)
            << path;
    }
    EXPECT_TRUE(folder.Names("elsewhere").empty());
    EXPECT_EQ(folder.ReadFile("evil.presets"), "");
    // Only the link is left, so a refused restore must not create folders or safety copies either.
    EXPECT_EQ(folder.Names("base"), (std::vector<std::string>{"link"}));

    // An old backup's "<type>presets.xml" comes back as "<type>.presets".
    WriteCraftedBackup(folder, {"Vendor/ycolorpresets.xml"}, "legacy.presetbackup");
    YPresetBackup::Restore(folder.TextOf("base"), folder.TextOf("legacy.presetbackup"));
    EXPECT_TRUE(YFile::IsFile(folder.TextOf("base/Vendor/ycolor.presets")));
    folder.WriteFile("damaged.presetbackup", "no library here");
    EXPECT_THROW(YPresetBackup::Restore(folder.TextOf("base"), folder.TextOf("damaged.presetbackup")),
                 YException);
}

TEST(YPresetBackupTests, ExportedFoldersImportByAddingOrReplacing) {
    YPresetTestFolders folders;
    YPresetTestClient client;
    YPresetManager source, target;
    source.SetPresetType(&client, B("ex"), folders.folder.TextOf("source.presets"));
    target.SetPresetType(&client, B("ex"), folders.folder.TextOf("target.presets"));
    for (const char* name : {"one", "two"}) ASSERT_TRUE(source.AddPreset(B(name)));
    YPresetBackup::ExportFolder(source.GetIndexRoot(), folders.folder.TextOf("set"));
    const YString file = folders.folder.TextOf("set.ypresets");
    ASSERT_TRUE(YFile::IsFile(file));

    // With false the presets are added to those present. The text given here ends up in each
    // preset's "info", trimmed of its outer spaces.
    EXPECT_EQ(YPresetBackup::ImportFolder(target, YString(), file, false, B("  From Ann: ")), 2);
    // Adding the same file again does not merge by name: 2 + 2 gives the 4 items expected below.
    EXPECT_EQ(YPresetBackup::ImportFolder(target, YString(), file, false, YString()), 2);
    target.LoadPresetIndex();
    EXPECT_EQ(target.GetIndexRoot().GetSubItemCount(), 4);
    EXPECT_EQ(target.FindPresetByPosition(0)->GetAttributeText(YHashedString::Copied("info"), YString()),
              "From Ann:");
    // With true the imported presets take the place of the 4 present ones, which leaves 2.
    EXPECT_EQ(YPresetBackup::ImportFolder(target, YString(), file, true, YString()), 2);

    folders.folder.WriteFile("bad.ypresets", "\x78\x9c garbage");
    EXPECT_THROW(YPresetBackup::ImportFolder(target, YString(), folders.folder.TextOf("bad.ypresets"), true,
                                             YString()),
                 YException);
    // Replacing was asked for, so this reload proves that an unreadable file is rejected before
    // the old presets are given up.
    target.LoadPresetIndex();
    EXPECT_EQ(target.GetIndexRoot().GetSubItemCount(), 2);
}
