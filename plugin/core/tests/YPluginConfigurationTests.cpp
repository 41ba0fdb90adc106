/*
 * Exercises two XML configuration files: the user's file with four switches shared by the process,
 * and a product's file that holds the editor variant among other settings. The fixture redirects
 * both into a temporary folder. The switches are read once and then kept, so a test that changes
 * their file calls Forget and ReadOnce again, whereas the product's file is loaded into a fresh
 * item each time. Missing, damaged or refused files must give defaults, and a failed save must
 * leave the old file as it was.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YPluginConfiguration.h"
#include "testing/YCallDeadline.h"
#include "testing/YHostileFiles.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YPluginConfigurationTestsDetail {

// At namespace scope because the hook is a plain function that carries no state of its own. SetUp
// empties it before each test.
std::vector<std::string> reports;
void RecordReport(const YString& text) {
    reports.push_back(text.ToUtf8());
}

// Filled in the same way, but emptied by the one test that installs the warning hook, before each
// read.
std::vector<std::string> warnings;
void RecordWarning(const YString& text) {
    warnings.push_back(text.ToUtf8());
}

YHashedString Key(const char* name) {
    YHashedString key;
    key.Assign(YString::FromUtf8(name));
    return key;
}

// The user's folders below a temporary folder, with XDG_CONFIG_HOME and
// XDG_DATA_HOME set for the test, the switches forgotten, and a module whose
// data folder is "Prod". No report of an unexpected exception may appear.
class YPluginConfigurationTests : public testing::Test {
protected:
    // The folders are redirected before anything is read, and the switches are forgotten so that
    // an earlier test in this process leaves nothing behind.
    void SetUp() override {
        user.Set("XDG_CONFIG_HOME", folder.PathOf("config"));
        user.Set("XDG_DATA_HOME", folder.PathOf("data"));
        savedReportHook = SetSystemExceptionHook(&RecordReport);
        reports.clear();
        YPluginConfiguration::Forget();
        module = YModuleRegistry::Acquire(YString("PluginConfigurationTests"));
        // A failure ends SetUp here, before the module is used.
        ASSERT_NE(module, nullptr);
        module->SetDataFolderName(YString("Prod"));
    }
    // The report hook stays in place while the module is released and the switches are forgotten,
    // so a report from these steps counts too. The message is evaluated only when the check fails,
    // so front() is not called on an empty vector.
    void TearDown() override {
        YModuleDecRef(module);
        YPluginConfiguration::Forget();
        SetSystemExceptionHook(savedReportHook);
        EXPECT_TRUE(reports.empty()) << reports.front();
    }

    // Relative to the temporary folder.
    static constexpr const char* kPluginFile = "config/QuorvaneDigital/YPluginConfiguration.xml";
    // The "Prod" part has to match the data folder name given to the module in SetUp.
    static constexpr const char* kGlobalFile = "config/QuorvaneDigital/Prod/GlobalConfiguration.xml";

    // The defaulted comparison covers all four members, so one check also catches a switch that
    // changed by mistake.
    struct Switches {
        bool acm, surround, ambisonics, allowStyleChange;
        bool operator==(const Switches&) const = default;
    };
    static Switches Current() {
        return {YPluginConfiguration::IsACMEnabled(), YPluginConfiguration::IsSurroundEnabled(),
                YPluginConfiguration::IsAmbisonicsEnabled(), YPluginConfiguration::AllowsStyleChangeToFit()};
    }
    static constexpr Switches kDefaults{false, false, false, true};

    // A fresh item loaded from the product's "GlobalConfiguration.xml".
    std::unique_ptr<YXMLItem> LoadGlobal() {
        auto item = std::make_unique<YXMLItem>();
        LoadGlobalConfiguration(*module, *item);
        return item;
    }

    // The order matters: the user folders are built from the temporary folder and must be
    // destroyed before it.
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YSystemExceptionHook savedReportHook = nullptr;
    YModule* module = nullptr;
};

TEST_F(YPluginConfigurationTests, WithoutTheFileEverySwitchHasItsDefault) {
    EXPECT_EQ(Current(), kDefaults);
    YPluginConfiguration::ReadOnce();
    EXPECT_TRUE(YPluginConfiguration::WasRead());
    EXPECT_EQ(Current(), kDefaults);

    YXMLItem item;
    // A name the load has to replace. This shows that the item is reset even when there is no file
    // to read.
    item.SetName(YString("Stale"));
    LoadPluginConfigurationFile(item);
    EXPECT_EQ(item.GetName().ToUtf8(), "Configuration");
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetSubItemCount(), 0);
}

TEST_F(YPluginConfigurationTests, SwitchesComeFromTheUsersFileOncePerProcess) {
    folder.WriteFile(
        kPluginFile,
        "<Configuration ACM=\"1\" Surround=\"0\" Ambisonics=\"7\" AllowStyleChangeToFit=\"0\"/>");
    YPluginConfiguration::ReadOnce();
    // A value of 7 reads as on, not just 1.
    EXPECT_EQ(Current(), (Switches{true, false, true, false}));

    // Later plug-ins do not read the file again.
    folder.WriteFile(kPluginFile, "<Configuration Surround=\"1\"/>");
    YPluginConfiguration::ReadOnce();
    EXPECT_EQ(Current(), (Switches{true, false, true, false}));

    // Read as a new process would: missing attributes take their defaults.
    YPluginConfiguration::Forget();
    YPluginConfiguration::ReadOnce();
    // The new file names only Surround. ACM and Ambisonics fall back to off, and
    // AllowStyleChangeToFit falls back to on.
    EXPECT_EQ(Current(), (Switches{false, true, false, true}));
}

TEST_F(YPluginConfigurationTests, PluginsConstructedOnSeveralThreadsReadTheSameSwitches) {
    folder.WriteFile(kPluginFile, "<Configuration ACM=\"1\" Ambisonics=\"1\"/>");
    // Sized before the threads start. Each thread writes only its own element, and the results are
    // read after the joins, so the threads meet only inside ReadOnce.
    std::vector<Switches> seen(4);
    std::vector<std::thread> threads;
    for (Switches& switches : seen)
        threads.emplace_back([&switches] {
            YPluginConfiguration::ReadOnce();
            switches = Current();
        });
    for (std::thread& thread : threads) thread.join();
    for (const Switches& switches : seen) EXPECT_EQ(switches, (Switches{true, false, true, true}));
}

// Some samples contain a readable ACM="1" before the damage. Nothing of it may be kept: a file is
// taken as a whole or not at all.
TEST_F(YPluginConfigurationTests, ADamagedFileLeavesEverySwitchAtItsDefault) {
    for (const std::string& bytes :
         {std::string("<Configuration ACM=\"1\" Surround=\"1\""), std::string("<Configuration ACM=\"1\"><a>"),
          std::string("\0YBX\x01\x02", 6), std::string("\x78\xDA\x01\x02\x03", 5), std::string("$!!!!"),
          std::string()}) {
        folder.WriteFile(kPluginFile, bytes);
        YPluginConfiguration::Forget();
        YPluginConfiguration::ReadOnce();
        EXPECT_EQ(Current(), kDefaults) << bytes;
        YXMLItem item;
        LoadPluginConfigurationFile(item);
        EXPECT_EQ(item.GetName().ToUtf8(), "Configuration") << bytes;
        EXPECT_EQ(item.GetAttributeCount(), 0) << bytes;
        EXPECT_EQ(item.GetSubItemCount(), 0) << bytes;
    }
    // A folder where the file should be.
    std::filesystem::remove(folder.PathOf(kPluginFile));
    folder.MakeFolder(kPluginFile);
    YPluginConfiguration::Forget();
    YPluginConfiguration::ReadOnce();
    EXPECT_EQ(Current(), kDefaults);
}

// Either file there but not readable keeps its defaults at once and says so
// in one line naming it; a missing one is the first run's, and says nothing.
TEST_F(YPluginConfigurationTests, AFileThatIsThereButRefusedIsReportedInOneLine) {
    const YWarningBoxHook previous = SetWarningBoxHook(&RecordWarning);
    const auto readPluginFile = [] {
        YPluginConfiguration::Forget();
        YPluginConfiguration::ReadOnce();
        EXPECT_EQ(Current(), kDefaults);
    };
    const auto readGlobalFile = [&] {
        std::unique_ptr<YXMLItem> item = LoadGlobal();
        EXPECT_EQ(item->GetName().ToUtf8(), "Configuration");
        EXPECT_EQ(item->GetAttributeCount(), 0);
    };
    struct File {
        const char* path;
        std::function<void()> read;
    };
    // Pairs each file with the function that reads it and checks its defaults, so both go through
    // the same samples.
    for (const File& file : {File{kPluginFile, readPluginFile}, File{kGlobalFile, readGlobalFile}}) {
        for (const YHostileFiles::Sample& bad : YHostileFiles::All()) {
            SCOPED_TRACE(std::string(file.path) + ", " + bad.name);
            // A sample that cannot be made here is skipped. The text holds settings that differ
            // from the defaults, so a file accepted by mistake would show.
            if (!YHostileFiles::Make(bad.kind, folder.PathOf(file.path),
                                     "<Configuration ACM=\"1\" Surround=\"1\" GUI=\"2\"/>"))
                continue;
            warnings.clear();
            {
                // The inner scope ends the deadline right after the read, which must return and
                // not hang on a special file.
                const YCallDeadline deadline(10, "reading a configuration file");
                file.read();
            }
            // Has to stop the test on failure, since the next lines read the first warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(folder.PathOf(file.path)), std::string::npos) << warnings[0];
            EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];
        }
        // Some samples may not be plain files, hence remove_all. The read that follows meets a
        // missing file and must stay silent.
        std::filesystem::remove_all(folder.PathOf(file.path));
        warnings.clear();
        file.read();
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    SetWarningBoxHook(previous);
}

// The item is saved under another name and must come back as "Configuration". Band defaults stand
// before and after "Kept", so removing only the first one, or skipping an item after a removal,
// would fail.
TEST_F(YPluginConfigurationTests, GlobalConfigurationIsSavedInTheProductsFolderWithoutBandDefaults) {
    EXPECT_EQ(LoadGlobal()->GetName().ToUtf8(), "Configuration");
    EXPECT_EQ(LoadGlobal()->GetAttributeCount(), 0);

    YXMLItem item;
    item.SetName(YString("Anything"));
    YVariant variant;
    variant.SetInt(2);
    item.SetAttribute(Key("GUI"), variant);
    item.AddSubItem(YString("BandPluginDefaultSettings"));
    item.AddSubItem(YString("Kept"));
    item.AddSubItem(YString("BandPluginDefaultSettings"));
    SaveGlobalConfiguration(*module, item);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.PathOf(kGlobalFile)));
    // Nothing is copied from or written to the machine-wide folder.
    EXPECT_EQ(folder.Names("config/QuorvaneDigital/Prod"),
              std::vector<std::string>{"GlobalConfiguration.xml"});

    std::unique_ptr<YXMLItem> loaded = LoadGlobal();
    EXPECT_EQ(loaded->GetName().ToUtf8(), "Configuration");
    EXPECT_EQ(loaded->GetAttributeText(Key("GUI"), YString()).ToUtf8(), "2");
    ASSERT_EQ(loaded->GetSubItemCount(), 1);
    EXPECT_EQ(loaded->GetFirstSubItem()->GetName().ToUtf8(), "Kept");
}

// The variant is changed within the existing file: other attributes and items are carried over,
// and band defaults are dropped.
TEST_F(YPluginConfigurationTests, SwitchingTheEditorVariantKeepsTheRestButDropsBandDefaults) {
    folder.WriteFile(kGlobalFile, "<Configuration GUI=\"1\" Other=\"x\"><BandPluginDefaultSettings a=\"1\"/>"
                                  "<Kept/></Configuration>");
    SaveEditorVariant(*module, 3);
    std::unique_ptr<YXMLItem> loaded = LoadGlobal();
    EXPECT_EQ(loaded->GetAttributeText(Key("GUI"), YString()).ToUtf8(), "3");
    EXPECT_EQ(loaded->GetAttributeText(Key("Other"), YString()).ToUtf8(), "x");
    EXPECT_FALSE(loaded->HasSubItem(YString("BandPluginDefaultSettings")));
    EXPECT_TRUE(loaded->HasSubItem(YString("Kept")));

    // A damaged file is replaced by one that holds only the variant.
    folder.WriteFile(kGlobalFile, "<Configuration GUI=\"1\"");
    EXPECT_EQ(LoadGlobal()->GetAttributeCount(), 0);
    SaveEditorVariant(*module, 4);
    loaded = LoadGlobal();
    EXPECT_EQ(loaded->GetAttributeCount(), 1);
    EXPECT_EQ(loaded->GetAttributeText(Key("GUI"), YString()).ToUtf8(), "4");
}

TEST_F(YPluginConfigurationTests, AFailedWriteLeavesTheOldFileIntact) {
    SaveEditorVariant(*module, 1);
    const std::string before = folder.ReadFile(kGlobalFile);
    ASSERT_FALSE(before.empty());

    // Writes beyond a few bytes fail while the file size limit is low.
    YXMLItem large;
    YVariant text;
    // 4096 characters are far beyond the limit of 256 bytes set below, so the write cannot
    // complete.
    text.SetText(YString::FromUtf8(std::string(4096, 'x')));
    large.SetAttribute(Key("Big"), text);
    struct sigaction ignore {
    }, previous{};
    // By default SIGXFSZ ends the process. While it is ignored, a write beyond the limit fails
    // with an error that the code can turn into an exception.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit low = saved;
    // Only the soft limit is lowered. Lowering the hard limit could not be undone by an ordinary
    // process.
    low.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &low);
    // The outcome is only noted here and checked later, so the limit and the signal handler are
    // restored before a check can write output.
    bool threw = false;
    try {
        SaveGlobalConfiguration(*module, large);
    } catch (const YException&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(threw);
    // The old bytes must be unchanged, so the new content cannot have been written straight over
    // the file.
    EXPECT_EQ(folder.ReadFile(kGlobalFile), before);
    // The temporary file went too.
    EXPECT_EQ(folder.Names("config/QuorvaneDigital/Prod"),
              std::vector<std::string>{"GlobalConfiguration.xml"});
    EXPECT_EQ(LoadGlobal()->GetAttributeText(Key("GUI"), YString()).ToUtf8(), "1");
}

} // namespace YPluginConfigurationTestsDetail
