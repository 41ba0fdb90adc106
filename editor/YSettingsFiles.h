#pragma once
#include <cstdint>

#include "core/YString.h"

class YAudioPlugin;
class YControl;
class YXMLItem;

// Settings files ("*.settings", "Settings files"): the plug-in's complete
// settings as one line, '$' and the base64 of the compressed "settings"
// tree, then CR LF. A load accepts every stored form of a tree.
// Threads: the GUI thread.
namespace YSettingsFiles {

constexpr const char* kExtension = "settings";
constexpr const char* kFilterName = "Settings files";
// A settings file is small: larger files are refused before they are read,
// and its tree is held to the budget of a host's state chunk, which holds
// the same settings.
constexpr int64_t kMaxFileSize = int64_t(16) << 20;

// The plug-in's settings as the tree a settings file holds.
void StoreSettings(YAudioPlugin& plugin, YXMLItem& settings);
// Writes the file whole or not at all: the line is built in memory and
// replaces the file only once written completely beside it.
void SaveSettingsFile(YAudioPlugin& plugin, const YString& path);
// Reads a file and applies it. A file that cannot be read, is too large,
// is damaged or holds no settings of this plug-in throws a YException and
// leaves the plug-in as it was.
void LoadSettingsFile(YAudioPlugin& plugin, const YString& path);
// Applies a "settings" tree as one undo step; a tree of another kind or
// plug-in throws and changes nothing.
void ApplySettings(YAudioPlugin& plugin, YXMLItem& settings);
// The settings menu's copy and paste through the system clipboard, as the
// one '$' line a settings file holds; a paste that is empty, damaged, too
// large or not this plug-in's settings throws and changes nothing.
void CopySettingsToClipboard(YAudioPlugin& plugin);
void PasteSettingsFromClipboard(YAudioPlugin& plugin);
// Asks for a settings file in the file window ("Save settings" or "Load
// settings", both under the id "SaveSettings" so they share their folder):
// the full path, or empty when cancelled.
YString ChooseSettingsFile(YControl& parent, bool save);

} // namespace YSettingsFiles
