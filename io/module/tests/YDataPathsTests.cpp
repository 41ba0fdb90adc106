#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YDataPathsTestsDetail {

// The machine-wide folder lies below the test's temporary folder, never below /etc/xdg.
std::string machineFolder;

YString TestFolders(int32_t index) {
    return index == YFile::kVendorMachineFolder ? YString::FromUtf8(machineFolder)
                                                : YFile::GetSystemFolder(index);
}

std::vector<std::string> reports;
void RecordReport(const YString& text) {
    reports.push_back(text.ToUtf8());
}

// Temporary user folders, a temporary machine-wide folder and a registered
// module whose data folder is "Prod".
class YDataPathsTests : public testing::Test {
protected:
    void SetUp() override {
        machineFolder = folder.PathOf("etc/QuorvaneDigital");
        savedSource = YModule::SetSystemFolderSource(&TestFolders);
        savedReportHook = SetSystemExceptionHook(&RecordReport);
        reports.clear();
        module = YModuleRegistry::Acquire(YString("DataPathsTests"));
        ASSERT_NE(module, nullptr);
        module->SetDataFolderName(YString("Prod"));
    }
    void TearDown() override {
        YModuleDecRef(module);
        YModule::SetSystemFolderSource(savedSource);
        SetSystemExceptionHook(savedReportHook);
        EXPECT_TRUE(reports.empty()) << reports.front();
    }

    std::string User(const std::string& below) const {
        return user.Home() + "/.config/QuorvaneDigital" + (below.empty() ? "" : "/" + below);
    }
    std::string Machine(const std::string& below) const {
        return machineFolder + (below.empty() ? "" : "/" + below);
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YModule::FolderSource savedSource = nullptr;
    YSystemExceptionHook savedReportHook = nullptr;
    YModule* module = nullptr;
};

struct Record {
    YPendingEventQueue* postedTo;
    int value;
};

struct Listener : YEventReceiver {
    std::vector<int> seen;
    void OnValue(Record* record) { seen.push_back(record->value); }
};

std::vector<std::string> shownTexts;
bool openWhileShown = false;

// Shows a box by ticking the GUI while it is open, as the box's own message
// loop would.
void TickWhileShown(const YString& text) {
    shownTexts.push_back(text.ToUtf8());
    openWhileShown = WarningBoxOpen();
    RunGUITick();
}

void ThrowWhileShown(const YString&) {
    throw std::runtime_error("box failed");
}

} // namespace YDataPathsTestsDetail

using namespace YDataPathsTestsDetail;

TEST_F(YDataPathsTests, UserFolderFallsBackToTheMachineWideFolderOrIsCreated) {
    EXPECT_EQ(YModule::GetDataPath_User(YString("Prod"), true).ToUtf8(), Machine("Prod"));
    EXPECT_TRUE(std::filesystem::is_directory(Machine("Prod")));
    EXPECT_FALSE(Exists(User("")));

    EXPECT_EQ(YModule::GetDataPath_User(YString("Prod"), false).ToUtf8(), User("Prod"));
    EXPECT_TRUE(std::filesystem::is_directory(User("Prod")));
    // Once it exists the per-user folder wins, also with fall-back.
    EXPECT_EQ(YModule::GetDataPath_User(YString("Prod"), true).ToUtf8(), User("Prod"));
    // The empty product path is the vendor folder itself.
    EXPECT_EQ(YModule::GetDataPath_Global(YString()).ToUtf8(), Machine(""));
}

TEST_F(YDataPathsTests, UserFileIsCopiedFromTheMachineWideOneWhenMissing) {
    folder.WriteFile("etc/QuorvaneDigital/Prod/GPU.xml", "machine");
    folder.WriteFile("etc/QuorvaneDigital/Prod/Configuration/a.xml", "a");
    folder.WriteFile("etc/QuorvaneDigital/Shared.xml", "vendor");

    EXPECT_EQ(YModule::GetDataPath_File_User(*module, YString("GPU.xml"), true).ToUtf8(),
              User("Prod/GPU.xml"));
    EXPECT_EQ(folder.ReadFile("home/.config/QuorvaneDigital/Prod/GPU.xml"), "machine");
    EXPECT_EQ(YModule::GetDataPath_File_User(*module, YString("Configuration"), true).ToUtf8(),
              User("Prod/Configuration"));
    EXPECT_EQ(folder.ReadFile("home/.config/QuorvaneDigital/Prod/Configuration/a.xml"), "a");
    EXPECT_EQ(YModule::GetDataPath_File_User(YString("Shared.xml"), true).ToUtf8(), User("Shared.xml"));
    EXPECT_EQ(folder.ReadFile("home/.config/QuorvaneDigital/Shared.xml"), "vendor");

    // An existing per-user file is kept; without copy nothing is copied.
    folder.WriteFile("home/.config/QuorvaneDigital/Prod/GPU.xml", "mine");
    YModule::GetDataPath_File_User(*module, YString("GPU.xml"), true);
    EXPECT_EQ(folder.ReadFile("home/.config/QuorvaneDigital/Prod/GPU.xml"), "mine");
    folder.WriteFile("etc/QuorvaneDigital/Prod/Other.xml", "machine");
    YModule::GetDataPath_File_User(*module, YString("Other.xml"), false);
    EXPECT_FALSE(Exists(User("Prod/Other.xml")));
}

TEST_F(YDataPathsTests, WhenNeitherFileExistsOnlyTheFoldersAreCreated) {
    EXPECT_EQ(YModule::GetDataPath_File_User(*module, YString("Missing.xml"), true).ToUtf8(),
              User("Prod/Missing.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(User("Prod")));
    EXPECT_FALSE(Exists(User("Prod/Missing.xml")));
    EXPECT_EQ(YModule::GetDataPath_File_Global(*module, YString("Missing.xml")).ToUtf8(),
              Machine("Prod/Missing.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(Machine("Prod")));
    EXPECT_FALSE(Exists(Machine("Prod/Missing.xml")));
    EXPECT_EQ(YModule::GetDataPath_File_Global(YString("Vendor.xml")).ToUtf8(), Machine("Vendor.xml"));
}

TEST_F(YDataPathsTests, FolderThatCannotBeCreatedStillGivesItsPath) {
    // A file where the vendor folders should be: creation and copy fail quietly.
    folder.WriteFile("home/.config/QuorvaneDigital", "in the way");
    folder.WriteFile("etc/QuorvaneDigital", "in the way");
    EXPECT_EQ(YModule::GetDataPath_User(YString("Prod"), false).ToUtf8(), User("Prod"));
    EXPECT_EQ(YModule::GetDataPath_Global(YString("Prod")).ToUtf8(), Machine("Prod"));
    EXPECT_EQ(YModule::GetDataPath_File_User(*module, YString("GPU.xml"), true).ToUtf8(),
              User("Prod/GPU.xml"));
    EXPECT_FALSE(std::filesystem::is_directory(User("Prod")));
}

TEST_F(YDataPathsTests, TheGUITickPausesWhileAWarningBoxIsOpen) {
    YEvent<Record> event;
    Listener listener;
    event.ConnectMethod(&listener, &Listener::OnValue);
    shownTexts.clear();
    const YWarningBoxHook previous = SetWarningBoxHook(&TickWhileShown);

    ASSERT_TRUE(event.Post(Record{nullptr, 1}));
    EXPECT_FALSE(WarningBoxOpen());
    ShowWarningBox(YString("Could not create plugin Prod.\n\nError: none"));
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_FALSE(WarningBoxOpen());
    RunGUITick();
    EXPECT_EQ(listener.seen, std::vector<int>{1});

    ASSERT_TRUE(event.Post(Record{nullptr, 2}));
    ShowWarningBoxRef(YString("second"));
    EXPECT_EQ(listener.seen, std::vector<int>{1});
    RunGUITick();
    EXPECT_EQ(listener.seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(shownTexts,
              (std::vector<std::string>{"Could not create plugin Prod.\n\nError: none", "second"}));
    SetWarningBoxHook(previous);
}

TEST_F(YDataPathsTests, AWarningBoxWithoutGUIIsOneLineOnStandardErrorAndNeverThrows) {
    const YWarningBoxHook previous = SetWarningBoxHook(nullptr);
    testing::internal::CaptureStderr();
    ShowWarningBox(YString("Error saving plugin settings for Prod.\n\nDisk full\r\nend"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error saving plugin settings for Prod. Disk full end\n");

    SetWarningBoxHook(&ThrowWhileShown);
    ShowWarningBox(YString("x"));
    EXPECT_FALSE(WarningBoxOpen());
    EXPECT_EQ(reports, std::vector<std::string>{"SYSTEM EXCEPTION! ShowWarningBox"});
    reports.clear();
    SetWarningBoxHook(previous);
}

// What a reader says of a user's file that it refused: one line that names
// the file once, whether the reason named it or not.
TEST_F(YDataPathsTests, ARefusedFileIsOneLineThatNamesTheFileOnce) {
    const YWarningBoxHook previous = SetWarningBoxHook(&TickWhileShown);
    folder.WriteFile("GPU.xml", "<GPU");
    const std::string file = folder.PathOf("GPU.xml");
    struct Case {
        std::string reason, line;
    };
    for (const Case& c :
         {Case{"No complete XML tree could be read from the stream.",
               "File \"" + file + "\" was not read: No complete XML tree could be read from the stream."},
          Case{"File \"" + file + "\" could not be opened.\r\nError: \"Is a directory\".",
               "File \"" + file + "\" could not be opened. Error: \"Is a directory\"."}}) {
        shownTexts.clear();
        ShowRefusedFileWarning(YString::FromUtf8(file.c_str()), YString::FromUtf8(c.reason.c_str()));
        EXPECT_EQ(shownTexts, std::vector<std::string>{c.line}) << c.reason;
    }
    // No file, no path: the defaults are expected, and nothing is said.
    shownTexts.clear();
    ShowRefusedFileWarning(YString::FromUtf8(folder.PathOf("Missing.xml").c_str()), YString("No file."));
    ShowRefusedFileWarning(YString(), YString("No path."));
    EXPECT_TRUE(shownTexts.empty());
    SetWarningBoxHook(previous);
}
