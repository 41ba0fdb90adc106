// A large decorated listing looks for its folders' settings files on
// std::thread helpers; these tests run in the threads binary (TSan).
#include "gui/dialogs/YDirectoryTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/YLabelContent.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"

namespace YDirectoryTreeThreadTestsDetail {

namespace fs = std::filesystem;

// The settings give f2999 priority -1 and f0 priority 1 and leave the rest at 0, so the expected
// order is f2999 first, f1 next and f0 last, the reverse of what the names alone would put at the
// ends.
TEST(YDirectoryTreeThreadTests, ALargeListingReadsTheSettingsOfEveryFolderThatHasThem) {
    YTemporaryFolder folder;
    constexpr int32_t kFolders = 3000;
    for (int32_t i = 0; i < kFolders; ++i) fs::create_directories(folder.PathOf("Big/f" + std::to_string(i)));
    folder.WriteFile("Big/f2999/.dirsettings", R"(<dir font="bold" priority="-1"/>)");
    folder.WriteFile("Big/f0/.dirsettings", R"(<dir priority="1"/>)");
    // A folder named like a settings file is no settings file.
    fs::create_directories(folder.PathOf("Big/f7/.dirsettings"));
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
    auto* tree = new YDirectoryTree(window, YString::Static("tree"), folder.Text(), false, true);
    YDirectoryTreeItem* big = tree->FindItemByPath(YString::Static("Big"), false);
    ASSERT_NE(big, nullptr);
    // The children are checked straight after this call, so it must return with the helpers'
    // results already applied and sorted in.
    big->EnsureChildren();
    // Stops the test on a wrong count, because the lines below index up to kFolders - 1.
    ASSERT_EQ(big->children.Count(), kFolders);
    const auto item = [&](int32_t index) { return static_cast<YDirectoryTreeItem*>(big->children[index]); };
    EXPECT_EQ(item(0)->name.ToUtf8(), "f2999");
    EXPECT_EQ(YLabelContent::Of(item(0)->label).fontIndex, 1);
    EXPECT_EQ(item(1)->name.ToUtf8(), "f1");
    EXPECT_EQ(item(kFolders - 1)->name.ToUtf8(), "f0");
    int32_t withSettings = 0;
    for (YTreeNode* child : big->children)
        withSettings += static_cast<YDirectoryTreeItem*>(child)->priority != 0 ? 1 : 0;
    // Counts f2999 and f0; f7 must stay at 0 although a directory there bears the settings file's
    // name.
    EXPECT_EQ(withSettings, 2);
    delete window;
    // Runs events still pending once the window is gone, so none are left in the global queue for
    // the next test.
    YPendingEventQueue::Global().ExecuteAll();
}

} // namespace YDirectoryTreeThreadTestsDetail
