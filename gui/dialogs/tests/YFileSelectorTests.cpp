/*
 * Drives a file selector, a directory tree beside a file list, over a temporary folder and checks
 * which directory and file end up selected after paths, drops, steps, filter changes and a
 * restored state. The fixture's tests act on the selector directly and read the outcome back
 * through its tree and list. A separate test places the selector in an X11 host window, captures
 * the screen and looks for painted pixels in both halves. In both setups the window is deleted
 * before the GUI objects it was made from.
 */
#include "gui/dialogs/YFileSelector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/YRandom.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YFileSelectorTestsDetail {

namespace fs = std::filesystem;

// root: Kicks (1 a.wav, 2 b.wav, 3 c.aif), Snares (s.wav)
class YFileSelectorTests : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.PathOf("Kicks"));
        fs::create_directories(folder.PathOf("Snares"));
        // The leading digits give the files of Kicks a known order for the step test, and 3 c.aif
        // is the one that the wave filter leaves out while audio keeps it. The content is a mere
        // "x", as the tests compare names and paths.
        for (const char* file : {"Kicks/1 a.wav", "Kicks/2 b.wav", "Kicks/3 c.aif", "Snares/s.wav"})
            folder.WriteFile(file, "x");
        wave.Add(YString::Static("Wave"), YString::Static("wav"));
        audio.Add(YString::Static("Audio"), YString::Static("wav;aif"));
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {500, 300}, false);
        window->ShowWindow();
        selector = new YFileSelector(window, YString::Static("files"), Root(), &audio,
                                     YFileSelector::kFileIcons | YFileSelector::kNoIconsForOneExtension);
        selector->Clear(YControlFlag::GrowToMinimal);
        selector->size = {480, 280};
        window->Relayout();
    }
    void TearDown() override {
        // The window was made from gui's context, so it goes while gui still exists. Events left
        // in the queue are run after that, before the fixture's members are destroyed.
        delete window;
        YPendingEventQueue::Global().ExecuteAll();
    }
    YString Root() const { return YString::FromUtf8(folder.Path().c_str()); }
    std::string Selected() { return selector->GetList().GetSelectedFileName().ToUtf8(); }
    // Gives the current folder relative to the root, so an expectation reads "Kicks" wherever the
    // temporary folder lies.
    std::string Directory() {
        YDirectoryTree& tree = selector->GetTree();
        return tree.GetRelativePath(tree.GetCurrentNode()).ToUtf8();
    }

    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    YFileTypeFilterList wave, audio;
    YControl* window = nullptr;
    YFileSelector* selector = nullptr;
};

TEST_F(YFileSelectorTests, PathsSelectTheDirectoryThenTheFile) {
    // SelectPath is given a full path here, while SelectFile below takes one relative to the root.
    // Both have to move the tree first, since the list shows the files of the current folder.
    selector->SelectPath(YString::FromUtf8(folder.PathOf("Kicks/2 b.wav").c_str()));
    EXPECT_EQ(Directory(), "Kicks");
    EXPECT_EQ(Selected(), "2 b.wav");
    selector->SelectFile(YString::Static("Snares/s.wav"));
    EXPECT_EQ(Directory(), "Snares");
    EXPECT_EQ(Selected(), "s.wav");
    // A dropped folder selects it with no file; a dropped file its folder and the file.
    YStringArray dropped;
    dropped.Add(YString::FromUtf8(folder.PathOf("Kicks").c_str()));
    EXPECT_TRUE(selector->OnDropFiles(dropped));
    EXPECT_EQ(Directory(), "Kicks");
    // An empty drop is refused and must leave the selection as the folder drop made it.
    EXPECT_FALSE(selector->OnDropFiles(YStringArray()));
    YStringArray paths;
    // With no file named by the drop, the first one of Kicks is the selection, and it comes back
    // as a full path.
    selector->GetSelectedPaths(paths);
    ASSERT_EQ(paths.Count(), 1);
    EXPECT_EQ(paths[0].ToUtf8(), folder.PathOf("Kicks/1 a.wav"));
}

// Linux folder and file names differ by case alone: "Foo" and "foo" are
// both reached by their own paths, and a file by its own name.
TEST_F(YFileSelectorTests, PathsAndNamesCompareExactly) {
    for (const char* file : {"Foo/F.wav", "Foo/f.wav", "foo/lower.wav"}) folder.WriteFile(file, "x");
    // The root was listed before these folders were made.
    selector->GetTree().SetRoot(Root(), false, false);
    selector->Navigate(YString::Static("Foo"), YString::Static("f.wav"));
    EXPECT_EQ(Directory(), "Foo");
    EXPECT_EQ(Selected(), "f.wav");
    // The folder stays the same and just the case of the file name changes, so a comparison that
    // ignored case could stop at the wrong one of the two files.
    selector->Navigate(YString::Static("Foo"), YString::Static("F.wav"));
    EXPECT_EQ(Selected(), "F.wav");
    // An empty file name leaves the choice to the selector, which ends on the first file of the
    // folder, here its sole one.
    selector->Navigate(YString::Static("foo"), YString());
    EXPECT_EQ(Directory(), "foo");
    EXPECT_EQ(Selected(), "lower.wav");
    // A root path of another case is another folder.
    selector->SetRootPath(folder.TextOf("Foo"), false);
    // Goes straight from Foo to foo: if the two paths compared equal, this call would look like no
    // change and the tree would keep Foo as its root.
    selector->SetRootPath(folder.TextOf("foo"), false);
    EXPECT_EQ(selector->GetTree().GetItemPath(selector->GetTree().GetRootNode()), folder.TextOf("foo"));
    EXPECT_EQ(Selected(), "lower.wav");
}

TEST_F(YFileSelectorTests, StepsStopAtTheEndsAndAFilterKeepsTheSelectedFile) {
    selector->SelectFile(YString::Static("Kicks/2 b.wav"));
    // The steps run in sequence from 2 b.wav, each starting where the last one ended. The second
    // +1 meets the end of the list and the last -1 its start, and both leave the selection alone
    // instead of wrapping round.
    const struct {
        int32_t step;
        const char* selected;
    } steps[] = {{1, "3 c.aif"}, {1, "3 c.aif"}, {-1, "2 b.wav"}, {-1, "1 a.wav"}, {-1, "1 a.wav"}};
    for (const auto& s : steps) {
        selector->OnStep(s.step);
        EXPECT_EQ(Selected(), s.selected) << s.step;
    }
    // A fixed seed makes the random choice repeatable. The check still asks just for some selected
    // file, not for a certain one.
    GlobalRandom.Seed(12345);
    selector->OnRandom();
    EXPECT_FALSE(Selected().empty());
    // The random pick may have been 3 c.aif, which the filter removes, so a file that passes it is
    // selected first. The list then shrinks from three entries to two.
    selector->SelectFile(YString::Static("Kicks/2 b.wav"));
    selector->SetFilter(&wave);
    EXPECT_EQ(Selected(), "2 b.wav");
    EXPECT_EQ(selector->GetList().Count(), 2);
    // One entry: the steps change nothing.
    selector->SelectFile(YString::Static("Snares/s.wav"));
    selector->OnStep(1);
    selector->OnRandom();
    EXPECT_EQ(Selected(), "s.wav");
}

TEST_F(YFileSelectorTests, FileIconsFollowTheFilterExtensions) {
    const struct {
        const YFileTypeFilterList* filters;
        bool icons;
    } cases[] = {{&wave, false}, {&audio, true}};
    // The flags are the same in both passes, so the filter alone decides: wave has one extension
    // and gets no icons, audio has wav and aif and gets them.
    for (const auto& c : cases) {
        auto* made = new YFileSelector(window, YString(), Root(), c.filters,
                                       YFileSelector::kFileIcons | YFileSelector::kNoIconsForOneExtension);
        // The row height stands in for the icons: rows of 18 or more count as having room for
        // them.
        EXPECT_EQ(made->GetList().itemHeight >= 18, c.icons);
        delete made;
    }
}

TEST_F(YFileSelectorTests, ARestoredStateSelectsTheDirectoryFirstAndTheFileInIt) {
    selector->SelectFile(YString::Static("Kicks/3 c.aif"));
    YXMLItem state(YString::Static("state"));
    selector->WriteWindowState(state);
    // The second selector has the same id and root but none of the icon flags. 3 c.aif exists in
    // Kicks alone, so its name can be found only once the tree has moved there.
    auto* again = new YFileSelector(window, YString::Static("files"), Root(), &audio, 0);
    again->RestoreWindowState(state);
    YDirectoryTree& tree = again->GetTree();
    EXPECT_EQ(tree.GetRelativePath(tree.GetCurrentNode()).ToUtf8(), "Kicks");
    EXPECT_EQ(again->GetList().GetSelectedFileName().ToUtf8(), "3 c.aif");
    delete again;
}

} // namespace YFileSelectorTestsDetail

namespace YFileSelectorScreenTestsDetail {

constexpr uint32_t kBackground = 0xFF283040u;

// The window's root: it fills itself with the background.
class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        ++paints;
        // Rectangle corners are inclusive, hence the - 1: a width of 520 fills columns 0 to 519.
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, kBackground, YMixingMode::Copy);
    }
    // Counts the paints so that the test can wait for the first one before it goes on.
    int32_t paints = 0;
};

TEST(YFileSelectorScreenTests, TheSelectorShowsTheTreeWithItsButtonsBesideTheFiles) {
    namespace fs = std::filesystem;
    YTemporaryFolder folder;
    for (const char* dir : {"Kicks", "Snares", "Loops/Slow"}) fs::create_directories(folder.PathOf(dir));
    for (const char* file : {"Kicks/1 deep.wav", "Kicks/2 tight.wav", "Kicks/10 long.aif"})
        folder.WriteFile(file, "x");
    YX11TestHost host(520, 320);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui(0);
    auto* window = new Backdrop(gui.module.GetContextControl(), YString("window"));
    window->size = {520, 320};
    window->Clear(YControlFlag::GrowToMinimal);
    auto* selector =
        new YFileSelector(window, YString::Static("files"), YString::FromUtf8(folder.Path().c_str()), nullptr,
                          YFileSelector::kDirectoryOperations | YFileSelector::kFileOperations |
                              YFileSelector::kFileIcons | YFileSelector::kStepButtons);
    selector->position = {10, 10};
    selector->size = {500, 300};
    selector->Clear(YControlFlag::GrowToMinimal);
    window->CreateNativeWindow(YString("files"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    // Stops pumping as soon as the backdrop has been painted, or when the limit runs out.
    host.Pump(3000, [&] { return window->paints > 0; });
    selector->SelectFile(YString::Static("Kicks/2 tight.wav"));
    host.Pump(300);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "FileSelector");
    EXPECT_EQ(selector->GetList().GetSelectedFileName().ToUtf8(), "2 tight.wav");
    // Rows were painted in both halves.
    bool tree = false, list = false;
    // The selector spans x 10 to 509, so 260 is its middle: a painted pixel left of it counts for
    // the tree, the others for the list. The scan starts 10 pixels inside the selector's corner.
    for (int32_t y = 20; y < 100; ++y)
        for (int32_t x = 20; x < 500; ++x)
            if (shot.At(x, y) != kBackground) (x < 260 ? tree : list) = true;
    EXPECT_TRUE(tree);
    EXPECT_TRUE(list);
    delete window;
}

} // namespace YFileSelectorScreenTestsDetail
