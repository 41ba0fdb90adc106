#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YPluginConfiguration.h"
#include "presets/YFavouriteDirectories.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "product/CustomPlugin.h"
#include "runtime/YFile.h"
#include "testing/YHostileDocuments.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"

namespace OutsideFileBudgetsTestsDetail {

void DropWarning(const YString&) {}

// Below the loader's general limits (two million nodes), far beyond what
// any of these files can be: before each reader had its own budget, each
// load built all of it (some 300 MB).
constexpr int64_t kBombElements = 1500000;
// The rule for readers of outside bytes: 64 MB beyond the size of the data.
constexpr int64_t kMostRiseKB = 64 << 10;
// What a refused load may leave resident: the node pools' few kept blocks.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kMostKeptKB = kMostRiseKB;
#else
constexpr int64_t kMostKeptKB = 8 << 10;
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

TEST(OutsideFileBudgetsTests, EveryReaderRefusesAnElementBombWithinItsBudget) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    const YWarningBoxHook previous = SetWarningBoxHook(&DropWarning);
    YPluginCreationInfo info;
    info.productName = YString("OstrelCompressor");
    info.category = YString("Dynamics");
    YTestHostAdapter host;
    CustomPlugin* plugin = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 512));

    // Each reads the file at path and says whether it refused it; the font
    // cache drops a damaged file without a trace, so only its memory tells
    // (first, before other loads leave pool blocks that a later load reuses
    // unseen).
    struct Case {
        const char* reader;
        const char* root;
        const char* child;
        std::function<bool(const YString& path)> refuses;
    };
    const Case cases[] = {
        {"font cache", "<YSystemFontCacheAll", "<Font/>",
         [](const YString& path) {
             YFont::ClearSystemFonts();
             YFont::ScanFontFolders({{}}, path);
             return YFont::GetSystemFonts().empty();
         }},
        {"preset file", "<Presets", "<a/>",
         [&](const YString& path) {
             try {
                 plugin->LoadPresetFile(path, YString());
             } catch (const YException&) {
                 return true;
             }
             return false;
         }},
        {"preset index", "<Presets", "<a/>",
         [](const YString& path) {
             YPresetClient client;
             YPresetManager manager;
             manager.SetPresetType(&client, YString("budget"), path);
             manager.LoadPresetIndex();
             return manager.WasIndexDamaged() && manager.GetIndexRoot().GetSubItemCount() == 0;
         }},
        {"preset folder export", "<Folder", "<a/>",
         [](const YString& path) {
             YXMLItem tree;
             try {
                 YPresetBackup::ReadFolderFile(path, tree);
             } catch (const YException&) {
                 return tree.GetSubItemCount() == 0;
             }
             return false;
         }},
        {"favourite folders", "<FavoriteDirectories", "<Dir/>",
         [](const YString& path) {
             YFavouriteDirectories favourites(path);
             favourites.Load();
             return favourites.GetEntries().empty();
         }},
        {"plug-in configuration", "<Configuration", "<a/>",
         [](const YString& path) {
             const YString own = YModule::GetDataPath_File_User(YString(kPluginConfigurationFileName), false);
             YFile::CreatePath(YFile::GetDirectory(own));
             YFile::CopyFile(path, own);
             YXMLItem item;
             LoadPluginConfigurationFile(item);
             return item.GetSubItemCount() == 0;
         }},
    };
    for (const Case& c : cases) {
        folder.WriteFile("bomb", YHostileDocuments::DeflatedElementBomb(c.root, kBombElements, c.child));
        bool refused = false;
        const int64_t kept = YHostileDocuments::KeptKB();
        const int64_t rise =
            YHostileDocuments::PeakRiseKB([&] { refused = c.refuses(folder.TextOf("bomb")); });
        EXPECT_TRUE(refused) << c.reader;
        EXPECT_LT(rise, kMostRiseKB) << c.reader << " took " << rise << " kB";
        EXPECT_LT(YHostileDocuments::KeptKB() - kept, kMostKeptKB) << c.reader << " kept memory";
    }

    // A resource library whose definitions are the bomb.
    const std::string library = LibraryOf(YHostileDocuments::DeflatedElementBomb("<Library", kBombElements));
    bool refused = false;
    const int64_t rise = YHostileDocuments::PeakRiseKB([&] {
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
