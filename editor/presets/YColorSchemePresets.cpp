/*
 * Reads one colour scheme into the caller's item, by its position in the index, through a preset
 * manager made for that call.
 */
#include "editor/presets/YColorSchemePresets.h"

#include "io/xml/YXMLItem.h"
#include "presets/YPresetManager.h"

void YColorSchemePresets::LoadScheme(const YString& presetType, int32_t index, YXMLItem& item) {
    YPresetManager schemes;
    // No client is needed, as the preset is read but not applied.
    schemes.SetPresetType(nullptr, presetType, YString());
    schemes.GetPresetByPosition(index, item);
}

YColorSchemePresets& YColorSchemePresets::Shared() {
    static YColorSchemePresets shared;
    return shared;
}
