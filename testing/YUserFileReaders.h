#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "editor/YSettingsFiles.h"
#include "graphics/YFont.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YModule.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YPluginConfiguration.h"
#include "presets/YFavouriteDirectories.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "product/CustomPlugin.h"
#include "runtime/YFile.h"

// Every reader of a file in the user's folders that the product has, as the
// tests and the probe of hostile files drive them: each takes the file at
// path (copied first to where the reader looks for it, for those with a
// place of their own) and says whether it refused it. Built while a started
// product and the user folders of the caller exist.
// Threads: the caller's.
namespace YUserFileReaders {

struct Reader {
    const char* name;
    // The opening tag a document of the reader's kind starts with, for
    // hostile documents that look like one.
    const char* root;
    std::function<bool(const YString& path)> refuses;
};

// Copies path to target (its folders made first); what is not a regular
// file (a device, a pipe) is linked there instead, as a user's folder
// could hold it.
inline void Place(const YString& path, const YString& target) {
    YFile::CreatePath(YFile::GetDirectory(target));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path.ToUtf8(), error)) {
        std::filesystem::remove(target.ToUtf8(), error);
        std::filesystem::create_symlink(path.ToUtf8(), target.ToUtf8());
        return;
    }
    YFile::CopyFile(path, target);
}

// True when f throws a YException.
inline bool Throws(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException&) {
        return true;
    }
    return false;
}

inline std::vector<Reader> All(CustomPlugin& plugin, const YModule& module) {
    return {
        {"settings file", "<settings",
         [&](const YString& path) {
             return Throws([&] { YSettingsFiles::LoadSettingsFile(plugin, path); });
         }},
        {"preset file", "<Presets",
         [&](const YString& path) { return Throws([&] { plugin.LoadPresetFile(path, YString()); }); }},
        {"preset index", "<Presets",
         [](const YString& path) {
             YPresetClient client;
             YPresetManager manager;
             manager.SetPresetType(&client, YString("budget"), path);
             manager.LoadPresetIndex();
             return manager.WasIndexDamaged() && manager.GetIndexRoot().GetSubItemCount() == 0;
         }},
        {"favourite folders", "<FavoriteDirectories",
         [](const YString& path) {
             YFavouriteDirectories favourites(path);
             favourites.Load();
             return favourites.GetEntries().empty();
         }},
        {"style settings", "<StyleConfiguration Style=\"Own\"",
         [](const YString& path) {
             YWindowsModule windows;
             Place(path, YWindows::GetStyleSettingsPath(windows, false));
             // A lenient reader: a file it cannot read whole leaves what
             // came before the damage, but nothing of the hostile part.
             YXMLItem item;
             const bool threw = Throws([&] { windows.LoadStyleSettings(item); });
             return item.GetSubItemCount() == 0 && (threw || !item.FindAttribute(YHashedString("v")));
         }},
        {"font cache", "<YSystemFontCacheAll",
         [](const YString& path) {
             YFont::ClearSystemFonts();
             YFont::ScanFontFolders({{}}, path);
             return YFont::GetSystemFonts().empty();
         }},
        {"GlobalConfiguration.xml", "<Configuration",
         [&](const YString& path) {
             Place(path,
                   YModule::GetDataPath_File_User(module, YString(kGlobalConfigurationFileName), false));
             YXMLItem item;
             LoadGlobalConfiguration(module, item);
             return item.GetSubItemCount() == 0 && !item.GetAttributes().GetFirst();
         }},
        {"GPU.xml", "<GPU FPS=\"50\"",
         [](const YString& path) {
             Place(path, YWindows::GetGPUSettingsPath());
             YWindows::GetGlobalSettings().fps = 40;
             // Read as the GUI starts (the product's module keeps it
             // started), and by a save of the settings, which replaces a
             // refused file by a sound one.
             YWindows::ReadGPUSettings();
             YWindowsModule windows;
             YWindows::Get()->WriteGPUSettings();
             YXMLItem saved;
             YXMLDocument::LoadFile(saved, YWindows::GetGPUSettingsPath());
             return YWindows::GetGlobalSettings().fps != 50 && saved.GetSubItemCount() == 0;
         }},
        {"YPluginConfiguration.xml", "<Configuration",
         [](const YString& path) {
             Place(path, YModule::GetDataPath_File_User(YString(kPluginConfigurationFileName), false));
             YXMLItem item;
             LoadPluginConfigurationFile(item);
             return item.GetSubItemCount() == 0 && !item.GetAttributes().GetFirst();
         }},
    };
}

} // namespace YUserFileReaders
