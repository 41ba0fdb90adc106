// Reads hostile bytes as each configuration file the plug-in reads at load
// time or when a window opens: "GPU.xml" (the global GUI settings),
// "YPluginConfiguration.xml" (the plug-in switches) and
// "FavoriteDirectories.xml", each through its reader and under its budget.
// Every read ends with settings or a refusal, never a crash or an
// exception let out; the GUI settings are put back after each input.
// The files live in a folder of /dev/shm that stands for the user's
// configuration folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "gui/core/YWindows.h"
#include "io/module/YModule.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YPluginConfiguration.h"
#include "presets/YFavouriteDirectories.h"
#include "runtime/YFile.h"

namespace ConfigurationFilesFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void WriteFile(const YString& path, const uint8_t* data, size_t size) {
    YFile::CreatePath(YFile::GetDirectory(path));
    FILE* file = std::fopen(path.ToUtf8().c_str(), "wb");
    Check(file != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

} // namespace ConfigurationFilesFuzzDetail

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const FuzzFolder home("/dev/shm/ConfigurationFilesFuzz-XXXXXX");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    YFile::ResetSystemFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ConfigurationFilesFuzzDetail;
    SetInflateLimit(int64_t(1) << 22);

    // "GPU.xml", as the GUI reads it when the first module starts.
    {
        YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
        YXMLItem item(YString::Static("GPU"));
        try {
            YXMLDocument::Load(item, input, YWindows::kGPUSettingsLoadLimits);
            YWindows::StoreGlobalSettings(item, false);
        } catch (const YException&) {
        }
        YWindows::GetGlobalSettings().Reset();
    }

    // The plug-in switches, read from the user's folder by path.
    const YString configuration =
        YModule::GetDataPath_File_User(YString(kPluginConfigurationFileName), false);
    WriteFile(configuration, data, size);
    YXMLItem item;
    LoadPluginConfigurationFile(item);
    YPluginConfiguration::Read();
    YPluginConfiguration::Forget();

    // The favourite folders of the preset selector.
    const YString favourites = YFavouriteDirectories::GetDefaultPath();
    WriteFile(favourites, data, size);
    YFavouriteDirectories directories(favourites);
    directories.Load();
    std::remove(favourites.ToUtf8().c_str());
    std::remove(configuration.ToUtf8().c_str());
    return 0;
}
