/*
 * Checks the GUI's implementations of the dialog services that the plug-in core and the editor
 * reach through global hooks. Each test opens a caller window first, because the dialogs take the
 * shown window as their parent, then installs the services and calls them. The dialogs block their
 * caller, so a driver object must exist before the call: it finds the opened window by type, runs
 * its steps on it and closes it, and the call returns. Hooks and services saved at the start of a
 * test go back at its end.
 */
#include "editor/YPluginDialogServices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "editor/YEditorServices.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YStaticControls.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YParameterMenu.h"
#include "testing/YDialogTestSupport.h"

using namespace YDialogTest;

namespace YPluginDialogServicesTestsDetail {

std::string MessageOf(YMessageWindow& box) {
    return box.GetMessageControl()->GetLabelRef()->GetText().ToUtf8();
}

// A host table without rows: its menu has both entries.
class EmptyTable : public YParameterMenuTable {
public:
    int32_t GetParameterCount() const override { return 0; }
    // An empty table has no parameter to hand out: null here and the index -1 below mean none.
    YAutomatable* GetParameter(int32_t) const override { return nullptr; }
    int32_t GetParameterIndex(const YAutomatable*) const override { return -1; }
};

} // namespace YPluginDialogServicesTestsDetail

using namespace YPluginDialogServicesTestsDetail;

// The plug-in core's parameter menu is a real menu over the shown window:
// a chosen row gives its command, a dismissed menu 0; its help and log
// boxes are the GUI's boxes.
TEST(YPluginDialogServicesTests, TheParameterMenuAndItsBoxesAreTheGUIs) {
    YX11TestHost host{200, 100};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {200, 100});
    ASSERT_TRUE(window.Show());
    InstallPluginDialogs();
    EXPECT_EQ(FindDialogParent(), window.root);

    YArray<YParameterMenuItem> items;
    // Both rows are required here, since the cases below choose rows 0 and 1.
    GetParameterMenuItems(EmptyTable(), -1, items);
    ASSERT_EQ(items.Count(), 2);
    struct Case {
        const char* name;
        int32_t row;
        int32_t command;
    };
    for (const Case& c : {Case{"help", 1, kParameterMenuHelp}, Case{"default", 0, kParameterMenuDefaultValue},
                          Case{"dismissed", -1, 0}}) {
        SCOPED_TRACE(c.name);
        std::string rows;
        // The steps run inside ShowPopupMenu, which blocks until the menu closes, so the driver
        // has to be made before the call; the captured rows show what the menu held in that run.
        DialogDriver<YMenu> driver({[&](YMenu& menu) {
            for (int32_t i = 0; i < menu.Count(); ++i) rows += std::to_string(menu.GetItem(i)->value) + ";";
            if (c.row < 0) {
                menu.CloseChain(2);
                return;
            }
            menu.SetCurrent(c.row);
            menu.ChooseCurrentItem();
        }});
        EXPECT_EQ(GetPluginDialogs().ShowPopupMenu(items, 10, 20), c.command);
        EXPECT_FALSE(driver.gaveUp);
        // Each run lists the same item values, 1 at row 0 and 4 at row 1, so a returned command
        // can be traced to its row.
        EXPECT_EQ(rows, "1;4;");
    }

    std::string title, message;
    DialogDriver<YMessageWindow> box({[&](YMessageWindow& w) {
        title = w.GetCaptionLabel().GetText().ToUtf8();
        message = MessageOf(w);
        w.CloseWithResult(1);
    }});
    GetPluginDialogs().ShowInformationBox(YString::Static("Help"), YString::Static("Sets the gain."));
    EXPECT_FALSE(box.gaveUp);
    EXPECT_EQ(title, "Help");
    EXPECT_EQ(message, "Sets the gain.");

    std::string logTitle;
    // The multi-line text opens in a window that the test knows just as a YControl, so its title
    // is read and not its contents.
    DialogDriver<YControl> viewer({[&](YControl& w) {
        logTitle = w.GetCaptionLabel().GetText().ToUtf8();
        w.CloseWithResult(1);
    }});
    GetPluginDialogs().RunEditDialogMultiLine(YString::Static("Parameter replacement log"),
                                              YString::Static("Gain -> Input gain\nMix -> Dry/Wet"));
    EXPECT_FALSE(viewer.gaveUp);
    EXPECT_EQ(logTitle, "Parameter replacement log");
}

// A warning on the GUI thread with a window shown is a message box over it;
// from another thread it stays a line and shows nothing.
TEST(YPluginDialogServicesTests, AWarningOnTheGUIThreadIsAMessageBox) {
    YX11TestHost host{200, 100};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {200, 100});
    ASSERT_TRUE(window.Show());
    // The hook is cleared before InstallPluginDialogs, so the message box further down must come
    // from what that call installs.
    const YWarningBoxHook previous = SetWarningBoxHook(nullptr);
    InstallPluginDialogs();

    std::thread other([] { ShowWarningBox(YString::Static("from another thread")); });
    // Joining first makes the check below final: the warning has been handled by then, and no
    // message window may have appeared.
    other.join();
    EXPECT_EQ(ShownWindow<YMessageWindow>(), nullptr);

    // The box paints while it is open, though the GUI tick pauses then.
    std::string title, message;
    int32_t inked = 0;
    YBitmap shot;
    using Driver = DialogDriver<YMessageWindow>;
    // Until its paint has reached the screen, however long a busy machine takes.
    Driver driver({Driver::WaitFor([&](YMessageWindow& w) {
                       shot = CaptureWindow(host, w);
                       // Counted anew for each capture: the pixels that differ from the corner
                       // pixel. A box not yet painted has one colour and gives 0, so the driver
                       // asks again until more than 100 differ.
                       inked = 0;
                       for (int32_t y = 0; y < shot.GetHeight(); ++y)
                           for (int32_t x = 0; x < shot.GetWidth(); ++x)
                               inked += shot.At(x, y) != shot.At(0, 0);
                       return inked > 100;
                   }),
                   [&](YMessageWindow& w) {
                       title = w.GetCaptionLabel().GetText().ToUtf8();
                       message = MessageOf(w);
                       host.SaveScreenshot(shot, "PluginWarningBox");
                       w.CloseWithResult(1);
                   }});
    ShowWarningBox(YString::Static("The preset could not be read."));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(message, "The preset could not be read.");
    EXPECT_GT(inked, 100) << "an empty box";
    SetWarningBoxHook(previous);
}

// The editor's dialog services hand file choices to the file window.
TEST(YPluginDialogServicesTests, TheEditorsServicesChooseFilesInTheFileWindow) {
    YX11TestHost host{200, 100};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {200, 100});
    ASSERT_TRUE(window.Show());
    YDialogServices* previous = YDialogServices::Install(nullptr);
    InstallEditorServices();
    std::string shownId;
    DialogDriver<YFileSelectionWindow> driver({[&](YFileSelectionWindow& w) {
        shownId = w.GetId().ToUtf8();
        // The window ends with result 2 and ChooseFile then returns an empty choice, so no file is
        // taken.
        w.CloseWithResult(2);
    }});
    EXPECT_TRUE(YDialogServices::Get()
                    .ChooseFile(*window.root, YString::Static("ImportCSV"), false, YString::Static("Import"),
                                nullptr, {})
                    .IsEmpty());
    // The ID given to ChooseFile gets a prefix: ImportCSV becomes File_ImportCSV.
    EXPECT_EQ(shownId, "File_ImportCSV");
    YDialogServices::Install(previous);
}
