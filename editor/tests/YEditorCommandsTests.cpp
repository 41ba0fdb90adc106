/*
 * Drives the editor's commands from outside and checks their effects: which addresses a plug-in
 * description yields, what the copy action does to a parameter and a settings file, what reaches
 * the desktop's opener, and what a screenshot leaves on disk. Commands that open a window are
 * called only after a driver with a list of steps is set up, and the results are checked once the
 * call returns. Files go into a temporary folder, and PATH is changed through a scoped object for
 * the tests that start the opener.
 */
#include "editor/YEditorCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YInputEvent.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YTwmSession.h"

namespace YEditorCommandsTestsDetail {

// A file that is missing gives an empty string, just like an empty file. The polling of the
// opener's log relies on this, since the log does not exist until the opener has run once.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the content can be read
// back as soon as this returns. An existing file is replaced, not appended to.
void WriteFileText(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct CommandsPlugin {
    // The member initializers run first, so the plug-in already exists when it is handed to the
    // adapter here. A constructor cannot use the ASSERT macros, so a failed start is recorded and
    // the test goes on.
    CommandsPlugin() { EXPECT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256)); }
    YTestHostAdapter adapter;
    YTestGainPlugin* plugin = new YTestGainPlugin(2);
};

void SetDescriptionText(YXMLItem& item, const char* key, const char* value) {
    YVariant text;
    text.SetText(YString::FromUtf8(value));
    item.SetAttribute(YHashedString(key), text);
}

} // namespace YEditorCommandsTestsDetail

using namespace YEditorCommandsTestsDetail;

TEST(YEditorCommandsTests, DescriptionAddresses) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        const char *website, *help, *support;
    };
    // The rows add one source at a time to show the fallbacks: the help page uses "www" while
    // "wwwhelp" is missing, the support address uses the product's own while "email" is missing,
    // and the website has no fallback and stays empty.
    const Case cases[] = {
        {"none", {}, "", "", YEditorCommands::kProductSupportAddress},
        {"www only",
         {{"www", "https://ostrel.example"}},
         "https://ostrel.example",
         "https://ostrel.example",
         YEditorCommands::kProductSupportAddress},
        {"all",
         {{"www", "https://ostrel.example"},
          {"wwwhelp", "https://ostrel.example/help"},
          {"email", "me@x.example"}},
         "https://ostrel.example",
         "https://ostrel.example/help",
         "me@x.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YXMLItem description(YString::Static("plugin"));
        for (const auto& [key, value] : c.attributes) SetDescriptionText(description, key, value);
        EXPECT_EQ(YEditorCommands::WebsiteAddress(&description).ToUtf8(), c.website);
        EXPECT_EQ(YEditorCommands::HelpPageAddress(&description).ToUtf8(), c.help);
        EXPECT_EQ(YEditorCommands::SupportAddress(&description).ToUtf8(), c.support);
    }
    // With no description at all the support address must still be usable, so null gives the same
    // result as a description without "email".
    EXPECT_EQ(YEditorCommands::SupportAddress(nullptr).ToUtf8(), YEditorCommands::kProductSupportAddress);
}

// The "copyab" action by its modifiers: Ctrl saves, Alt loads, neither
// copies the slot; a damaged file shows its message in an error box.
TEST(YEditorCommandsTests, TheCopyActionSavesLoadsOrCopiesAndShowsErrors) {
    using namespace YDialogTest;
    // Before the window's GUI, which points the user folders elsewhere.
    YTemporaryFolder folder;
    YX11TestHost host{200, 100};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {200, 100});
    ASSERT_TRUE(window.Show());
    CommandsPlugin p;
    const YString path = YString::FromUtf8((folder.Path() + "/A.settings").c_str());
    int32_t copies = 0;
    std::vector<bool> asked;
    // Records which question was asked, true for saving and false for loading, and answers both
    // with the same path, so that the load reads what the save wrote.
    const auto choose = [&](bool save) {
        asked.push_back(save);
        return path;
    };
    // The gain is saved at 0.6 and then moved to 0.2, so that only a load that really restores the
    // file can bring back 0.6.
    p.plugin->gain.SetNormalizedChecked(0.6);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierCtrl, choose, [&] { ++copies; });
    p.plugin->gain.SetNormalizedChecked(0.2);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierAlt, choose, [&] { ++copies; });
    EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.6);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, 0, choose, [&] { ++copies; });
    EXPECT_EQ(copies, 1);
    // Two entries after three actions: the plain copy ran its callback without asking for a file.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    // A cancelled choice does nothing.
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierAlt, [](bool) { return YString(); },
                                     {});

    WriteFileText(path.ToUtf8(), "$damaged");
    std::string shown;
    // The driver has to exist before the command runs, because its steps act on the error box
    // while that box is open: the first reads the message, the second answers with Return.
    DialogDriver<YMessageWindow> driver(
        {[&](YMessageWindow& box) { shown = box.GetMessageControl()->GetLabelRef()->GetText().ToUtf8(); },
         [&](YMessageWindow&) { host.Key(kReturn); }});
    // 0.4 is neither the saved 0.6 nor the earlier 0.2, so a failed load that still touched the
    // parameter would show.
    p.plugin->gain.SetNormalizedChecked(0.4);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierAlt, choose, {});
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_FALSE(shown.empty());
    EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.4);
}

// The web, help and mail commands hand the desktop's opener (a recording
// stand-in first in PATH) the description's addresses as one argument each.
TEST(YEditorCommandsTests, WebHelpAndMailOpenTheDescriptionsAddresses) {
    YTemporaryFolder folder;
    std::filesystem::create_directories(folder.Path() + "/bin");
    const std::string log = folder.Path() + "/opened.log";
    // Writes each argument on a line of its own and appends, so the log keeps the order of the
    // calls, and an address split into two arguments would show up as two lines.
    WriteFileText(folder.Path() + "/bin/xdg-open",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + log + "\"\n");
    // The search through PATH needs an executable file, and a freshly written one has no execute
    // permission.
    std::filesystem::permissions(folder.Path() + "/bin/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    YScopedEnvironment environment("PATH", folder.Path() + "/bin:" + (path ? path : "/usr/bin:/bin"));
    // The opener is a separate process and may write its line after the command has returned, so
    // this polls up to 500 times with 10 ms pauses, about five seconds. On a timeout it returns
    // the lines it has, and the caller's size check fails instead of hanging.
    const auto opened = [&](size_t count) {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 500; ++attempt) {
            // Each attempt reads the whole log again, so lines from the attempt before must not be
            // counted twice.
            lines.clear();
            std::istringstream text(ReadFileText(log));
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    };
    YXMLItem description(YString::Static("plugin"));
    SetDescriptionText(description, "www", "https://ostrel.example");
    YEditorCommands::OpenHelpPage(&description);
    // Waiting for each line before the next command fixes the order in the log, which the exact
    // comparison at the end depends on.
    ASSERT_EQ(opened(1).size(), 1u);
    // There is no "email" here, so the mail goes to the product's address, and the space in the
    // subject must arrive encoded as %20.
    YEditorCommands::ContactSupport(&description, YString::Static("Ostrel Compressor"));
    ASSERT_EQ(opened(2).size(), 2u);
    SetDescriptionText(description, "wwwhelp", "https://ostrel.example/manual");
    YEditorCommands::OpenHelpPage(&description);
    EXPECT_EQ(opened(3),
              (std::vector<std::string>{"https://ostrel.example",
                                        std::string("mailto:") + YEditorCommands::kProductSupportAddress +
                                            "?subject=Ostrel%20Compressor",
                                        "https://ostrel.example/manual"}));
}

// Without a desktop opener the links say so, naming the address.
TEST(YEditorCommandsTests, WithoutADesktopOpenerEachLinkThrowsNamingItsAddress) {
    YTemporaryFolder emptyBin;
    // The empty folder is the whole of PATH, so a desktop opener installed on the machine is not
    // found either.
    YScopedEnvironment environment("PATH", emptyBin.Path());
    YXMLItem description(YString::Static("plugin"));
    SetDescriptionText(description, "www", "https://ostrel.example");
    SetDescriptionText(description, "wwwhelp", "https://ostrel.example/manual");
    SetDescriptionText(description, "email", "help@ostrel.example");
    struct Case {
        const char* link;
        std::function<void()> open;
        const char* address;
    };
    for (const Case& c :
         {Case{"www", [&] { YEditorCommands::OpenWebsite(&description); }, "https://ostrel.example"},
          Case{"help", [&] { YEditorCommands::OpenHelpPage(&description); }, "https://ostrel.example/manual"},
          Case{"email", [&] { YEditorCommands::ContactSupport(&description, YString::Static("Ostrel")); },
               "help@ostrel.example"}})
        ExpectThrows(c.open, std::string("Nothing can open \"") + c.address +
                                 "\" here: the desktop's opener, xdg-open, is not installed.");
}

// The screenshot's save window on the bare X server and under a window
// manager, which frames it.
class YEditorCommandsDesktopTests : public ::testing::TestWithParam<bool> {
protected:
    // Runs before the test body, so the window manager, when the parameter asks for one, is there
    // before the first window opens. The session is a fixture member and therefore outlasts the
    // windows of the body.
    void SetUp() override { YStartDesktop(twm, GetParam()); }
    YTwmSession twm;
};

// "Save screenshot" over a file the user clicked in the list: the window
// shows the name without ".png", and Ok asks before the file is replaced;
// No keeps the window open and the file as it was, Yes writes the image
// into that same file (and no other).
TEST_P(YEditorCommandsDesktopTests, SavingAScreenshotOverAClickedFileAsksFirst) {
    using namespace YDialogTest;
    YTemporaryFolder folder;
    YX11TestHost host{240, 120};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {240, 120});
    ASSERT_TRUE(window.Show());
    const std::string shots = folder.Path() + "/shots";
    std::filesystem::create_directories(shots);
    WriteFileText(shots + "/a.png", "kept");

    // Takes the place of the installed dialog services for its lifetime and puts the former ones
    // back when it goes.
    class Questions : public YDialogServices {
    public:
        Questions() { previous = Install(this); }
        ~Questions() override { Install(previous); }
        bool ShowQuestionBox(YControl&, const YString& text, int32_t) override {
            asked.push_back(text.ToUtf8());
            // The text is stored first, so the count is 1 at the first question, which gets No,
            // and 2 at the second, which gets Yes.
            return asked.size() > 1;
        }
        std::vector<std::string> asked;
        YDialogServices* previous = nullptr;
    } questions;

    using Driver = DialogDriver<YFileSelectionWindow>;
    // Gives the row of the file, or a negative number while the list does not show it yet, so it
    // serves both as the condition to wait for and as the place to click.
    const auto row = [](YFileSelectionWindow& w) {
        return w.GetSelector().GetList().FindEntry(YString::Static("a.png"));
    };
    // Clicks with the X pointer at the middle of a rectangle in the control's coordinates. Adding
    // the window's position and the control's place within it gives root coordinates, so a wrong
    // window position under a frame makes the click miss. The pointer's move is pumped through
    // before the button goes down.
    const auto press = [&](YControl& control, const YRect& r) {
        YControl& w = *control.GetRoot();
        X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                             w.position.x + control.totalPosition.x + (r.x1 + r.x2) / 2,
                             w.position.y + control.totalPosition.y + (r.y1 + r.y2) / 2);
        host.Pump(30);
        host.Button(1, true);
        host.Button(1, false);
    };
    const auto ok = [&](YFileSelectionWindow& w) {
        YButton& button = w.GetOkButton();
        press(button, {0, 0, button.size.x - 1, button.size.y - 1});
    };
    std::string shownName, contentAfterNo;
    // The steps alternate between waiting and acting, because layout, the folder's list, the name
    // field and the question each arrive later than the action that causes them. The order is:
    // open the folder, click the row, press Ok and get No, press Ok again and get Yes.
    Driver driver(
        {Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
         [&](YFileSelectionWindow& w) { w.GoToPath(YString::FromUtf8(shots.c_str()), false); },
         Driver::WaitFor([&](YFileSelectionWindow& w) { return row(w) >= 0; }),
         [&](YFileSelectionWindow& w) {
             YFileList& list = w.GetSelector().GetList();
             press(list, list.GetItemRect(row(w)));
         },
         Driver::WaitFor([](YFileSelectionWindow& w) { return !w.GetFileNameField()->GetText().IsEmpty(); }),
         [&](YFileSelectionWindow& w) {
             shownName = w.GetFileNameField()->GetText().ToUtf8();
             ok(w);
         },
         Driver::WaitFor([&](YFileSelectionWindow&) { return !questions.asked.empty(); }),
         [&](YFileSelectionWindow& w) {
             // Read between the two answers, while the window is still open. After the second Ok
             // the old content would be gone.
             contentAfterNo = ReadFileText(shots + "/a.png");
             ok(w);
         }});
    YEditorCommands::SaveScreenshot(*window.root);
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(shownName, "a");
    ASSERT_EQ(questions.asked.size(), 2u) << "no question before the file was replaced";
    // The question must name the real target with its ".png", although the name field shows only
    // "a".
    EXPECT_NE(questions.asked[0].find(shots + "/a.png"), std::string::npos) << questions.asked[0];
    EXPECT_EQ(contentAfterNo, "kept") << "No replaced the file";
    // A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset of
    // 1. The old content would give "ept" here.
    EXPECT_EQ(ReadFileText(shots + "/a.png").substr(1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(shots + "/a"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, YEditorCommandsDesktopTests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Twm" : "Bare";
                         });
