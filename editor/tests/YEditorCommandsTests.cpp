#include "editor/YEditorCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YInputEvent.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"

namespace YEditorCommandsTestsDetail {

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileText(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct CommandsPlugin {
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
    const auto choose = [&](bool save) {
        asked.push_back(save);
        return path;
    };
    p.plugin->gain.SetNormalizedChecked(0.6);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierCtrl, choose, [&] { ++copies; });
    p.plugin->gain.SetNormalizedChecked(0.2);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierAlt, choose, [&] { ++copies; });
    EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.6);
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, 0, choose, [&] { ++copies; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    // A cancelled choice does nothing.
    YEditorCommands::RunCopyABAction(*window.root, *p.plugin, kModifierAlt, [](bool) { return YString(); },
                                     {});

    WriteFileText(path.ToUtf8(), "$damaged");
    std::string shown;
    DialogDriver<YMessageWindow> driver(
        {[&](YMessageWindow& box) { shown = box.GetMessageControl()->GetLabelRef()->GetText().ToUtf8(); },
         [&](YMessageWindow&) { host.Key(kReturn); }});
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
    WriteFileText(folder.Path() + "/bin/xdg-open",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + log + "\"\n");
    std::filesystem::permissions(folder.Path() + "/bin/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    YScopedEnvironment environment("PATH", folder.Path() + "/bin:" + (path ? path : "/usr/bin:/bin"));
    const auto opened = [&](size_t count) {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 500; ++attempt) {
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
    ASSERT_EQ(opened(1).size(), 1u);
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
