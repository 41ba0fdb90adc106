/*
 * Runs YDirectoryTree over real folders in a temporary directory, with a recording window system
 * in place of a screen. The first fixture covers listing, lookups, icons, folder settings and
 * saved state; the second covers the operations that ask the user something, with the answers
 * prepared in advance. Tests act on the tree and then compare its visible rows, its current node
 * or the disk. The tree reads a folder when it is needed and keeps the listing, so folders made
 * later appear only after a new reading. Pending events go to a global queue that outlives a test,
 * which is why many tests run it before they end.
 */
#include "gui/dialogs/YDirectoryTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YDialogServices.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTextStyleDrawer.h"

namespace YDirectoryTreeTestsDetail {

namespace fs = std::filesystem;

// root: A (a1, loop -> A), Take 10, Take 2, .hidden, notes.txt
class YDirectoryTreeTests : public ::testing::Test {
protected:
    // The folders must exist before Make is called, because its Refresh lists them.
    void SetUp() override {
        for (const char* dir : {"A/a1", "Take 10", "Take 2", ".hidden"})
            fs::create_directories(folder.PathOf(dir));
        // A link to its own parent: following it gives A/loop/loop and so on without end.
        fs::create_directory_symlink(folder.PathOf("A"), folder.PathOf("A/loop"));
        folder.WriteFile("notes.txt", "x");
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        tree = Make(false);
    }
    // Only the window is deleted here, as the tree is made with it as parent. Tests that make a
    // further tree in this fixture delete that one themselves.
    void TearDown() override { delete window; }
    // Each call makes another tree on the same window and folder. The size is set before Relayout
    // and Refresh, so that tests which depend on what fits into the view start from a height of
    // 280. With decorate set, the tree also has folder icons and reads .dirsettings files.
    YDirectoryTree* Make(bool decorate) {
        auto* made = new YDirectoryTree(window, YString::Static("tree"), Root(), false, decorate);
        made->Clear(YControlFlag::GrowToMinimal);
        made->size = {200, 280};
        window->Relayout();
        made->Refresh();
        return made;
    }
    YString Root() const { return YString::FromUtf8(folder.Path().c_str()); }
    // Joins the labels of the visible rows from top to bottom, so that one comparison covers
    // names, order and which folders are open. Without an argument it reads the fixture's own
    // tree.
    std::string Rows(YDirectoryTree* t = nullptr) {
        t = t ? t : tree;
        std::string out;
        for (int32_t i = 0; i < t->GetRowCount(); ++i)
            out += (out.empty() ? "" : "|") + t->GetRowNode(i)->label.GetText().ToUtf8();
        return out;
    }
    // Exact lookup by a path relative to the root, null when there is no such folder. It also
    // finds folders below one that nobody has opened yet.
    YDirectoryTreeItem* Item(const char* path) {
        return tree->FindItemByPath(YString::FromUtf8(path), false);
    }

    // The folder and the GUI are members, so they are still there when TearDown deletes the
    // window.
    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YDirectoryTree* tree = nullptr;
};

TEST_F(YDirectoryTreeTests, ListsFoldersLazilyInNaturalOrderWithoutHiddenOnes) {
    // By plain text "Take 10" would come before "Take 2"; the numbers are compared by value, 2
    // before 10. The hidden folder and the file notes.txt get no row.
    EXPECT_EQ(Rows(), "Root|A|Take 2|Take 10");
    // Expanders only where there is a folder below; the probe is kept.
    EXPECT_TRUE(Item("A")->HasChildren());
    EXPECT_FALSE(Item("Take 2")->HasChildren());
    // HasChildren is already true while the list is empty: the expander rests on a probe of the
    // disk, not on a listing.
    EXPECT_EQ(Item("A")->children.Count(), 0) << "listed before it was opened";
    tree->ToggleOpen(Item("A"));
    EXPECT_EQ(Rows(), "Root|A|a1|loop|Take 2|Take 10");
    // Closing forgets the listing; the next opening reads the disk again.
    fs::create_directory(folder.PathOf("A/a0"));
    tree->ToggleOpen(Item("A"));
    // The emptied list is what makes the next opening find a0, which was made while A was open.
    EXPECT_EQ(Item("A")->children.Count(), 0);
    tree->ToggleOpen(Item("A"));
    EXPECT_EQ(Rows(), "Root|A|a0|a1|loop|Take 2|Take 10");
    // Events that the openings may have queued run while the tree still exists; TearDown deletes
    // the window next.
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, ADescriptionSetsOptionsButNeverReplacesTheFolders) {
    YXMLItem element(YString::Static("directorytree"));
    YAttributeAccess::SetText(element, "showroot", YString::Static("0"));
    YAttributeAccess::SetText(element, "minvisiblerows", YString::Static("7"));
    // If the description's items were taken as rows, this text would show up in the rows compared
    // below.
    YXMLItem& item = element.AddSubItem(YString::Static("item"));
    YAttributeAccess::SetText(item, "text", YString::Static("not a folder"));
    tree->ReadAttributes(element);
    // The cast fails if reading the description has put a plain node in place of the folder root.
    EXPECT_NE(dynamic_cast<YDirectoryTreeItem*>(tree->GetRootNode()), nullptr);
    EXPECT_EQ(tree->minVisibleRows, 7);
    // With showroot off only the row "Root" is gone; the folders below it stay listed.
    EXPECT_EQ(Rows(), "A|Take 2|Take 10");
}

TEST_F(YDirectoryTreeTests, PathsAndLookupsFollowTheNames) {
    // With partial set, a lookup that fails on the way gives the deepest folder it reached, so
    // "A/none" gives A instead of null. The empty path is the root, and "a" finds "A" because case
    // is ignored when no name matches exactly.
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
    // The test has selected nothing so far, and the path given is that of the root folder.
    EXPECT_EQ(tree->GetSelectedPath(nullptr).ToUtf8(), folder.Path());
    tree->SelectFullPath(YString::FromUtf8(folder.PathOf("A/a1").c_str()), true);
    // The pointer is compared, not the name: selecting opens A but must keep the item found
    // earlier, not list A afresh with new ones.
    EXPECT_EQ(tree->GetCurrentNode(), a1);
    EXPECT_TRUE(Item("A")->IsOpen());
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, NumbersInsideNamesOrderByValueAndLookupsPreferTheExactName) {
    // foo and Foo are two folders only on a file system that distinguishes case.
    for (const char* dir : {"N/take10", "N/take2", "N/Take1", "N/a02", "C/foo", "C/Foo"})
        fs::create_directories(folder.PathOf(dir));
    // The root was listed before these folders were made.
    tree->SetRoot(Root(), false, false);
    tree->ToggleOpen(Item("N"));
    std::string order;
    for (YTreeNode* child : Item("N")->children) order += child->label.GetText().ToUtf8() + " ";
    // Case is ignored and numbers count by value. Byte order would put "Take1" before "a02" and
    // "take10" before "take2".
    EXPECT_EQ(order, "a02 Take1 take2 take10 ");
    const struct {
        const char* path;
        // "a2" finds "a02" because both numbers are 2, and "take02" finds "take2" likewise. By
        // that comparison foo and Foo are equal, so the exact name has to win, or one of them
        // could never be reached by its path.
        const char* found;
    } cases[] = {{"N/a2", "a02"}, {"N/take02", "take2"}, {"C/foo", "foo"}, {"C/Foo", "Foo"}};
    for (const auto& c : cases) {
        YDirectoryTreeItem* item = Item(c.path);
        ASSERT_NE(item, nullptr) << c.path;
        EXPECT_EQ(item->name.ToUtf8(), c.found) << c.path;
    }
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, FolderIconsAreLookedUpWhenTheirRowsAreFirstShown) {
    // Forty folders push "Take 10" out of the view: decorated rows are 18 high, so a height of 280
    // holds at most 15 whole rows, and "Take 10" comes after all of Many's.
    for (int32_t i = 0; i < 40; ++i) fs::create_directories(folder.PathOf("Many/f" + std::to_string(i)));
    YDirectoryTree* decorated = Make(true);
    YDirectoryTreeItem* many = decorated->FindItemByPath(YString::Static("Many"), false);
    ASSERT_NE(many, nullptr);
    decorated->ToggleOpen(many);
    YBitmap bitmap(decorated->size.x, decorated->size.y);
    YTextStyleDrawer drawer(&bitmap);
    // Looks at the image the label holds at this moment. It gives false for a folder that is not
    // found as well as for a label without an image.
    const auto shown = [&](const char* path) {
        YDirectoryTreeItem* item = decorated->FindItemByPath(YString::FromUtf8(path), false);
        return item && YLabelContent::Of(item->label).GetImage(drawer) != nullptr;
    };
    // Opening shows the folder at the top of the view.
    decorated->Paint(drawer);
    EXPECT_TRUE(shown("Many"));
    EXPECT_TRUE(shown("Many/f0"));
    EXPECT_FALSE(shown("Take 10")) << "looked up before its row was shown";
    // The row has to be scrolled into view before the second Paint, since painting covers the rows
    // in view and icons are fetched for those.
    decorated->EnsureItemVisible(decorated->FindItemByPath(YString::Static("Take 10"), false));
    decorated->Paint(drawer);
    EXPECT_TRUE(shown("Take 10"));
    delete decorated;
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, TheWholeMachineFindsAbsolutePathsThroughTheRootFolder) {
    // An empty root path stands for the whole machine. Its own row is row 0, and the file system's
    // root folder "/" is the first row below it.
    auto* machine = new YDirectoryTree(window, YString::Static("machine"), YString(), false, false);
    machine->Refresh();
    ASSERT_GT(machine->GetRowCount(), 1);
    EXPECT_EQ(machine->GetRowNode(1)->label.GetText().ToUtf8(), "/");
    machine->SelectFullPath(YString::FromUtf8(folder.PathOf("A/a1").c_str()), false);
    ASSERT_NE(machine->GetCurrentNode(), nullptr);
    // The path is put together from the items, "/" among them, and must not get a doubled slash
    // after that first part.
    EXPECT_EQ(machine->GetItemPath(machine->GetCurrentNode()).ToUtf8(), folder.PathOf("A/a1"));
    delete machine;
}

TEST_F(YDirectoryTreeTests, OpeningEverythingEntersNoLinkedFolder) {
    // A/loop points back at A: followed, the walk would never end.
    tree->OpenBelow(nullptr, true, true);
    // The link is listed as a row but stays closed, while A, reached as a real folder, is opened.
    EXPECT_EQ(Rows(), "Root|A|a1|loop|Take 2|Take 10");
    EXPECT_EQ(Item("A/loop")->children.Count(), 0);
    // The user may still open the link itself.
    tree->ToggleOpen(Item("A/loop"));
    // Opening the link by hand adds one level, a1 and loop, and the inner loop is closed again.
    EXPECT_EQ(Rows(), "Root|A|a1|loop|a1|loop|Take 2|Take 10");
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YDirectoryTreeTests, FolderSettingsAreReadOnlyFromSmallLocalTextFiles) {
    // The lower priority comes first, so -1 moves "Take 10" ahead of folders that have the default
    // 0.
    folder.WriteFile("Take 10/.dirsettings", R"(<dir font="bold" priority="-1"/>)");
    // The 70 * 1024 = 71680 blanks make the file too large to be read. Had it been read, priority
    // -2 would put A before "Take 10", and the row order below would show it.
    folder.WriteFile("A/.dirsettings", std::string(70 * 1024, ' ') + R"(<dir priority="-2"/>)");
    // A pipe would block the reader for good.
    ASSERT_EQ(mkfifo(folder.PathOf("Take 2/.dirsettings").c_str(), 0600), 0);
    YDirectoryTree* decorated = Make(true);
    EXPECT_EQ(decorated->itemHeight, 18);
    // A and "Take 2" share priority 0, so between them the name decides.
    EXPECT_EQ(Rows(decorated), "Root|Take 10|A|Take 2");
    auto* first = static_cast<YDirectoryTreeItem*>(decorated->GetRowNode(1));
    // The attribute font="bold" arrives as font number 1.
    EXPECT_EQ(first->font, 1);
    EXPECT_EQ(first->priority, -1);
    EXPECT_EQ(static_cast<YDirectoryTreeItem*>(decorated->GetRowNode(2))->priority, 0);
    delete decorated;
}

TEST_F(YDirectoryTreeTests, TheStateReopensAndSelectsByNamesAsTheDiskIsNow) {
    tree->SelectPath(YString::Static("A/a1"), false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(tree->WriteWindowState(state));
    // "0 new" sorts before a1 and moves it from row 2 to row 3. A state that kept row positions
    // would now select the wrong folder; one that keeps names still finds a1.
    fs::create_directory(folder.PathOf("A/0 new"));
    YDirectoryTree* again = Make(false);
    again->RestoreWindowState(state);
    EXPECT_EQ(Rows(again), "Root|A|0 new|a1|loop|Take 2|Take 10");
    ASSERT_NE(again->GetCurrentNode(), nullptr);
    EXPECT_EQ(again->GetRelativePath(again->GetCurrentNode()).ToUtf8(), "A/a1");
    // A stored chain deeper than the cap lists no deeper than the cap.
    std::string deepPath = folder.PathOf("d");
    // One "d" and eighty more make a chain of 81 folders, matched below by 81 nested state items.
    // Both numbers must stay above kMaxDepth + 1, or the chain ends before the cap does.
    for (int32_t i = 0; i < 80; ++i) deepPath += "/d";
    fs::create_directories(deepPath);
    YXMLItem deep(YString::Static("state"));
    YXMLItem* at = &deep;
    for (int32_t i = 0; i < 81; ++i) {
        at = &at->AddSubItem(YString::Static("item"));
        YAttributeAccess::SetText(*at, "id", YString::Static("d"));
        YAttributeAccess::SetBool(*at, "open", true);
    }
    // The outermost element stands for the root, which has to be open as well for the chain below
    // it to be listed.
    YAttributeAccess::SetBool(deep, "open", true);
    again->RestoreWindowState(deep);
    int32_t depth = 0;
    for (int32_t i = 0; i < again->GetRowCount(); ++i) depth = std::max(depth, again->GetRowNode(i)->depth);
    // An item at kMaxDepth still shows its folders, so the deepest row lies one level further
    // down; those folders are not opened in turn.
    EXPECT_EQ(depth, YDirectoryTreeItem::kMaxDepth + 1);
    delete again;
    YPendingEventQueue::Global().ExecuteAll();
}

} // namespace YDirectoryTreeTestsDetail

namespace YDirectoryTreeOperationsTestsDetail {

namespace fs = std::filesystem;

// Answers questions as told and keeps what was asked and reported.
class RecordingDialogs : public YDialogServices {
public:
    // Installs itself as the dialog services and keeps the ones it replaces; the destructor puts
    // them back. Such objects must therefore be destroyed in the reverse order of their creation.
    // The assignment runs after the member's null initialiser, so it is not overwritten.
    RecordingDialogs() { previous = Install(this); }
    ~RecordingDialogs() override { Install(previous); }
    bool ShowQuestionBox(YControl&, const YString& text, int32_t defaultChoice) override {
        questions.push_back(text.ToUtf8());
        defaults.push_back(defaultChoice);
        return answer;
    }
    void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
    void ShowInformationBox(YControl&, const YString& text, const YString&) override {
        notes.push_back(text.ToUtf8());
    }
    // False until a test sets it, so a question nobody prepared for is declined.
    bool answer = false;
    std::vector<std::string> questions, errors, notes;
    std::vector<int32_t> defaults;
    YDialogServices* previous = nullptr;
};

// Answers the name dialog with a fixed text.
class NamingTree : public YDirectoryTree {
public:
    using YDirectoryTree::YDirectoryTree;
    // Returning true stands for a confirmed dialog. The text that the tree proposes is
    // overwritten, so a test must set typed before each operation that asks for a name.
    bool AskName(const YString& title, YString& text) override {
        titles.push_back(title.ToUtf8());
        text = YString::FromUtf8(typed.c_str());
        return true;
    }
    std::string typed;
    std::vector<std::string> titles;
};

// Sets up the same kind of window, but with a tree and dialog services that answer at once, so no
// operation waits for a user. The services are declared after the GUI and are thus uninstalled
// while it still exists.
class YDirectoryTreeOperationsTests : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"A/a1", "B"}) fs::create_directories(folder.PathOf(dir));
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        tree = new NamingTree(window, YString::Static("tree"), YString::FromUtf8(folder.Path().c_str()),
                              false, false);
        tree->Clear(YControlFlag::GrowToMinimal);
        tree->size = {300, 280};
        // Keeps the favourites in the temporary folder, so each test starts with an empty list and
        // the user's own stays untouched.
        tree->favouritesPath = YString::FromUtf8(folder.PathOf("FavouritePaths.xml").c_str());
        window->Relayout();
        tree->Refresh();
    }
    void TearDown() override {
        delete window;
        // Runs after the deletion, so that events queued up to then, or by the deletion itself, do
        // not reach the next test.
        YPendingEventQueue::Global().ExecuteAll();
    }
    std::string Current() {
        return tree->GetCurrentNode() ? tree->GetRelativePath(tree->GetCurrentNode()).ToUtf8() : "";
    }
    // Lists the buttons among the direct children in child order and skips controls of other
    // kinds.
    std::vector<std::string> ButtonIds(YControl& control) {
        std::vector<std::string> ids;
        for (int32_t i = 0; i < control.GetChildCount(); ++i)
            if (dynamic_cast<YButton*>(control.GetChild(i)))
                ids.push_back(control.GetChild(i)->GetId().ToUtf8());
        return ids;
    }

    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    RecordingDialogs dialogs;
    YControl* window = nullptr;
    NamingTree* tree = nullptr;
};

TEST_F(YDirectoryTreeOperationsTests, AWholeMachineTreeAlsoGetsQuickRootsDrivesAndFavourites) {
    tree->AddOperationButtons(nullptr, false);
    EXPECT_EQ(ButtonIds(*tree), (std::vector<std::string>{"create", "rename", "delete"}));
    auto* machine = new YDirectoryTree(window, YString::Static("machine"), YString(), false, false);
    machine->AddOperationButtons(nullptr, true);
    EXPECT_EQ(ButtonIds(*machine),
              (std::vector<std::string>{"create", "rename", "delete", "Root", "Home", "Desktop", "Documents",
                                        "Downloads", "Drives", "Favourites"}));
    // The five paths belong to the five buttons from "Root" to "Downloads", in the same order, and
    // OnQuickRoot takes an index into them.
    EXPECT_EQ(machine->GetQuickRootPaths().Count(), 5);
    EXPECT_TRUE(machine->GetQuickRootPaths()[0].IsEmpty());
    machine->OnQuickRoot(1);
    EXPECT_EQ(machine->GetItemPath(machine->GetRootNode()).ToUtf8(),
              machine->GetQuickRootPaths()[1].ToUtf8());
    // A root chosen this way is labelled with its full path instead of "Root".
    EXPECT_EQ(machine->GetRootNode()->label.GetText().ToUtf8(), machine->GetQuickRootPaths()[1].ToUtf8());
}

TEST_F(YDirectoryTreeOperationsTests, CreateTrimsSelectsAndRefusesNamesThatLeaveTheParent) {
    tree->SelectPath(YString::Static("A"), false);
    // A name that exists already, such as "a1", is no error and just selects that folder. A
    // refused name leaves A selected and shows one error box.
    const struct {
        const char* typed;
        const char* selected;
        bool error;
    } cases[] = {
        {"  new one  ", "A/new one", false},
        {"a1", "A/a1", false},
        {"x/y", "A", true},
        {"..", "A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selected anew for each case, because a successful creation moves the selection to the
        // new folder, and the next one would then be made inside it.
        tree->SelectPath(YString::Static("A"), false);
        dialogs.errors.clear();
        tree->typed = c.typed;
        tree->OnCreateDirectory();
        EXPECT_EQ(Current(), c.selected);
        EXPECT_EQ(dialogs.errors.size(), c.error ? 1u : 0u);
    }
    EXPECT_TRUE(fs::is_directory(folder.PathOf("A/new one")));
    EXPECT_FALSE(fs::exists(folder.PathOf("A/x")));
    EXPECT_EQ(tree->titles[0], "Enter new directory name");
}

TEST_F(YDirectoryTreeOperationsTests, RenameAndDeleteActOnTheDiskAndRefuseTheRoot) {
    tree->SelectPath(YString::Static("B"), false);
    tree->typed = " C ";
    tree->OnRenameDirectory();
    // The title names the folder as it was before the rename.
    EXPECT_EQ(tree->titles.back(), "Rename directory \"B\" to");
    EXPECT_TRUE(fs::is_directory(folder.PathOf("C")));
    EXPECT_EQ(Current(), "C");

    // No is the default answer and keeps the folder.
    dialogs.answer = false;
    tree->OnDeleteDirectory();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // Choice 1 is No, so confirming the question without reading it deletes nothing.
    EXPECT_EQ(dialogs.defaults[0], 1);
    EXPECT_TRUE(fs::is_directory(folder.PathOf("C")));
    dialogs.answer = true;
    tree->OnDeleteDirectory();
    EXPECT_FALSE(fs::exists(folder.PathOf("C")));
    // The selection passes to A, the folder listed before the deleted one.
    EXPECT_EQ(Current(), "A");
    // The root row is never deleted, and nothing is asked for it.
    tree->SelectRow(0, false);
    tree->OnDeleteDirectory();
    // Still the two questions asked about C: for the root the refusal comes first, as an error
    // box.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(fs::is_directory(folder.Path()));
}

TEST_F(YDirectoryTreeOperationsTests, FavouritesAreAddedChosenAndRemovedWhenMissing) {
    tree->SelectPath(YString::Static("A/a1"), false);
    tree->OnFavouriteChosen(YDirectoryTree::kAddFavourite);
    // Builds the list that GetMenuPaths returns, so it is called again after each change before
    // the paths are read.
    tree->OnFavouritesMenu();
    ASSERT_EQ(tree->GetMenuPaths().Count(), 1);
    EXPECT_EQ(tree->GetMenuPaths()[0].ToUtf8(), folder.PathOf("A/a1"));
    tree->OnFavouriteChosen(YDirectoryTree::kAddFavourite);
    // Adding the same folder twice gives a note instead of a second entry.
    ASSERT_EQ(dialogs.notes.size(), 1u);
    EXPECT_NE(dialogs.notes[0].find("already is in the Favourites"), std::string::npos);

    // Chosen: the whole machine as root, the folder selected.
    tree->OnFavouriteChosen(0);
    EXPECT_TRUE(tree->GetItemPath(tree->GetRootNode()).IsEmpty());
    EXPECT_EQ(tree->GetItemPath(tree->GetCurrentNode()).ToUtf8(), folder.PathOf("A/a1"));

    // A favourite whose folder is gone: asked, then removed.
    fs::remove(folder.PathOf("A/a1"));
    dialogs.answer = true;
    tree->OnFavouritesMenu();
    tree->OnFavouriteChosen(0);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // Here the default is choice 0, Yes, unlike for deleting a folder: only the entry in the list
    // is lost.
    EXPECT_EQ(dialogs.defaults[0], 0);
    tree->OnFavouritesMenu();
    EXPECT_EQ(tree->GetMenuPaths().Count(), 0);
}

} // namespace YDirectoryTreeOperationsTestsDetail
