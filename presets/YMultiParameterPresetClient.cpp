/*
 * Writes a multiparameter's links into a preset item and reads them back, through a store wrapped
 * around the item.
 */
#include "presets/YMultiParameterPresetClient.h"

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameter.h"

bool YMultiParameterPresetClient::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet,
                                             const YString& name) {
    // The base runs first, so a cancelled prompt leaves the links unwritten.
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    YXMLStore store{YXMLStore::kWriting, &preset};
    return multi.SavePreset(store);
}

bool YMultiParameterPresetClient::LoadPreset(YXMLItem& preset) {
    YXMLStore store{0, &preset};
    return multi.LoadPreset(store);
}
