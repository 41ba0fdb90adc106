/*
 * Builds the compact presets menu and carries out the value chosen from it. Preset entries use
 * their position among the root's own presets, at most 0 to 99, and the commands start at 100000,
 * so the two ranges cannot meet. A collection not in use gives an empty menu and ignores choices.
 */
#include "core/YException.h"
#include "presets/YPresetKeys.h"
#include "presets/YPresetManager.h"
#include "runtime/YFile.h"

std::vector<YPresetMenuEntry> YPresetManager::GetPresetsMenuEntries(bool withEdit) {
    std::vector<YPresetMenuEntry> entries;
    if (!IsInUse()) return entries;
    std::vector<YString> labels;
    CollectPresetLabels(labels, 100);
    for (size_t i = 0; i < labels.size(); i++) entries.push_back({labels[i], YString(), -1, int32_t(i)});
    entries.push_back(
        {YString("Add"), YString("Creates a new preset using current settings."), 12, kMenuAdd});
    entries.push_back({YString("Presets"), YString("Displays a full presets window."), 111, kMenuPresets});
    if (withEdit)
        entries.push_back(
            {YString("Edit"), YString("Displays an editor for current settings."), 48, kMenuEdit});
    return entries;
}

int32_t YPresetManager::ChoosePresetsMenuEntry(int32_t value) {
    if (!IsInUse() || value < 0) return 0;
    if (value == kMenuPresets) return 1;
    if (value == kMenuEdit) return -1;
    if (value == kMenuAdd) {
        AddPreset(YString());
        return 0;
    }
    YXMLItem& item = *FindPresetByPosition(value);
    // The preset becomes current only when the client applied it.
    if (LoadPresetItem(item)) {
        // The current preset's path is built against the full depth-first list, not the menu
        // position: behind a folder of three presets, menu position 0 is list index 3.
        std::vector<YXMLItem*> list;
        ListPresets(indexRoot, list, true);
        MakeCurrent(item, list);
    }
    return 0;
}

void YPresetManager::OpenPresetsFolder() {
    if (!IsInUse()) return;
    const YString folder = YFile::GetDirectory(GetIndexFilePath(false));
    // The folder may not exist before the first save, so it is created before it is opened.
    YFile::CreatePath(folder);
    YFile::Execute(folder, nullptr, YString(), false, true);
}
