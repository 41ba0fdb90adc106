/*
 * Tests the preset manager from its tree functions up to its index files. The static functions
 * that compress, list, find and expand presets run on trees built in memory by the helpers. The
 * other tests pair a YPresetManager with a test client whose value stands for the settings:
 * AddPreset stores that value and loading a preset sets it. Managers with the same type share one
 * index file, which lets a second one check what the first has written and how changes by several
 * instances, damaged files and older formats are handled.
 */
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "presets/YPresetManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/YRandom.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "presets/YPresetClipboard.h"
#include "testing/YPresetTestClient.h"
#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"

namespace YPresetManagerTestsDetail {

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

YHashedString Key(const char* name) {
    return YHashedString::Copied(name);
}

// Builds the item straight in the tree, without a manager, so nothing is checked or saved. An
// empty name still creates the attribute, unlike a preset that has no name attribute at all.
YXMLItem& AddPreset(YXMLItem& parent, const char* name) {
    YXMLItem& item = parent.AddSubItem(T("preset"));
    YVariant v;
    v.SetText(T(name));
    item.SetAttribute(Key("name"), v);
    return item;
}

// Folders are "Directory" items that carry their name in "Name", while presets use "name".
YXMLItem& AddFolder(YXMLItem& parent, const char* name) {
    YXMLItem& item = parent.AddSubItem(T("Directory"));
    YVariant v;
    v.SetText(T(name));
    item.SetAttribute(Key("Name"), v);
    return item;
}

std::vector<std::string> Names(const std::vector<YXMLItem*>& list) {
    std::vector<std::string> names;
    for (YXMLItem* item : list) names.push_back(item->GetAttributeText(Key("name"), YString()).ToUtf8());
    return names;
}

// Binary mode keeps the bytes as they are on disk, for exact comparison. A file that cannot be
// opened gives an empty string.
std::string FileBytes(const YString& path) {
    std::ifstream file(path.ToUtf8(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Joins a manager to its own client. The client is declared first and so outlives the manager,
// which is given its address; for the same reason a Collection must not be copied.
struct Collection {
    YPresetTestClient client;
    YPresetManager manager;
    explicit Collection(const YString& type, const YString& path = YString()) {
        manager.SetPresetType(&client, type, path);
    }
};

} // namespace YPresetManagerTestsDetail

using namespace YPresetManagerTestsDetail;

TEST(YPresetManagerTests, IndexFileNamesFollowTheTypeOrTheExplicitPath) {
    YPresetTestFolders folders;
    YPresetManager manager;
    YPresetTestClient client;
    // Without a path the names derive from the type: "ycolor" gives "ycolor.presets" for the file,
    // "ycolorpresets.xml" for the legacy file and "ycolorpresets" for the root item.
    manager.SetPresetType(&client, T("ycolor"), YString());
    EXPECT_EQ(manager.GetIndexFileName(), "ycolor.presets");
    EXPECT_EQ(YFile::GetFileName(manager.GetIndexFilePath(false)), "ycolor.presets");
    EXPECT_EQ(manager.GetLegacyIndexFileName(), "ycolorpresets.xml");
    EXPECT_EQ(manager.GetIndexRoot().GetName(), "ycolorpresets");
    // An explicit path decides the file name, whatever the type is. It also switches the legacy
    // file off, so its path is empty.
    manager.SetPresetType(&client, T("ycolor"), T("/x/My.presets"));
    EXPECT_EQ(manager.GetIndexFileName(), "My.presets");
    EXPECT_EQ(manager.GetIndexFilePath(false), "/x/My.presets");
    EXPECT_EQ(manager.GetIndexFilePath(true), "/x/My.presets");
    EXPECT_TRUE(manager.GetLegacyIndexFilePath().IsEmpty());
    // A manager that was never given a type answers false instead of throwing.
    YPresetManager unused;
    EXPECT_FALSE(unused.IsInUse());
    EXPECT_FALSE(unused.LoadRelativePreset(1));
}

TEST(YPresetManagerTests, CompressKeepsTheListedAttributesAndExpandsBackExactly) {
    YXMLItem root(T("Presetspresets"));
    YXMLItem& preset = AddPreset(root, "N");
    YVariant v;
    v.SetText(YString());
    preset.SetAttribute(Key("info"), v);
    v.SetInt8(1);
    preset.SetAttribute(Key("Favourite"), v);
    preset.AddSubItem(T("a"));
    preset.AddSubItem(T("b"));
    YXMLItem original;
    // CompressPresets works in place, so the full form has to be copied before the call.
    original.Assign(preset);
    YXMLItem& described = AddPreset(root, "D");
    YVariant notes, seven;
    notes.SetText(T("notes"));
    described.SetAttribute(Key("info"), notes);
    YXMLItem& exchanged = AddPreset(root, "X");
    seven.SetText(T("7"));
    exchanged.SetAttribute(Key("ExchangeIndex"), seven);

    // One is counted for each of the three presets that were packed.
    EXPECT_EQ(YPresetManager::CompressPresets(root), 3);
    // A description with text stays readable on the compressed item, so it can be shown without
    // expanding the preset.
    EXPECT_EQ(described.GetAttributeText(Key("info"), YString()), "notes");
    YXMLItem& compact = *root.GetFirstSubItem();
    std::vector<std::string> attributes;
    for (const YXMLAttribute* a = compact.GetAttributes().GetFirst(); a; a = a->next)
        attributes.push_back(YString(a->GetName().Text()).ToUtf8());
    // The empty "info" is not kept outside and the two sub-items are packed away too; only the
    // name, the mark and the favourite flag remain visible.
    EXPECT_EQ(attributes, (std::vector<std::string>{"name", "compressed", "Favourite"}));
    EXPECT_EQ(compact.GetSubItemCount(), 0);
    YXMLItem expanded;
    YPresetManager::ExpandPresetItem(compact, expanded);
    // The empty "info" and both sub-items come back from the packed data, so nothing is lost by
    // leaving them off the compact item.
    EXPECT_EQ(expanded.Compare(original), 0);
    // The text "7" becomes the number 0.
    EXPECT_NE(compact.GetNext()->GetNext()->FindAttribute(Key("ExchangeIndex"))->GetValue().GetType(),
              YVariant().GetType());
    EXPECT_EQ(compact.GetNext()->GetNext()->FindAttribute(Key("ExchangeIndex"))->GetValue().GetInt(), 0);
    // Compressed presets are left alone.
    EXPECT_EQ(YPresetManager::CompressPresets(root), 0);
}

TEST(YPresetManagerTests, CompressDeletesEmptyPresetsAndStopsAtNamelessOnes) {
    YXMLItem root(T("Presetspresets"));
    // This item has neither attributes nor sub-items, which marks it as empty and lets it be
    // deleted.
    root.AddSubItem(T("preset"));
    AddPreset(root, "after");
    EXPECT_EQ(YPresetManager::CompressPresets(root), 1);
    EXPECT_EQ(root.GetSubItemCount(), 1);

    YXMLItem stopped(T("Presetspresets"));
    AddPreset(stopped, "first");
    YVariant v;
    v.SetInt(1);
    // Here the name is missing but there is a value, so the item is not empty and must not be
    // deleted. It ends the run instead.
    stopped.AddSubItem(T("preset")).SetAttribute(Key("value"), v);
    AddPreset(stopped, "last");
    // The result is 0 although "first" has already been compressed in place, so 0 does not prove
    // that the tree is unchanged. "last" comes after the stop and is untouched.
    EXPECT_EQ(YPresetManager::CompressPresets(stopped), 0);
    EXPECT_NE(stopped.GetFirstSubItem()->FindAttribute(Key("compressed")), nullptr);
    EXPECT_EQ(stopped.GetSubItems().GetLast()->FindAttribute(Key("compressed")), nullptr);
}

TEST(YPresetManagerTests, CompressFlattensTheExchangeFolderInOrder) {
    YXMLItem root(T("Presetspresets"));
    YXMLItem& exchange = AddFolder(root, "ONLINE EXCHANGE");
    YXMLItem& x = AddFolder(exchange, "X");
    AddPreset(x, "p1");
    AddPreset(x, "p2");
    AddPreset(AddFolder(x, "Y"), "p3");
    // Added after folder X, yet expected first: presets directly in the folder come before those
    // lifted out of subfolders.
    AddPreset(exchange, "p0");
    // The four presets count one each, and flattening the folder adds one more.
    EXPECT_EQ(YPresetManager::CompressPresets(root), 1 + 4);
    std::vector<YXMLItem*> list;
    YPresetManager::ListPresets(exchange, list, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
    EXPECT_EQ(exchange.CountSubItems(T("Directory")), 0);
}

TEST(YPresetManagerTests, ListingSkipsTheRandomizerFoldersAtTheTopAndSortsFolders) {
    YXMLItem root(T("Presetspresets"));
    AddPreset(AddFolder(root, "b"), "inB");
    AddPreset(root, "top");
    AddPreset(AddFolder(root, "Randomizer"), "r1");
    YXMLItem& a = AddFolder(root, "A");
    AddPreset(a, "inA");
    // The name is special only at the top level. Inside folder A it is an ordinary folder, so
    // "deep" is listed.
    AddPreset(AddFolder(a, "Randomizer Multi"), "deep");
    AddPreset(AddFolder(root, "Randomizer Multi"), "r2");
    std::vector<YXMLItem*> list;
    YPresetManager::ListPresets(root, list, true);
    // Presets of a level come before its folders, and folders are sorted: "top", then A with its
    // subfolder, then b, although b was added first.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"top", "inA", "deep", "inB"}));
    EXPECT_EQ(YPresetManager::GetPresetPath(*list[2], list), "A~Randomizer Multi~deep");
    EXPECT_EQ(YPresetManager::GetPresetPath(*list[0], list), "top");
}

TEST(YPresetManagerTests, PathsResolveToPositions) {
    YXMLItem root(T("Presetspresets"));
    for (const char* name : {"p0", "p1", "p2"}) AddPreset(root, name);
    AddPreset(AddFolder(AddFolder(root, "A"), "B"), "P");
    // The nameless preset is added after folder A but listed before its content, so the positions
    // are p0, p1, p2, the nameless one at 3 and P at 4.
    root.AddSubItem(T("preset"));
    std::vector<YXMLItem*> list;
    YPresetManager::ListPresets(root, list, true);
    ASSERT_EQ(list.size(), 5u);
    struct Case {
        const char* path;
        int32_t position;
    };
    // "~" with a number is a position and must lie in 0 to 4, so "~5" and "~-1" fail, while text
    // that is no number reads as 0. Otherwise the parts are folders and a last name: "A~P" fails
    // because P lies in B, and "C~B~P" because there is no C. "P1" finds p1, as case is ignored.
    for (const Case& c : {Case{"~3", 3}, Case{"~5", -1}, Case{"~-1", -1}, Case{"~x", 0}, Case{"", -1},
                          Case{"A~B~P", 4}, Case{"A~P", -1}, Case{"C~B~P", -1}, Case{"p1", 1}, Case{"P1", 1}})
        EXPECT_EQ(YPresetManager::FindPresetIndex(root, list, T(c.path)), c.position) << c.path;
    // A preset without a name gets its position as its path, in the form that FindPresetIndex
    // reads back.
    EXPECT_EQ(YPresetManager::GetPresetPath(*list[3], list), "~3");
}

TEST(YPresetManagerTests, SharedAttributesStopAtTheFirstMissingNumber) {
    YXMLItem folder(T("Directory"));
    YXMLItem& preset = AddPreset(folder, "p");
    YVariant v;
    v.SetInt(10);
    preset.SetAttribute(Key("SharedAttribute0"), v);
    v.SetInt(12);
    preset.SetAttribute(Key("SharedAttribute2"), v);
    v.SetInt(20);
    folder.SetAttribute(Key("SharedAttribute0"), v);
    v.SetInt(30);
    folder.SetAttribute(Key("SharedAttribute3"), v);
    YXMLItem target;
    YPresetManager::CopySharedAttributes(preset, target);
    // Number 0 is on both items and the preset's 10 wins over the folder's 20. Number 1 is on
    // neither, which ends the search, so 2 on the preset and 3 on the folder are not reached.
    EXPECT_EQ(target.GetAttributeCount(), 1);
    EXPECT_EQ(target.FindAttribute(Key("SharedAttribute0"))->GetValue().GetInt(), 10);
}

TEST(YPresetManagerTests, AddedPresetsReachAnotherCollectionAndSavesAreByteIdentical) {
    YPresetTestFolders folders;
    Collection first(T("ycolor"));
    // AddPreset stores the value the client has at that moment, so it must be set before each
    // call.
    first.client.value = 0.25;
    ASSERT_TRUE(first.manager.AddPreset(T("Warm")));
    first.client.value = 0.75;
    ASSERT_TRUE(first.manager.AddPreset(T("Cold")));
    const YString path = first.manager.GetIndexFilePath(false);
    const std::string saved = FileBytes(path);
    ASSERT_FALSE(saved.empty());

    Collection second(T("ycolor"));
    // With no current preset, a step of 1 lands on the first one, here "Warm" with 0.25.
    ASSERT_TRUE(second.manager.LoadRelativePreset(1));
    EXPECT_EQ(second.client.value, 0.25);
    EXPECT_EQ(second.manager.GetCurrentPreset().presetID, "Warm");
    EXPECT_EQ(second.manager.GetCurrentPreset().name, "Warm");
    // Returning true asks for a save although nothing was changed. Equal bytes then show that
    // reading and writing the index adds no differences of its own.
    second.manager.ChangeIndex([](YXMLItem&) { return true; });
    EXPECT_EQ(FileBytes(path), saved);
    // The loaded preset holds what the client stored, the sub-item too.
    YXMLItem full;
    second.manager.GetPresetByPosition(1, full);
    EXPECT_EQ(full.GetAttributeText(Key("name"), YString()), "Cold");
    EXPECT_NE(full.FindSubItem(T("detail")), nullptr);
    // With two presets, position 2 is the first one past the end. Both ends throw rather than
    // return null.
    ExpectThrows([&] { second.manager.FindPresetByPosition(2); }, "Preset hasn't been found.");
    ExpectThrows([&] { second.manager.FindPresetByPosition(-1); }, "Preset hasn't been found.");
}

TEST(YPresetManagerTests, CollectionsSharingAFileKeepEachOthersChanges) {
    YPresetTestFolders folders;
    Collection first(T("shared")), second(T("shared"));
    // Loads the still empty index on purpose, so that this tree is out of date once the first
    // manager adds "one".
    second.manager.LoadPresetIndex();
    ASSERT_TRUE(first.manager.AddPreset(T("one")));
    // The stale manager has to take in the file's current state before it adds and saves; writing
    // its own tree would lose "one".
    ASSERT_TRUE(second.manager.AddPreset(T("two")));
    Collection reader(T("shared"));
    reader.manager.LoadPresetIndex();
    std::vector<YXMLItem*> list;
    YPresetManager::ListPresets(reader.manager.GetIndexRoot(), list, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"one", "two"}));
    // A plain save of a tree that another instance has overtaken is refused.
    ASSERT_TRUE(first.manager.AddPreset(T("three")));
    // Unlike AddPreset, a plain save has no single change to apply again to the newer tree. It
    // throws and rereads, which is why three presets are there afterwards.
    ExpectThrows([&] { second.manager.SavePresetIndex(); },
                 "The preset index was changed by another instance and has been read again.");
    EXPECT_EQ(second.manager.GetIndexRoot().GetSubItemCount(), 3);
}

TEST(YPresetManagerTests, ADamagedIndexIsKeptAsideAndNeverHalfLoaded) {
    YPresetTestFolders folders;
    Collection collection(T("broken"));
    const YString path = collection.manager.GetIndexFilePath(false);
    // A valid start of a document cut short.
    YXMLItem tree(T("brokenpresets"));
    for (int i = 0; i < 20; i++) AddPreset(tree, "p");
    YMemoryStream document;
    YXMLDocument::Save(tree, document, false);
    // Half of the bytes leaves many presets readable at the start, so a lenient reader would
    // return a part of them.
    const std::string damaged(reinterpret_cast<const char*>(document.GetData()),
                              size_t(document.GetSize() / 2));
    // WriteFile expects a name relative to the temporary folder, so the manager's full path is
    // converted first.
    folders.folder.WriteFile(YFile::GetRelativePath(path, folders.folder.Text()).ToUtf8(), damaged);

    // Loading does not throw on the damage. It sets a flag and leaves an empty tree, with which
    // the manager stays usable.
    collection.manager.LoadPresetIndex();
    EXPECT_TRUE(collection.manager.WasIndexDamaged());
    EXPECT_EQ(collection.manager.GetIndexRoot().GetSubItemCount(), 0);
    EXPECT_FALSE(collection.manager.LoadRelativePreset(1));
    // This save creates a new index in place of the damaged one, so the old bytes must have been
    // put aside by then.
    ASSERT_TRUE(collection.manager.AddPreset(T("new")));

    YStringArray files;
    YFile::GetFileList(false, true, YString(), YFile::GetDirectory(path), false, files, nullptr, nullptr);
    int32_t copies = 0;
    for (int32_t i = 0; i < files.Count(); i++)
        if (files[i].FindNoCase(T(".damaged-"), 0) >= 0) {
            copies++;
            EXPECT_EQ(FileBytes(files[i]), damaged);
        }
    // The load, the failed step and the save all met the same damage, yet just one copy may be
    // left.
    EXPECT_EQ(copies, 1);
    Collection reader(T("broken"));
    reader.manager.LoadPresetIndex();
    EXPECT_FALSE(reader.manager.WasIndexDamaged());
    // The new index holds only "new"; nothing from the damaged file was carried over.
    EXPECT_EQ(reader.manager.GetIndexRoot().GetSubItemCount(), 1);
}

TEST(YPresetManagerTests, TheLegacyFileServesUntilTheFirstSave) {
    YPresetTestFolders folders;
    Collection collection(T("old"));
    YXMLItem legacy(T("oldpresets"));
    AddPreset(legacy, "kept").SetAttribute(Key("value"), YVariant());
    YXMLDocument::SaveToTextFile(legacy, collection.manager.GetLegacyIndexFilePath(), false);
    collection.manager.LoadPresetIndex();
    EXPECT_EQ(collection.manager.GetIndexRoot().GetSubItemCount(), 1);
    // Reading the legacy file must not create the new one. The size of -1 in the stamp likewise
    // says that no index file in the new format was there.
    EXPECT_FALSE(YFile::Exists(collection.manager.GetIndexFilePath(false)));
    EXPECT_EQ(collection.manager.GetStamp().size, -1);
    ASSERT_TRUE(collection.manager.AddPreset(T("new")));
    Collection reader(T("old"));
    reader.manager.LoadPresetIndex();
    // A fresh reader finds both presets, so the first save carried the legacy preset along with
    // the new one.
    EXPECT_EQ(reader.manager.GetIndexRoot().GetSubItemCount(), 2);
}

TEST(YPresetManagerTests, StepsWrapAndADeclinedLoadKeepsTheCurrentPreset) {
    YPresetTestFolders folders;
    Collection collection(T("steps"));
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(collection.manager.AddPreset(T(name)));
    // A reference into the manager, so the checks below see each change without asking again.
    YCurrentPreset& current = collection.manager.GetCurrentPreset();
    ASSERT_TRUE(collection.manager.LoadRelativePreset(-1));
    EXPECT_EQ(current.presetID, "b"); // (100 * 3 - 2) mod 3 with no current preset
    // From b the two steps go to c and then wrap to a; the step back after them wraps from a to c.
    ASSERT_TRUE(collection.manager.LoadRelativePreset(1));
    ASSERT_TRUE(collection.manager.LoadRelativePreset(1));
    EXPECT_EQ(current.presetID, "a");
    ASSERT_TRUE(collection.manager.LoadRelativePreset(-1));
    EXPECT_EQ(current.presetID, "c");
    collection.client.decline = true;
    // The client refuses the load, so the target of the step must not become current: "c" stays.
    EXPECT_FALSE(collection.manager.LoadRelativePreset(1));
    EXPECT_FALSE(collection.manager.LoadRandomPreset());
    EXPECT_EQ(current.presetID, "c");
}

TEST(YPresetManagerTests, ARandomPresetDiffersFromTheCurrentWhenThereIsAChoice) {
    YPresetTestFolders folders;
    Collection collection(T("random"));
    ASSERT_TRUE(collection.manager.AddPreset(T("only")));
    int32_t events = 0;
    collection.manager.randomPresetLoaded = [&] { events++; };
    // The library seeds the shared generator from the clock; a fixed seed
    // makes the draws, and so this test, the same on every run.
    GlobalRandom.Seed(20261219);
    ASSERT_TRUE(collection.manager.LoadRandomPreset());
    // With a single preset there is nothing else to pick, so the same one is loaded again and
    // still counts as an event.
    ASSERT_TRUE(collection.manager.LoadRandomPreset());
    EXPECT_EQ(collection.manager.GetCurrentPreset().presetID, "only");
    ASSERT_TRUE(collection.manager.AddPreset(T("other")));
    // Each draw that hits the current preset is repeated, so with two presets the choice
    // alternates between them.
    for (int i = 0; i < 5; i++) {
        const YString before = collection.manager.GetCurrentPreset().presetID;
        ASSERT_TRUE(collection.manager.LoadRandomPreset());
        EXPECT_NE(collection.manager.GetCurrentPreset().presetID, before);
    }
    // Two loads with one preset and five with two.
    EXPECT_EQ(events, 7);

    // Ten draws that all land on the current preset keep it: the tenth is taken.
    ASSERT_TRUE(collection.manager.LoadListedPreset(0));
    const YString current = collection.manager.GetCurrentPreset().presetID;
    // Searches for a seed whose first ten draws are all even. With two presets, even means
    // position 0, the current one. About one seed in 1024 fits, so the loop soon ends.
    uint64_t seed = 0;
    for (;; seed++) {
        // Replays the draws on a generator of its own. It mirrors a draw as NextRaw modulo the
        // number of presets, so a change in how the manager draws must be repeated here.
        YRandom replay(seed);
        int32_t draw = 0;
        while (draw < 10 && replay.NextRaw() % 2 == 0) draw++;
        if (draw == 10) break;
    }
    GlobalRandom.Seed(seed);
    ASSERT_TRUE(collection.manager.LoadRandomPreset());
    EXPECT_EQ(collection.manager.GetCurrentPreset().presetID, current);
    // Landing on the current preset after ten tries still is a load and raises the event.
    EXPECT_EQ(events, 8);
}

TEST(YPresetManagerTests, NamesWithTheSeparatorAreRefused) {
    YPresetTestFolders folders;
    Collection collection(T("names"));
    // "~" separates folders in preset paths, so "a~b" would read as preset b in folder a, and "~1"
    // as position 1.
    for (const char* name : {"a~b", "~1"})
        ExpectThrows([&] { collection.manager.AddPreset(T(name)); },
                     "The name cannot be empty or contain '~'.");
    // Reads the index again to show that the refused names left nothing behind in the file either.
    collection.manager.LoadPresetIndex();
    EXPECT_EQ(collection.manager.GetIndexRoot().GetSubItemCount(), 0);
}

TEST(YPresetManagerTests, ClipboardCarriesSettingsOfThisTypeOnly) {
    YPresetTestFolders folders;
    Collection source(T("ycolor")), target(T("ycolor")), other(T("ystyle"));
    source.client.value = 0.5;
    for (bool readable : {false, true}) {
        YInProcessClipboard clipboard;
        ASSERT_TRUE(source.manager.ClipboardCopy(clipboard, readable));
        // The compact form is marked by a leading "$" and the readable one is not; the paste has
        // to recognise both by itself.
        EXPECT_EQ(clipboard.GetText()[0] == u'$', !readable);
        // Reset in each round, so that 0.5 can only come from this paste.
        target.client.value = 0;
        ASSERT_TRUE(target.manager.ClipboardPaste(clipboard));
        EXPECT_EQ(target.client.value, 0.5);
        // Pasted settings belong to no preset in the collection, so the current preset is left
        // without an ID.
        EXPECT_TRUE(target.manager.GetCurrentPreset().presetID.IsEmpty());
        EXPECT_FALSE(other.manager.ClipboardPaste(clipboard));
        // The type is checked before the client is involved: it is not even asked to load.
        EXPECT_EQ(other.client.loads, 0);
    }
    // Empty text, text without a mark, the compact mark with unusable data, and an element of the
    // right type that is never closed. Each one gives false and no exception.
    for (const char* text : {"", "plain words", "$!!!!", "<ycolor value=\"1\""}) {
        YInProcessClipboard clipboard;
        clipboard.SetText(T(text));
        EXPECT_FALSE(target.manager.ClipboardPaste(clipboard)) << text;
    }
}

TEST(YPresetManagerTests, AnOversizedPresetIsRefused) {
    YXMLItem item(T("preset"));
    YVariant v;
    v.SetInt8(1);
    // Set by hand so that ExpandPresetItem treats the item as packed and unpacks its binary value.
    item.SetAttribute(Key("compressed"), v);
    // Zeros are no valid preset document. Expecting the size message therefore also shows that the
    // limit is checked before the content is parsed.
    std::vector<uint8_t> zeros(size_t(kMaxPresetBytes + 1024));
    YXMLBinaryValue::Set(item, zeros.data(), int64_t(zeros.size()), true);
    YXMLItem target;
    ExpectThrows([&] { YPresetManager::ExpandPresetItem(item, target); },
                 "The preset is larger than 64 MiB and is not loaded.");
}

TEST(YPresetManagerTests, TheMenuListsAHundredPresetsAndCarriesOutTheChoice) {
    YPresetTestFolders folders;
    Collection collection(T("menu"));
    collection.manager.ChangeIndex([](YXMLItem& root) {
        for (int i = 0; i < 150; i++) {
            // The preset at position 3 gets an empty name, to see what the menu shows for it.
            YXMLItem& item = AddPreset(root, i == 3 ? "" : "p");
            item.SetAttribute(Key("value"), YVariant());
        }
        return true;
    });
    const std::vector<YPresetMenuEntry> entries = collection.manager.GetPresetsMenuEntries(true);
    // The menu lists the first 100 of the 150 presets and then three commands. Passing false below
    // leaves out one entry.
    ASSERT_EQ(entries.size(), 103u);
    EXPECT_EQ(entries[3].text, "Unnamed preset");
    // The value of a preset entry is its position, so it can be passed to ChoosePresetsMenuEntry
    // as it is.
    EXPECT_EQ(entries[99].value, 99);
    EXPECT_EQ(entries[100].text, "Add");
    EXPECT_EQ(entries[101].value, YPresetManager::kMenuPresets);
    EXPECT_EQ(entries[102].text, "Edit");
    EXPECT_EQ(collection.manager.GetPresetsMenuEntries(false).size(), 102u);

    // The result tells the caller what is left to do: 1 for the preset list, -1 for the editor,
    // and 0 when nothing was chosen or the choice has been carried out.
    EXPECT_EQ(collection.manager.ChoosePresetsMenuEntry(YPresetManager::kMenuPresets), 1);
    EXPECT_EQ(collection.manager.ChoosePresetsMenuEntry(YPresetManager::kMenuEdit), -1);
    EXPECT_EQ(collection.manager.ChoosePresetsMenuEntry(-1), 0);
    EXPECT_EQ(collection.manager.ChoosePresetsMenuEntry(YPresetManager::kMenuAdd), 0);
    // The 150 presets take positions 0 to 149, so the added one is at 150, with a name made up by
    // the manager.
    EXPECT_EQ(collection.manager.FindPresetByPosition(150)->GetAttributeText(Key("name"), YString()),
              "Preset 1");
    collection.client.value = 0;
    // Position 150 is beyond the hundred that the menu lists, yet choosing it loads the preset.
    collection.manager.ChoosePresetsMenuEntry(150);
    EXPECT_EQ(collection.manager.GetCurrentPreset().presetID, "Preset 1");
}

TEST(YPresetManagerTests, AReloadWritesTheIndexBackInCompactFormAndAMissingFileKeepsTheTree) {
    YPresetTestFolders folders;
    Collection collection(T("re"), folders.folder.TextOf("re.presets"));
    collection.manager.ChangeIndex([](YXMLItem& root) {
        AddPreset(root, "kept");
        return true;
    });
    // Another writer's index, with a preset in its full form.
    folders.folder.WriteFile("re.presets",
                             "<represets><preset name=\"a\" value=\"1\"><x/></preset></represets>");
    // The reload takes over the other writer's tree, so "kept" is gone and only "a" is left, and
    // it writes that tree back compressed.
    collection.manager.ReloadPresetTree();
    // Read separately from the file, since the manager's own tree would not prove that the compact
    // form was saved.
    YXMLItem tree;
    YXMLDocument::LoadFileStrict(tree, folders.folder.TextOf("re.presets"));
    ASSERT_NE(tree.GetFirstSubItem(), nullptr);
    EXPECT_NE(tree.GetFirstSubItem()->FindAttribute(Key("compressed")), nullptr);
    EXPECT_EQ(tree.GetFirstSubItem()->GetSubItemCount(), 0);
    ASSERT_EQ(collection.manager.GetIndexRoot().GetSubItemCount(), 1);

    std::remove(folders.folder.PathOf("re.presets").c_str());
    // With the file gone the reload keeps the tree it has, and "a" is still found. Taking the
    // missing file for an empty index would drop the presets from memory.
    collection.manager.ReloadPresetTree();
    ASSERT_EQ(collection.manager.GetIndexRoot().GetSubItemCount(), 1);
    EXPECT_EQ(collection.manager.FindPresetByPosition(0)->GetAttributeText(Key("name"), YString()), "a");
}

TEST(YPresetManagerTests, AnOlderIndexIsWrittenBackInCompactForm) {
    YPresetTestFolders folders;
    folders.folder.WriteFile("old.presets",
                             "<oldpresets><preset name=\"a\" value=\"1\"><x/></preset></oldpresets>");
    // The index exists before the manager does, in the full form with a sub-item and no
    // "compressed" mark.
    Collection collection(T("old"), folders.folder.TextOf("old.presets"));
    // Loading alone triggers the rewrite; no preset is added and no save is requested.
    collection.manager.LoadPresetIndex();
    YXMLItem tree;
    YXMLDocument::LoadFileStrict(tree, folders.folder.TextOf("old.presets"));
    ASSERT_NE(tree.GetFirstSubItem(), nullptr);
    EXPECT_NE(tree.GetFirstSubItem()->FindAttribute(Key("compressed")), nullptr);
    EXPECT_EQ(tree.GetFirstSubItem()->GetSubItemCount(), 0);
    // The value was packed with the rest, so reaching 1.0 in the client shows that the converted
    // preset still expands and loads.
    EXPECT_TRUE(collection.manager.LoadRelativePreset(1));
    EXPECT_EQ(collection.client.value, 1.0);
}
