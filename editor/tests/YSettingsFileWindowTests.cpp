/*
 * Drives the settings file chooser in real windows on an X server. Each driver is built before
 * ChooseSettingsFile is called, since its steps have to act on the window while that call is still
 * waiting for a choice. The save run comes first because the load run relies on the folder it
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/YSettingsFiles.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "testing/YDialogTestSupport.h"

using namespace YDialogTest;

// Save and load share the window id "SaveSettings"; the name typed gets the
// ".settings" extension, and the load window reopens in the folder saved in.
TEST(YSettingsFileWindowTests, SaveAndLoadChooseInOneRememberedWindow) {
    YX11TestHost host{200, 100};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {200, 100});
    ASSERT_TRUE(window.Show());
    const YString folder = window.gui.folder.Text();
    // The file only has to exist so that the load window can select it; the test compares paths
    // and does not load the content.
    window.gui.folder.WriteFile("old.settings", "$");
    using Driver = DialogDriver<YFileSelectionWindow>;
    const auto laidOut = [](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); };
    std::string saveId, saveTitle, loadTitle;
    YString saved;
    {
        Driver driver({Driver::WaitFor(laidOut), [&](YFileSelectionWindow& w) {
                           saveId = w.GetId().ToUtf8();
                           saveTitle = w.GetCaptionLabel().GetText().ToUtf8();
                           // Only the save run sets the folder. The load run selects
                           // "old.settings" by its bare name, so its result matches only if the
                           // window reopened here.
                           w.GoToPath(folder, false);
                           w.GetFileNameField()->SetText(YString::Static("mix"));
                           w.GetOkButton().Click();
                       }});
        saved = YSettingsFiles::ChooseSettingsFile(*window.root, true);
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(saveId, "File_SaveSettings");
    EXPECT_EQ(saveTitle, "Save settings");
    EXPECT_EQ(saved.ToUtf8(), window.gui.folder.PathOf("mix.settings"));

    YString loaded;
    {
        Driver driver({Driver::WaitFor(laidOut), [&](YFileSelectionWindow& w) {
                           loadTitle = w.GetCaptionLabel().GetText().ToUtf8();
                           w.SelectFileName(YString::Static("old.settings"), false);
                           w.GetOkButton().Click();
                       }});
        loaded = YSettingsFiles::ChooseSettingsFile(*window.root, false);
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(loadTitle, "Load settings");
    EXPECT_EQ(loaded.ToUtf8(), window.gui.folder.PathOf("old.settings"));

    // Cancel gives nothing.
    Driver cancel({Driver::WaitFor(laidOut), [](YFileSelectionWindow& w) { w.CloseWithResult(2); }});
    // The cancel driver is already waiting at this point; without it nothing would close the
    // window.
    EXPECT_TRUE(YSettingsFiles::ChooseSettingsFile(*window.root, false).IsEmpty());
}
