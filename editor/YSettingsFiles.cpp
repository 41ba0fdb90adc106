/*
 * Moves a plug-in's settings between its state store and a file or the clipboard, with an XML tree
 * as the common form in between. Both ways out fill the tree through StoreSettings, and both ways
 * in end in ApplySettings, so the checks and the undo step are the same for a file and a paste.
 * Failures are reported as exceptions, except that a cancelled file window gives an empty path.
 */
#include "editor/YSettingsFiles.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "gui/core/YClipboard.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "runtime/YFile.h"

namespace YSettingsFilesDetail {

const YString& SettingsName() {
    static const YString name = YString::Static("settings");
    return name;
}

// message is a template whose {0} is filled with the path. The function does not return, so
// callers go on without an else branch.
[[noreturn]] void Refuse(const char* message, const YString& path) {
    YFormatter formatter(YString::Static(message));
    formatter.AddText(path);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

} // namespace YSettingsFilesDetail

using namespace YSettingsFilesDetail;

namespace YSettingsFiles {

// The root is named before the plug-in writes into it, because ApplySettings accepts a tree by
// that name alone before it looks further.
void StoreSettings(YAudioPlugin& plugin, YXMLItem& settings) {
    settings.SetName(SettingsName());
    YXMLStore store{YXMLStore::kWriting, &settings};
    YString error;
    if (!plugin.GetStateStore().StoreLock(store, &error))
        ThrowYException(error.IsEmpty() ? YString::Static("The settings could not be stored.") : error);
}

void SaveSettingsFile(YAudioPlugin& plugin, const YString& path) {
    YXMLItem settings;
    StoreSettings(plugin, settings);
    YXMLDocument::SaveToBase64File(settings, path);
}

void LoadSettingsFile(YAudioPlugin& plugin, const YString& path) {
    if (!YFile::Exists(path)) Refuse("File \"{0}\" could not be opened. Make sure that it exists.", path);
    // The limit is inclusive: a file of exactly 16777216 bytes is still read.
    if (YFile::GetSize(path) > kMaxFileSize)
        Refuse("The file \"{0}\" is too large for a settings file.", path);
    YXMLItem settings;
    YXMLDocument::LoadFileStrict(settings, path, YAudioPluginInterface::kChunkLoadLimits);
    // ApplySettings tests the name as well; testing it here first lets the message name the file.
    if (settings.GetName() != SettingsName())
        Refuse("The file \"{0}\" holds no settings of this plug-in.", path);
    ApplySettings(plugin, settings);
}

void ApplySettings(YAudioPlugin& plugin, YXMLItem& settings) {
    if (settings.GetName() != SettingsName())
        ThrowYException(YString::Static("The text holds no settings of this plug-in."), YException::kData);
    // Checked before the undo step is stored, so that a tree refused here leaves no step in the
    // user's history.
    plugin.GetStateStore().CheckTree(settings);
    // One step of the user's history: Undo brings back the settings from
    // before, and the steps before them stay.
    plugin.GetAutomation().GetUndo().UndoStoreSettings(false);
    // Without kWriting the same StoreLock call reads from the tree into the plug-in.
    YXMLStore store{0, &settings};
    YString error;
    // A load that fails half-way puts the state back as it was.
    if (!plugin.GetStateStore().StoreLock(store, &error, YPluginStateStore::UndoHistory::kKeep))
        ThrowYException(error.IsEmpty() ? YString::Static("The settings could not be loaded.") : error,
                        YException::kData);
}

void CopySettingsToClipboard(YAudioPlugin& plugin) {
    YXMLItem settings;
    StoreSettings(plugin, settings);
    CopyTextToClipboard(settings, true);
}

void PasteSettingsFromClipboard(YAudioPlugin& plugin) {
    // The clipboard layer caps the text and what it inflates to.
    YXMLItem settings;
    // Throws before ApplySettings is reached when the clipboard gives no usable tree, so the
    // plug-in is not touched.
    PasteTextFromClipboard(settings);
    ApplySettings(plugin, settings);
}

YString ChooseSettingsFile(YControl& parent, bool save) {
    constexpr uint16_t kSelectorFlags = 62;
    // The window is given the list's address, so the list is declared first and outlives it.
    YFileTypeFilterList filters;
    filters.Add(YString::Static(kFilterName), YString::Static(kExtension));
    auto window = OpenFileDialogWindow(parent, YString::Static("SaveSettings"), save ? 1 : 0,
                                       YString::Static(save ? "Save settings" : "Load settings"), &filters,
                                       YString(), kSelectorFlags);
    if (window->ShowModal() != 1) return YString();
    return window->GetChosenPath();
}

} // namespace YSettingsFiles
