#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetBackup.h"
#include "product/CustomPlugin.h"
#include "testing/YCallDeadline.h"
#include "testing/YHostileDocuments.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YUserFileReaders.h"

namespace OutsideFileBudgetsTestsDetail {

void DropWarning(const YString&) {}

std::vector<std::string> recordedWarnings;
void RecordWarning(const YString& text) {
    recordedWarnings.push_back(text.ToUtf8());
}

// Below the loader's general limits (two million nodes), far beyond what
// any of these files can be: before each reader had its own budget, each
// load built all of it (some 300 MB).
constexpr int64_t kBombElements = 1500000;
// Just below those limits.
constexpr int64_t kNearLimitElements = 1990000;
// The rule for readers of outside bytes: 64 MB beyond the size of the data.
constexpr int64_t kMostRiseKB = 64 << 10;
// What a refused load may leave resident: the node pools' few kept blocks.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kMostKeptKB = kMostRiseKB;
// The address sanitizer's red zones and quarantine: the nodes a tree of the
// largest budget (the preset index's) builds before its refusal take about
// twice their memory.
constexpr int64_t kSanitizerGrowth = 2;
#else
constexpr int64_t kMostKeptKB = 8 << 10;
constexpr int64_t kSanitizerGrowth = 1;
#endif

// A small resource library (three words of header) whose definitions are data.
std::string LibraryOf(const std::string& definitions) {
    std::string out(12, '\0');
    const uint32_t length = uint32_t(definitions.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = char(length >> (8 * i));
    return out + definitions;
}

} // namespace OutsideFileBudgetsTestsDetail

using namespace OutsideFileBudgetsTestsDetail;

TEST(OutsideFileBudgetsTests, EveryReaderOfAUserFileRefusesHostileFilesWithinItsBudget) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    const YWarningBoxHook previous = SetWarningBoxHook(&DropWarning);
    YPluginCreationInfo info;
    info.productName = YString("OstrelCompressor");
    info.category = YString("Dynamics");
    YTestHostAdapter host;
    CustomPlugin* plugin = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 512));
    YModule* module = YModuleRegistry::Acquire(YString("OutsideFileBudgetsTests"));
    ASSERT_NE(module, nullptr);
    module->SetDataFolderName(YString("OstrelCompressor"));

    // The compressed bomb is made for each reader's root; the large files,
    // one text value each, are the same for every reader.
    constexpr int64_t kLarge = int64_t(100) << 20;
    folder.WriteFile("ybx", YHostileDocuments::LargeYBXText("Configuration", kLarge));
    folder.WriteFile("dollar", YHostileDocuments::LargeDollarLine(kLarge));
    folder.WriteFile("xml", YHostileDocuments::LargeXMLText("<Configuration", kLarge));
    for (const YUserFileReaders::Reader& reader : YUserFileReaders::All(*plugin, *module)) {
        folder.WriteFile("bomb", YHostileDocuments::DeflatedElementBomb(reader.root, kNearLimitElements));
        for (const char* file : {"bomb", "ybx", "dollar", "xml"}) {
            bool refused = false;
            const int64_t kept = YHostileDocuments::KeptKB();
            const int64_t rise =
                YHostileDocuments::PeakRiseKB([&] { refused = reader.refuses(folder.TextOf(file)); });
            const int64_t dataKB = int64_t(std::filesystem::file_size(folder.PathOf(file))) >> 10;
            EXPECT_TRUE(refused) << reader.name << " took " << file;
            EXPECT_LT(rise, kMostRiseKB * kSanitizerGrowth + dataKB)
                << reader.name << " took " << rise << " kB for " << file;
            EXPECT_LT(YHostileDocuments::KeptKB() - kept, kMostKeptKB)
                << reader.name << " kept memory after " << file;
        }
    }
    YModuleDecRef(module);
    SetWarningBoxHook(previous);
}

// The zero device linked where a user's file should be, or a pipe that
// nobody writes: each reader refuses it at once and keeps its defaults. A
// settings file, whose refusal no caller shows, says so in one line that
// names it.
TEST(OutsideFileBudgetsTests, EveryReaderOfAUserFileRefusesADeviceOrAPipeAtOnce) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    recordedWarnings.clear();
    const YWarningBoxHook previous = SetWarningBoxHook(&RecordWarning);
    YPluginCreationInfo info;
    info.productName = YString("OstrelCompressor");
    info.category = YString("Dynamics");
    YTestHostAdapter host;
    CustomPlugin* plugin = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 512));
    YModule* module = YModuleRegistry::Acquire(YString("OutsideFileBudgetsTests"));
    ASSERT_NE(module, nullptr);
    module->SetDataFolderName(YString("OstrelCompressor"));
    std::filesystem::create_symlink("/dev/zero", folder.PathOf("zero"));
    ASSERT_EQ(mkfifo(folder.PathOf("pipe").c_str(), 0600), 0);
    const std::set<std::string> settingsFiles{"GlobalConfiguration.xml", "GPU.xml",
                                              "YPluginConfiguration.xml"};
    for (const YUserFileReaders::Reader& reader : YUserFileReaders::All(*plugin, *module)) {
        for (const char* file : {"zero", "pipe"}) {
            recordedWarnings.clear();
            {
                const YCallDeadline deadline(10, reader.name);
                EXPECT_TRUE(reader.refuses(folder.TextOf(file))) << reader.name << " took " << file;
            }
            for (const std::string& warning : recordedWarnings)
                EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
            if (!settingsFiles.count(reader.name)) continue;
            ASSERT_EQ(recordedWarnings.size(), 1u) << reader.name << " took " << file;
            EXPECT_NE(recordedWarnings[0].find(reader.name), std::string::npos) << recordedWarnings[0];
        }
    }
    YModuleDecRef(module);
    SetWarningBoxHook(previous);
}

// The readers of files that are not in the user's folders, or not read by
// name: an exported preset folder and a resource library.
TEST(OutsideFileBudgetsTests, AnExportedFolderAndAResourceLibraryRefuseAnElementBombWithinTheirBudgets) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    const YWarningBoxHook previous = SetWarningBoxHook(&DropWarning);
    folder.WriteFile("bomb", YHostileDocuments::DeflatedElementBomb("<Folder", kBombElements));
    YXMLItem tree;
    bool threw = false;
    const int64_t kept = YHostileDocuments::KeptKB();
    int64_t rise = YHostileDocuments::PeakRiseKB([&] {
        try {
            YPresetBackup::ReadFolderFile(folder.TextOf("bomb"), tree);
        } catch (const YException&) {
            threw = true;
        }
    });
    EXPECT_TRUE(threw);
    EXPECT_EQ(tree.GetSubItemCount(), 0);
    EXPECT_LT(rise, kMostRiseKB) << "preset folder export took " << rise << " kB";
    EXPECT_LT(YHostileDocuments::KeptKB() - kept, kMostKeptKB) << "preset folder export kept memory";

    // A resource library whose definitions are the bomb.
    const std::string library = LibraryOf(YHostileDocuments::DeflatedElementBomb("<Library", kBombElements));
    bool refused = false;
    rise = YHostileDocuments::PeakRiseKB([&] {
        YMemoryStream stream(const_cast<char*>(library.data()), int64_t(library.size()));
        YResourceLibrary loaded;
        try {
            loaded.Load(stream);
        } catch (const YException&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
    EXPECT_LT(rise, kMostRiseKB) << "resource library took " << rise << " kB";
    SetWarningBoxHook(previous);
}
