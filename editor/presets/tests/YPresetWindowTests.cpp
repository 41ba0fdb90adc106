/*
 * Drives the preset window end to end on an X test display: a collection is filled with folders
 * and presets, the window is opened through a holder, and the tests compare tree rows, list rows,
 * files and the client's load count with what they expect. The fixture class shares one host,
 * parent window, client, collection and holder within a test, and a separate screen test builds
 * its own GUI with the built-in style. The index has to be filled or written before the window
 * opens. Dialogs and menus run inside the call that shows them, so the driver that answers them is
 * created before that call and checked after it.
 */
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YTreeControl.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyleWindowElement.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "presets/YPresetClipboard.h"
#include "presets/YPresetManager.h"
#include "runtime/YFile.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YPresetTestClient.h"

using namespace YControlsTest;
using namespace YDialogTest;

namespace YPresetWindowTestsDetail {

YString W(const char* text) {
    return YString::FromUtf8(text);
}

// Rows come back in shown order, so comparing them with a list checks sorting as well as content.
std::vector<std::string> ListRows(YListControl& list) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.Count(); ++i) {
        YString text;
        list.GetRow(i)->GetIdText(text);
        rows.push_back(text.ToUtf8());
    }
    return rows;
}

// The tree's visible rows as their labels.
std::vector<std::string> Folders(YTreeControl& tree) {
    // Children of a closed folder have no row here, so tests that compare nested folders call
    // OpenAllFolders first.
    std::vector<std::string> rows;
    for (int32_t i = 0; i < tree.GetRowCount(); ++i)
        rows.push_back(tree.GetRowNode(i)->label.GetText().ToUtf8());
    return rows;
}

// What the box's message reads, its markup's text for a rich-text one.
std::string BoxText(YMessageWindow& box) {
    const YLabelContent& content = YLabelContent::Of(*box.GetMessageControl()->GetLabelRef());
    // Both conditions count: the rich-text document is read when it exists and the content is also
    // flagged as rich text. Otherwise the plain text is the message.
    if (auto* document = dynamic_cast<const YRichTextDocument*>(content.richText.get());
        document && (content.contentFlags & YLabelContent::kRichText)) {
        YString text;
        document->AppendPlainText(text);
        return text.ToUtf8();
    }
    return content.GetText().ToUtf8();
}

// Gives a test a 300 by 200 parent window and a collection tied to the test client. The index
// starts unfilled; a test calls Fixture or adds its own items before Open.
class YPresetWindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here makes GoogleTest skip the test body but still run TearDown,
        // which therefore may not rely on the window pointer.
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
        // The type comes before any index access. Its name shows up again in the window id
        // "Presets_windowtest" and as the root element of the damaged index text.
        collection.SetPresetType(&client, W("windowtest"), YString());
        collection.defaultCaption = W("Presets");
    }
    // Closes the preset window while the parent window and the collection still exist. Tests that
    // closed it themselves come here with nothing shown, so a repeated Close has to be harmless.
    void TearDown() override { holder.Close(); }

    // Returns the new item so that folders can be nested. Folders keep their name under "Name"
    // with a capital, presets under "name"; mixing them up would leave the item without a name for
    // lookups by the other key.
    YXMLItem& Folder(YXMLItem& parent, const char* name) {
        YXMLItem& item = parent.AddSubItem(W("Directory"));
        YVariant v;
        v.SetText(W(name));
        item.SetAttribute(YHashedString::Copied("Name"), v);
        return item;
    }
    YXMLItem& Preset(YXMLItem& parent, const char* name, const char* info = "", bool favourite = false) {
        YXMLItem& item = parent.AddSubItem(W("preset"));
        YVariant v;
        v.SetText(W(name));
        item.SetAttribute(YHashedString::Copied("name"), v);
        YVariant text;
        text.SetText(W(info));
        item.SetAttribute(YHashedString::Copied("info"), text);
        YVariant value;
        // The stored value is the code of the name's first letter, for example 82 for "Room kit",
        // so client.value tells after a load which preset arrived.
        value.SetDouble(double(name[0]));
        item.SetAttribute(YHashedString::Copied("value"), value);
        // The attribute is written just for favourites. A preset that is not one lacks it, and the
        // Replace test checks for its presence, not its value.
        if (favourite) {
            YVariant yes;
            yes.SetInt8(1);
            item.SetAttribute(YHashedString::Copied("Favourite"), yes);
        }
        return item;
    }
    // Root: Gentle glue; Drums: Kick, Snare, Room kit (favourite);
    // Bass: Sub bass with Bass/Deep: Growl; a hidden "randomizer" folder.
    void Fixture() {
        // Load first, then edit: the items below are added straight to the root this call
        // prepares. Root counts 1 + 3 + 2 = 6 presets; "Hidden bass" would be the seventh but sits
        // in the randomizer folder.
        collection.LoadPresetIndex();
        YXMLItem& root = collection.GetIndexRoot();
        Preset(root, "Gentle glue", "soft bus glue");
        YXMLItem& drums = Folder(root, "Drums");
        Preset(drums, "Kick");
        Preset(drums, "Snare", "tight snare");
        Preset(drums, "Room kit", "", true);
        YXMLItem& bass = Folder(root, "Bass");
        Preset(bass, "Sub bass", "low end");
        Preset(Folder(bass, "Deep"), "Growl", "dirty bass");
        Preset(Folder(root, "randomizer"), "Hidden bass");
        // The items were added directly to the tree, so a change that edits nothing and reports
        // success follows, taking the finished index through the collection's own change path.
        collection.ChangeIndex([](YXMLItem&) { return true; });
    }
    // Works as a toggle: with the window already shown, the call closes it and the result is null.
    // The holder keeps the window, so a pointer from an earlier Open must be replaced after
    // closing.
    YPresetWindow* Open() {
        ShowPresetsWindow(holder, collection, *window->root, false);
        host.Pump(200);
        return holder.Get();
    }
    // Gives the middle of a row in the tree's own coordinates. With a row height of 20, row 3 lies
    // at y1 + 60 + 10. The row is not checked against the row count, which lets a test aim below
    // the last one, but the height must already be measured.
    YPoint RowPoint(YPresetFolderTree& tree, int32_t row) {
        return {tree.clientRect.x1 + 20, tree.clientRect.y1 + row * tree.rowHeight + tree.rowHeight / 2};
    }

    // Declaration order matters: members are destroyed in reverse, so the holder goes first, then
    // the collection, the client it points to, the parent window and last the host.
    YX11TestHost host{300, 200};
    std::unique_ptr<YEmbeddedWindow> window;
    YPresetTestClient client;
    YPresetManager collection;
    YPresetWindowHolder holder;
};

} // namespace YPresetWindowTestsDetail

using namespace YPresetWindowTestsDetail;

TEST_F(YPresetWindowTests, ShowsFoldersWithCountsAndSearchTurnsLabelsIntoTheFilteredForm) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetId(), "Presets_windowtest");
    EXPECT_TRUE(w->NamedPresets);
    EXPECT_FALSE(w->AutoOpen) << "fewer than 20 folders";
    YPresetFolderTree& tree = *w->GetFolderTree();
    w->OpenAllFolders();
    // Sorted by name; the randomizer folder is hidden and left out of the root's count.
    EXPECT_EQ(Folders(tree), (std::vector<std::string>{"Root (6)", "Bass (2)", "Deep (1)", "Drums (3)"}));
    // The list shows the presets directly in the selected folder, while the tree's number covers
    // the sub-folders too: one row here against 6 in the label.
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Gentle glue"}));
    EXPECT_EQ(w->GetInfoField()->GetText(), "soft bus glue");
    host.Pump(300);
    host.SaveScreenshot(CaptureWindow(host, *w), "PresetWindow");

    // A search lists matches of the whole sub-tree (the randomizer folder
    // too) and counts them per folder (the root without that folder).
    w->GetSearchField()->SetText(W("bass"));
    // Tree labels and list are both compared right after this, so the new search text has to be
    // applied to them first.
    w->Refresh();
    // "bass" is found in the names "Sub bass" and "Hidden bass" and in the information of "Growl"
    // ("dirty bass"). That makes three rows in the list but 2 of 6 at the root, where "Hidden
    // bass" is not counted.
    EXPECT_EQ(Folders(tree), (std::vector<std::string>{"Root (2 of 6)", "Bass (2 of 2)", "Deep (1 of 1)",
                                                       "Drums (0 of 3)"}));
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Sub bass", "Growl", "Hidden bass"}));
    host.Pump(200);
    host.SaveScreenshot(CaptureWindow(host, *w), "PresetWindowSearch");
    w->ClearSearch();
    EXPECT_EQ(Folders(tree)[0], "Root (6)");

    // Favourites only, in a folder: the heart rows.
    tree.SelectRow(3, true);
    // Row 3 is Drums because the opened tree runs Root, Bass, Deep, Drums. Pumping lets the
    // selection reach the list before it is read.
    host.Pump(100);
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Kick", "Snare", "Room kit"}));
    w->ShowFavourite = true;
    w->Refresh();
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Room kit"}));
    w->ShowFavourite = false;
    // Without sorting the list keeps index order, Kick, Snare, Room kit; by name, Room kit moves
    // between the two.
    w->Sort = true;
    w->Refresh();
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Kick", "Room kit", "Snare"}));
}

TEST_F(YPresetWindowTests, ACollectionWithoutNamedPresetsHasNoNameControls) {
    collection.LoadPresetIndex();
    YXMLItem& root = collection.GetIndexRoot();
    // Twenty folders, F0 to F19, reach the number at which AutoOpen comes on, and as none holds a
    // preset there is no preset name to turn NamedPresets on.
    for (int32_t i = 0; i < 20; i++) Folder(root, ("F" + std::to_string(i)).c_str());
    collection.ChangeIndex([](YXMLItem&) { return true; });
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->NamedPresets);
    EXPECT_TRUE(w->AutoOpen) << "20 folders";
    // Both getters return null in such a window, so code that uses them has to check first.
    EXPECT_EQ(w->GetSearchField(), nullptr);
    EXPECT_EQ(w->GetInfoField(), nullptr);
    EXPECT_EQ(w->GetPresetList()->Count(), 0);
    // Stepping through an empty list does nothing.
    w->LoadNextListedPreset();
    w->LoadRandomListedPreset();
    EXPECT_EQ(client.loads, 0);
}

TEST_F(YPresetWindowTests, TheCurrentPresetIsSelectedAndADeclinedLoadStaysNotCurrent) {
    Fixture();
    // A randomizer folder first: the current preset's path counts presets
    // outside it, so the lookup must leave it out as well.
    YXMLItem& index = collection.GetIndexRoot();
    Preset(Folder(index, "Randomizer Multi"), "Mixer");
    // New items go to the end, so the folder is moved to the front, where a wrong count would
    // show. Outside it Room kit has position 3, after Gentle glue, Kick and Snare; a lookup that
    // also counted Mixer would put it at 4.
    YPresetWindowModel::MoveSubItem(index, index.GetSubItemCount() - 1, 0);
    collection.ChangeIndex([](YXMLItem&) { return true; });
    // Made current the way the bar and the window make it: its path among
    // the presets outside the randomizer folders.
    std::vector<YXMLItem*> all;
    // The true argument leaves out the randomizer folders. The pointers lead into the index
    // itself, so they are used before it changes again.
    YPresetManager::ListPresets(collection.GetIndexRoot(), all, true);
    YXMLItem* room = nullptr;
    for (YXMLItem* item : all)
        if (item->GetAttributeText(YHashedString::Copied("name"), YString()) == "Room kit") room = item;
    ASSERT_NE(room, nullptr);
    collection.GetCurrentPreset().presetID = YPresetManager::GetPresetPath(*room, all);
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetModel().currentFolder, "Drums");
    // Room kit is the third preset in Drums, hence row 2, which is also the last row and the
    // starting point for the wrap below.
    EXPECT_EQ(w->GetPresetList()->GetCurrentIndex(), 2);

    // Next from the last row wraps to the first and loads it.
    const YString before = collection.GetCurrentPreset().presetID;
    // The client now refuses loads but still counts the attempt, so the selection moves to row 0
    // and loads becomes 1 while the current preset stays as it was.
    client.decline = true;
    w->LoadNextListedPreset();
    EXPECT_EQ(w->GetPresetList()->GetCurrentIndex(), 0);
    EXPECT_EQ(client.loads, 1);
    EXPECT_EQ(collection.GetCurrentPreset().presetID, before) << "a declined load is not current";
    client.decline = false;
    // Stepping starts from the selected row, not from the current preset: from row 0 it wraps back
    // to row 2. Counting from the current preset in row 2 would have given row 1.
    w->LoadPreviousListedPreset();
    EXPECT_EQ(w->GetPresetList()->GetCurrentIndex(), 2);
    EXPECT_EQ(client.value, double('R'));
    EXPECT_EQ(collection.GetCurrentPreset().name, "Room kit");
}

TEST_F(YPresetWindowTests, APresetDraggedOntoAFolderMovesThereAndPointsOutsideTheRowsAreRefused) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    YPresetFolderTree& tree = *w->GetFolderTree();
    w->OpenAllFolders();
    host.Pump(100);
    // RowPoint multiplies by this height; at zero its points would all fall on the tree's top
    // edge.
    ASSERT_GT(tree.rowHeight, 0);
    ASSERT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Gentle glue"}));
    const YString text = W("preset");
    // Above the rows, below them, and another payload: refused.
    EXPECT_FALSE(tree.OnDragOver(w->GetPresetList(), text, {20, tree.clientRect.y1 - 3}));
    EXPECT_FALSE(tree.OnDragOver(w->GetPresetList(), text, RowPoint(tree, tree.GetRowCount() + 2)));
    EXPECT_FALSE(tree.OnDragOver(w->GetPresetList(), W("file"), RowPoint(tree, 3)));
    EXPECT_FALSE(tree.OnDrop(w->GetPresetList(), text, {20, tree.clientRect.y1 - 3}));
    // The refused drop must leave the index as it was: Gentle glue is still the first preset.
    EXPECT_EQ(collection.FindPresetByPosition(0)->GetAttributeText(YHashedString::Copied("name"), YString()),
              "Gentle glue");

    // Over Drums: the folder is current while dragging; the drop moves the
    // preset to its end, and the shown folder comes back.
    EXPECT_TRUE(tree.OnDragOver(w->GetPresetList(), text, RowPoint(tree, 3)));
    // PathOf gives an empty path for the root, so "Drums" here and "" after the drag show the tree
    // switching to the target and back.
    EXPECT_EQ(YPresetWindow::PathOf(tree.GetCurrentNode()), "Drums");
    EXPECT_TRUE(tree.OnDrop(w->GetPresetList(), text, RowPoint(tree, 3)));
    // The handlers are called directly, without pointer events, so the test ends the drag itself
    // to bring the shown folder back.
    w->EndPresetDrag();
    EXPECT_EQ(YPresetWindow::PathOf(tree.GetCurrentNode()), "");
    // The root held one preset of its own, and that one has moved, so its list is empty.
    EXPECT_EQ(w->GetPresetList()->Count(), 0);
    YXMLItem* drums = YPresetManager::FindFolder(collection.GetIndexRoot(), W("Drums"));
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(drums->SubItems().GetLast()->GetAttributeText(YHashedString::Copied("name"), YString()),
              "Gentle glue");
    // The tree without measured rows hits nothing.
    tree.rowHeight = 0;
    EXPECT_EQ(tree.NodeAt(RowPoint(tree, 1)), nullptr);
}

TEST_F(YPresetWindowTests, NameDialogsRefuseNamesThatCouldNotNameAFolder) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // One typed name and whether it has to be refused. The refused ones contain a path separator,
    // the "~" that joins folder names in a preset folder's path, or are the parent directory's
    // name.
    struct Case {
        const char* typed;
        bool refused;
    };
    // Each bad name gives a message and the dialog again; Cancel ends it.
    for (const Case& c : {Case{"../x", true}, Case{"a~b", true}, Case{"..", true}, Case{"Pads", false}}) {
        SCOPED_TRACE(c.typed);
        int32_t errors = 0;
        // Answers a message box with Return and counts it, so the count shows both that a bad name
        // was reported and that a good one was not.
        DialogDriver<YMessageWindow> boxes({[&](YMessageWindow& box) {
            ++errors;
            EXPECT_FALSE(BoxText(box).empty());
            host.Key(kReturn);
        }});
        // The steps serve the dialogs in the order they appear. The first types the name; a
        // refused name needs a second step, because the dialog comes back and AddFolder would
        // otherwise keep waiting on it.
        std::vector<DialogDriver<YEditorDialog>::Step> steps{[&](YEditorDialog& dialog) {
            dialog.GetEditor()->SetText(W(c.typed));
            host.Key(kReturn);
        }};
        if (c.refused)
            steps.push_back([&](YEditorDialog& dialog) {
                // Asks the dialog's native window to close, as the title bar's button would, and
                // so cancels without typing a name.
                X11TestInput::RequestClose(host.Display(),
                                           YGUIBasics::InstalledWindowSystem()->GetHandle(dialog));
            });
        DialogDriver<YEditorDialog> names(steps);
        w->AddFolder();
        EXPECT_FALSE(boxes.gaveUp) << "a box stayed open";
        EXPECT_FALSE(names.gaveUp);
        EXPECT_EQ(errors, c.refused ? 1 : 0);
    }
    // Only the good name reached the index.
    w->RebuildFolderTree();
    w->OpenAllFolders();
    EXPECT_EQ(Folders(*w->GetFolderTree()),
              (std::vector<std::string>{"Root (6)", "Bass (2)", "Deep (1)", "Drums (3)", "Pads (0)"}));
}

TEST_F(YPresetWindowTests, TheToggleClosesAShownWindowAndTheMenuListsAtMost100Presets) {
    collection.LoadPresetIndex();
    // 150 presets go beyond the menu's limit of 100, while the window's list still shows them all.
    for (int32_t i = 0; i < 150; i++) Preset(collection.GetIndexRoot(), ("P" + std::to_string(i)).c_str());
    collection.ChangeIndex([](YXMLItem&) { return true; });
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(holder.Get()->GetPresetList()->Count(), 150);
    EXPECT_EQ(Open(), nullptr) << "a second click closes it";
    EXPECT_NE(Open(), nullptr) << "and the next opens a new one";
    holder.Close();

    int32_t entries = 0;
    int64_t last = 0;
    DialogDriver<YMenu> menu({[&](YMenu& m) {
        entries = m.Count();
        last = m.GetItem(m.Count() - 1)->value;
        // Sets the chosen entry and closes the menu with result 1, which stands in for a click on
        // it.
        m.resultId = YPresetManager::kMenuPresets;
        m.CloseWithResult(1);
    }});
    EXPECT_EQ(ShowPresetsMenu(collection, *window->root, false), 1);
    EXPECT_FALSE(menu.gaveUp);
    // 100 presets and two more entries, the last of which has the value kMenuPresets.
    EXPECT_EQ(entries, 102);
    EXPECT_EQ(last, YPresetManager::kMenuPresets);

    // Choosing a preset loads it; nothing chosen does nothing.
    DialogDriver<YMenu> pick({[&](YMenu& m) {
        m.resultId = 7;
        m.CloseWithResult(1);
    }});
    // The return value tells the choices apart: 1 for the kMenuPresets entry above, 0 here, where
    // the preset is loaded within the call. The names all start with P, so a loaded preset gives
    // 80.
    EXPECT_EQ(ShowPresetsMenu(collection, *window->root, true), 0);
    EXPECT_EQ(client.value, double('P'));
    EXPECT_EQ(client.loads, 1);
}

TEST_F(YPresetWindowTests, AddAsksForAGoodNameAndReplaceAsksFirstBothClosingTheWindow) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // The proposal is the selected preset's name; a bad name gets a message
    // and the dialog again.
    std::string proposed;
    int32_t errors = 0;
    DialogDriver<YMessageWindow> boxes({[&](YMessageWindow&) {
        ++errors;
        host.Key(kReturn);
    }});
    // The first dialog's proposal has to be read before the text is overwritten. "a/b" is refused,
    // so a second dialog follows and takes "Warm".
    DialogDriver<YEditorDialog> names({[&](YEditorDialog& dialog) {
                                           proposed = dialog.GetEditor()->GetText().ToUtf8();
                                           dialog.GetEditor()->SetText(W("a/b"));
                                           host.Key(kReturn);
                                       },
                                       [&](YEditorDialog& dialog) {
                                           dialog.GetEditor()->SetText(W("Warm"));
                                           host.Key(kReturn);
                                       }});
    // The client's value stands for the current settings, which AddPreset stores under the new
    // name.
    client.value = 42;
    w->AddPreset();
    EXPECT_FALSE(boxes.gaveUp) << "a box stayed open";
    EXPECT_FALSE(names.gaveUp);
    EXPECT_EQ(proposed, "Gentle glue");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(collection.GetCurrentPreset().name, "Warm");
    EXPECT_FALSE(w->IsVisibleInTree()) << "a successful Add closes the window";

    // Replace: No keeps the preset; Yes stores new settings under the same
    // name, information and favourite mark.
    w = Open();
    ASSERT_NE(w, nullptr);
    w->GetFolderTree()->SelectRow(3, true);
    host.Pump(100);
    w->GetPresetList()->SelectIndex(2, false);
    ASSERT_EQ(ListRows(*w->GetPresetList())[2], "Room kit");
    // No goes first: it leaves the window open with Room kit still selected, so the second pass
    // can use the same window. Yes closes it.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        std::string question;
        DialogDriver<YMessageWindow> answer({[&](YMessageWindow& box) {
            question = BoxText(box);
            if (yes)
                host.Key(kReturn);
            else
                X11TestInput::RequestClose(host.Display(),
                                           YGUIBasics::InstalledWindowSystem()->GetHandle(box));
        }});
        // The client holds 8 while No is answered and 7 while Yes is, so the stored preset has to
        // read 7 at the end.
        client.value = yes ? 7 : 8;
        w->ReplacePreset();
        EXPECT_FALSE(answer.gaveUp);
        EXPECT_NE(question.find("Room kit"), std::string::npos);
    }
    YXMLItem* drums = YPresetManager::FindFolder(collection.GetIndexRoot(), W("Drums"));
    // Replacing keeps the preset's place, so Room kit is still the last item in Drums.
    YXMLItem* replaced = drums->SubItems().GetLast();
    YXMLItem full;
    // Name and favourite mark can be read from the index item itself; the settings are read from
    // an expanded copy, which leaves the stored item alone.
    YPresetManager::ExpandPresetItem(*replaced, full);
    EXPECT_EQ(replaced->GetAttributeText(YHashedString::Copied("name"), YString()), "Room kit");
    EXPECT_NE(replaced->FindAttribute(YHashedString::Copied("Favourite")), nullptr);
    EXPECT_EQ(full.FindAttribute(YHashedString::Copied("value"))->GetValue().GetDouble(), 7);
    EXPECT_FALSE(w->IsVisibleInTree());
}

TEST_F(YPresetWindowTests, ADamagedIndexOpensAnEmptyWindowAndStaysOnDisk) {
    const std::string path = collection.GetIndexFilePath(false).ToUtf8();
    // Nothing has been saved for this type yet, so the folder may not exist and fopen with "wb"
    // would fail without it.
    YFile::CreatePath(YFile::GetDirectory(YString::FromUtf8(path)));
    // The text stops inside an open element, so it cannot be parsed as XML.
    const std::string damaged = "<?xml version=\"1.0\"?><windowtest><preset name=\"x\" compressed=\"1\">@@";
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(damaged.data(), 1, damaged.size(), file);
        fclose(file);
    }
    // The test does not load the index itself: the damaged file has to be in place before the
    // window opens and reads it.
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Folders(*w->GetFolderTree()), (std::vector<std::string>{"Root (0)"}));
    // With no preset to act on, neither call may write the index. Saving the empty one would
    // replace the user's damaged but perhaps recoverable file.
    w->LoadSelectedPreset();
    w->ToggleFavourite();
    std::string after;
    {
        FILE* file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // The damaged text is far shorter than 256 bytes, so a single read takes it whole.
        char buffer[256];
        after.assign(buffer, fread(buffer, 1, sizeof buffer, file));
        fclose(file);
    }
    EXPECT_EQ(after, damaged);
}

TEST_F(YPresetWindowTests, TheWindowStateBringsBackFolderSwitchesAndTheCurrentPreset) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->GetFolderTree()->SelectRow(3, true);
    host.Pump(100);
    w->Sort = true;
    w->Refresh();
    // Closing saves the window state; showing the next window restores it.
    holder.Close();

    // A current preset in another folder wins over the restored folder.
    std::vector<YXMLItem*> all;
    YPresetManager::ListPresets(collection.GetIndexRoot(), all, true);
    for (YXMLItem* item : all)
        if (item->GetAttributeText(YHashedString::Copied("name"), YString()) == "Growl")
            collection.GetCurrentPreset().presetID = YPresetManager::GetPresetPath(*item, all);
    // Guards the search above: if no item were named "Growl", the path would be empty and the
    // checks below would test the wrong case.
    ASSERT_FALSE(collection.GetCurrentPreset().presetID.IsEmpty());
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Sort);
    // "~" joins the folder names from the outside in, so this is Deep within Bass. The window was
    // closed on Drums, which shows that the current preset decided the folder.
    EXPECT_EQ(w->GetModel().currentFolder, "Bass~Deep");
    EXPECT_EQ(ListRows(*w->GetPresetList()), (std::vector<std::string>{"Growl"}));

    // Without a current preset it comes back on the folder it was closed on.
    holder.Close();
    // The last window closed on Deep, so with the current preset cleared its saved state is what
    // leads back there.
    collection.GetCurrentPreset().presetID = YString();
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetModel().currentFolder, "Bass~Deep");
    EXPECT_TRUE(w->Sort);
}

// The window as a user sees it, in the built-in style: caption items, the
// search row and a favourite's heart.
TEST(YPresetWindowScreenTests, TheWindowInTheBuiltInStyle) {
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The folder is declared before the object that points the user folders to it, so it is also
    // destroyed after that object.
    YTemporaryFolder users;
    YScopedUserFolders scoped(users);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    auto library = LoadBuiltInStylePack();
    // The resources go in before the settings are loaded, and the style is complete before the
    // module receives it. It is handed over there and not deleted in this test.
    style->SetResources(std::move(library));
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    auto* root = new YBackdrop(module.GetContextControl(), {300, 200});
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(200);
    {
        // The inner scope ends the holder, the collection and the client before the root window
        // they work with is deleted.
        YPresetTestClient client;
        YPresetManager collection;
        collection.SetPresetType(&client, W("screen"), YString());
        collection.LoadPresetIndex();
        YXMLItem& index = collection.GetIndexRoot();
        // Element and key are passed together because folders use "Directory" with "Name" and
        // presets "preset" with "name".
        auto add = [](YXMLItem& parent, const char* element, const char* key, const char* name) -> YXMLItem& {
            YXMLItem& item = parent.AddSubItem(W(element));
            YVariant v;
            v.SetText(W(name));
            item.SetAttribute(YHashedString::Copied(key), v);
            return item;
        };
        for (const char* name : {"Gentle glue", "Vocal leveller", "Drum bus smash"})
            add(index, "preset", "name", name);
        YXMLItem& drums = add(index, "Directory", "Name", "Drums");
        for (const char* name : {"Kick", "Snare", "Room kit"}) add(drums, "preset", "name", name);
        YVariant yes;
        yes.SetInt8(1);
        // The first item is Gentle glue, which the window shows on opening, so the screenshot
        // includes a heart.
        index.GetFirstSubItem()->SetAttribute(YHashedString::Copied("Favourite"), yes);
        add(index, "Directory", "Name", "Bass");
        collection.ChangeIndex([](YXMLItem&) { return true; });
        YPresetWindowHolder holder;
        ASSERT_TRUE(ShowPresetsWindow(holder, collection, *root, false));
        host.Pump(500);
        host.SaveScreenshot(CaptureWindow(host, *holder.Get()), "PresetWindowNeon");
        // Every caption keeps room for its whole title beside its buttons
        // (the folders' "Folders" was cut by Auto-open, Open all, Close all).
        int32_t captions = 0;
        // Walks the window and all controls below it with an explicit stack; the order of visits
        // does not matter, as each caption is checked on its own.
        std::vector<YControl*> open{holder.Get()};
        while (!open.empty()) {
            YControl* c = open.back();
            open.pop_back();
            for (int32_t i = 0; i < c->GetChildCount(); ++i) open.push_back(c->GetChild(i));
            const auto* record = static_cast<const YCaptionButtons*>(c->FindService(YCaptionButtons::kTag));
            // Skips controls without a caption record or panel, those with an empty caption and
            // those not shown, since they have no title to measure.
            if (!record || !record->panel || c->caption.IsEmpty() || !c->IsVisibleInTree()) continue;
            auto& instance = dynamic_cast<YTexturedStyle&>(c->GetStyleInstance());
            const YStyleCaptionElement* element = instance.GetCaptionElement(c->controlType, c->captionType);
            ASSERT_NE(element, nullptr);
            // Measured in the font the style gives this caption. The text area is compared with it
            // below: a title 60 wide in an area of 48 would fail.
            const int64_t title = instance.GetFont(element->captionfont, nullptr).GetTextWidth(c->caption);
            EXPECT_GE(record->panel->textArea->size.x, title) << c->caption.ToUtf8();
            ++captions;
        }
        // Without a minimum the test would also pass if the walk found no caption at all.
        EXPECT_GE(captions, 3) << "the window's, the folders' and the presets' captions";
        holder.Close();
    }
    delete root;
}

TEST_F(YPresetWindowTests, ThePresetsButtonTogglesTheWindow) {
    Fixture();
    // Declared before the bar that is given it, so it outlives the bar.
    YInProcessClipboard clipboard;
    YPresetsBar bar(collection, clipboard);
    ConnectPresetsWindow(bar, collection, holder);
    // The click reports true when it opens the window and false when it closes it.
    EXPECT_TRUE(bar.OnPresetsButtonClick(*window->root));
    host.Pump(100);
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_TRUE(holder.Get()->IsVisibleInTree());
    EXPECT_FALSE(bar.OnPresetsButtonClick(*window->root)) << "a click on the shown window closes it";
    EXPECT_EQ(holder.Get(), nullptr);
    // Opened once more so that the load below has a shown window to close.
    EXPECT_TRUE(bar.OnPresetsButtonClick(*window->root));
    // A load from the bar closes the window.
    EXPECT_TRUE(bar.LoadRelativePreset(*window->root, 1));
    EXPECT_EQ(holder.Get(), nullptr);
}

// A real pointer drag from the list onto a folder of the tree.
TEST_F(YPresetWindowTests, APointerDragFromTheListOntoAFolderMovesThePreset) {
    Fixture();
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    host.Pump(300);
    YPresetFolderTree& tree = *w->GetFolderTree();
    YPresetList& list = *w->GetPresetList();
    ASSERT_GT(tree.rowHeight, 0);
    ASSERT_GT(list.rowHeight, 0);
    // Pointer positions are relative to this native window, so the helper below adds a control's
    // position in the window to the point inside the control.
    const unsigned long handle = YGUIBasics::InstalledWindowSystem()->GetHandle(*w);
    auto move = [&](YControl& control, YPoint at) {
        X11TestInput::MoveTo(host.Display(), handle, control.totalPosition.x + at.x,
                             control.totalPosition.y + at.y);
        // Events are handled after each move; without this the drag could see several motions at
        // once instead of a path.
        host.Pump(60);
    };
    const YPoint firstRow{list.clientRect.x1 + 20, list.clientRect.y1 + list.rowHeight / 2};
    move(list, firstRow);
    host.Button(1, true);
    host.Pump(60);
    // A small move with the button held starts the drag inside the list before the pointer leaves
    // it.
    move(list, {firstRow.x + 5, firstRow.y + 2});
    move(tree, RowPoint(tree, 3));
    const YPoint drums = RowPoint(tree, 3);
    // Another motion within the same row, so the drag is over its target again before the button
    // is released.
    move(tree, {drums.x + 2, drums.y});
    host.Button(1, false);
    // Waits for the drop to empty the list; the check after it catches a wait that ran out.
    host.Pump(500, [&] { return list.Count() == 0; });
    EXPECT_EQ(list.Count(), 0) << "the moved preset left the root's list";
    YXMLItem* folder = YPresetManager::FindFolder(collection.GetIndexRoot(), W("Drums"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->SubItems().GetLast()->GetAttributeText(YHashedString::Copied("name"), YString()),
              "Gentle glue");
    EXPECT_EQ(YPresetWindow::PathOf(tree.GetCurrentNode()), "") << "the shown folder again";
}

// Export and Import choose their file in the framework's file window: the
// save name gets the folder file's extension, and the chosen file comes back.
TEST_F(YPresetWindowTests, ExportAndImportChooseTheirFileInTheFileWindow) {
    Fixture();
    // In the temporary home the fixture's user folders point to.
    const YString files = W((std::string(getenv("HOME")) + "/files").c_str());
    YFile::CreatePath(files);
    YPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->OpenAllFolders();
    w->GetFolderTree()->SelectRow(3, true);
    host.Pump(100);
    ASSERT_EQ(ListRows(*w->GetPresetList()).size(), 3u) << "Drums shown";

    std::string id, caption;
    DialogDriver<YFileSelectionWindow> save({[&](YFileSelectionWindow& file) {
        id = file.GetId().ToUtf8();
        ASSERT_TRUE(file.IsSaveMode());
        file.GoToPath(files, false);
        // Typed without an extension; the file found afterwards is "drums.ypresets", so the window
        // adds it.
        file.GetFileNameField()->SetText(W("drums"));
        file.OnOk();
    }});
    w->ExportFolder();
    EXPECT_FALSE(save.gaveUp);
    EXPECT_EQ(id, "File_ExportPresets");
    EXPECT_TRUE(YFile::IsFile(W((files.ToUtf8() + "/drums.ypresets").c_str())));

    // Cancelled: nothing is asked or imported.
    int32_t boxes = 0;
    {
        // Expects no box at all, so the count has to stay 0. The scope removes both drivers before
        // the real import brings its own.
        DialogDriver<YMessageWindow> none({[&](YMessageWindow&) { ++boxes; }});
        DialogDriver<YFileSelectionWindow> cancel(
            {[&](YFileSelectionWindow& file) { file.CloseWithResult(2); }});
        w->ImportFolder();
        EXPECT_FALSE(cancel.gaveUp);
    }
    EXPECT_EQ(boxes, 0);

    std::string result;
    // Import shows two boxes in turn: the first is confirmed with Return, the second reports the
    // result and is read before it closes.
    DialogDriver<YMessageWindow> answers({[&](YMessageWindow&) { host.Key(kReturn); },
                                          [&](YMessageWindow& box) {
                                              result = BoxText(box);
                                              host.Key(kReturn);
                                          }});
    DialogDriver<YFileSelectionWindow> open({[&](YFileSelectionWindow& file) {
        EXPECT_FALSE(file.IsSaveMode());
        file.GoToPath(files, false);
        file.SelectFileName(W("drums.ypresets"), false);
        file.OnOk();
    }});
    w->ImportFolder();
    EXPECT_FALSE(open.gaveUp);
    EXPECT_FALSE(answers.gaveUp);
    // Kick, Snare and Room kit, the three presets exported from Drums.
    EXPECT_EQ(result, "3 presets imported.");

    // Backup saves under its own window id with the backup file's extension.
    DialogDriver<YMessageWindow> done({[&](YMessageWindow&) { host.Key(kReturn); }});
    DialogDriver<YFileSelectionWindow> backup({[&](YFileSelectionWindow& file) {
        id = file.GetId().ToUtf8();
        file.GoToPath(files, false);
        file.GetFileNameField()->SetText(W("all"));
        file.OnOk();
    }});
    w->Backup();
    EXPECT_FALSE(backup.gaveUp);
    EXPECT_EQ(id, "File_BackupPresets");
    EXPECT_TRUE(YFile::IsFile(W((files.ToUtf8() + "/all.presetbackup").c_str())));
}
