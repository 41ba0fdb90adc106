/*
 * Writes a controller's links into a preset item and reads them back, through a store wrapped
 * around the item.
 */
#include "presets/YLinkOwnerPresetClient.h"

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLinkOwner.h"

bool YLinkOwnerPresetClient::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet,
                                        const YString& name) {
    // The base runs first, so a cancelled prompt leaves the links unwritten.
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    YXMLStore store{YXMLStore::kWriting, &preset};
    return owner.SavePreset(store);
}

bool YLinkOwnerPresetClient::LoadPreset(YXMLItem& preset) {
    YXMLStore store{0, &preset};
    return owner.LoadPreset(store);
}
