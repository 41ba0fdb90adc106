#include "gui/dialogs/YDirectoryTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "gui/core/YAttributeAccess.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"

namespace YDirectoryTreeTestsDetail {

namespace fs = std::filesystem;

// root: A (a1, loop -> A), Take 10, Take 2, .hidden, notes.txt
class YDirectoryTreeTests : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"A/a1", "Take 10", "Take 2", ".hidden"})
            fs::create_directories(folder.PathOf(dir));
        fs::create_directory_symlink(folder.PathOf("A"), folder.PathOf("A/loop"));
        folder.WriteFile("notes.txt", "x");
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        tree = Make(false);
    }
    void TearDown() override { delete window; }
    YDirectoryTree* Make(bool decorate) {
        auto* made = new YDirectoryTree(window, YString::Static("tree"), Root(), false, decorate);
        made->Clear(YControlFlag::GrowToMinimal);
        made->size = {200, 280};
        window->Relayout();
        made->Refresh();
        return made;
    }
    YString Root() const { return YString::FromUtf8(folder.Path().c_str()); }
    std::string Rows(YDirectoryTree* t = nullptr) {
        t = t ? t : tree;
        std::string out;
        for (int32_t i = 0; i < t->GetRowCount(); ++i)
            out += (out.empty() ? "" : "|") + t->GetRowNode(i)->label.GetText().ToUtf8();
        return out;
    }
    YDirectoryTreeItem* Item(const char* path) {
        return tree->FindItemByPath(YString::FromUtf8(path), false);
    }

    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YDirectoryTree* tree = nullptr;
};

TEST_F(YDirectoryTreeTests, ListsFoldersLazilyInNaturalOrderWithoutHiddenOnes) {
    EXPECT_EQ(Rows(), "Root|A|Take 2|Take 10");
    // Expanders only where there is a folder below; the probe is kept.
    EXPECT_TRUE(Item("A")->HasChildren());
    EXPECT_FALSE(Item("Take 2")->HasChildren());
    EXPECT_EQ(Item("A")->children.Count(), 0) << "listed before it was opened";
    tree->ToggleOpen(Item("A"));
    EXPECT_EQ(Rows(), "Root|A|a1|loop|Take 2|Take 10");
    // Closing forgets the listing; the next opening reads the disk again.
    fs::create_directory(folder.PathOf("A/a0"));
    tree->ToggleOpen(Item("A"));
    EXPECT_EQ(Item("A")->children.Count(), 0);
    tree->ToggleOpen(Item("A"));
    EXPECT_EQ(Rows(), "Root|A|a0|a1|loop|Take 2|Take 10");
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, PathsAndLookupsFollowTheNames) {
    const struct {
        const char* path;
        bool partial;
        const char* found;
    } cases[] = {
        {"", false, "Root"},   {"A/a1", false, "a1"},         {"A/none", false, nullptr},
        {"A/none", true, "A"}, {"Take 10", false, "Take 10"}, {"a", false, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        YDirectoryTreeItem* item = tree->FindItemByPath(YString::FromUtf8(c.path), c.partial);
        if (!c.found) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label.GetText().ToUtf8(), c.found);
    }
    YDirectoryTreeItem* a1 = Item("A/a1");
    EXPECT_EQ(tree->GetRelativePath(a1).ToUtf8(), "A/a1");
    EXPECT_EQ(tree->GetItemPath(a1).ToUtf8(), folder.PathOf("A/a1"));
    EXPECT_EQ(tree->GetSelectedPath(nullptr).ToUtf8(), folder.Path());
    tree->SelectFullPath(YString::FromUtf8(folder.PathOf("A/a1").c_str()), true);
    EXPECT_EQ(tree->GetCurrentNode(), a1);
    EXPECT_TRUE(Item("A")->IsOpen());
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, OpeningEverythingEntersNoLinkedFolder) {
    // A/loop points back at A: followed, the walk would never end.
    tree->OpenBelow(nullptr, true, true);
    EXPECT_EQ(Rows(), "Root|A|a1|loop|Take 2|Take 10");
    EXPECT_EQ(Item("A/loop")->children.Count(), 0);
    // The user may still open the link itself.
    tree->ToggleOpen(Item("A/loop"));
    EXPECT_EQ(Rows(), "Root|A|a1|loop|a1|loop|Take 2|Take 10");
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, FolderSettingsAreReadOnlyFromSmallLocalTextFiles) {
    folder.WriteFile("Take 10/.dirsettings", R"(<dir font="bold" priority="-1"/>)");
    folder.WriteFile("A/.dirsettings", std::string(70 * 1024, ' ') + R"(<dir priority="-2"/>)");
    // A pipe would block the reader for good.
    ASSERT_EQ(mkfifo(folder.PathOf("Take 2/.dirsettings").c_str(), 0600), 0);
    YDirectoryTree* decorated = Make(true);
    EXPECT_EQ(decorated->itemHeight, 18);
    EXPECT_EQ(Rows(decorated), "Root|Take 10|A|Take 2");
    auto* first = static_cast<YDirectoryTreeItem*>(decorated->GetRowNode(1));
    EXPECT_EQ(first->font, 1);
    EXPECT_EQ(first->priority, -1);
    EXPECT_EQ(static_cast<YDirectoryTreeItem*>(decorated->GetRowNode(2))->priority, 0);
    delete decorated;
}

TEST_F(YDirectoryTreeTests, TheStateReopensAndSelectsByNamesAsTheDiskIsNow) {
    tree->SelectPath(YString::Static("A/a1"), false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(tree->WriteWindowState(state));
    fs::create_directory(folder.PathOf("A/0 new"));
    YDirectoryTree* again = Make(false);
    again->RestoreWindowState(state);
    EXPECT_EQ(Rows(again), "Root|A|0 new|a1|loop|Take 2|Take 10");
    ASSERT_NE(again->GetCurrentNode(), nullptr);
    EXPECT_EQ(again->GetRelativePath(again->GetCurrentNode()).ToUtf8(), "A/a1");
    // A stored chain deeper than the cap lists no deeper than the cap.
    std::string deepPath = folder.PathOf("d");
    for (int32_t i = 0; i < 80; ++i) deepPath += "/d";
    fs::create_directories(deepPath);
    YXMLItem deep(YString::Static("state"));
    YXMLItem* at = &deep;
    for (int32_t i = 0; i < 81; ++i) {
        at = &at->AddSubItem(YString::Static("item"));
        YAttributeAccess::SetText(*at, "id", YString::Static("d"));
        YAttributeAccess::SetBool(*at, "open", true);
    }
    YAttributeAccess::SetBool(deep, "open", true);
    again->RestoreWindowState(deep);
    int32_t depth = 0;
    for (int32_t i = 0; i < again->GetRowCount(); ++i) depth = std::max(depth, again->GetRowNode(i)->depth);
    EXPECT_EQ(depth, YDirectoryTreeItem::kMaxDepth + 1);
    delete again;
    YPendingEventQueue::Global().ExecuteAll();
}

} // namespace YDirectoryTreeTestsDetail
