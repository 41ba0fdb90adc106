/*
 * Holds the one naming prompt shared through the process and the naming step that SavePreset runs
 * before a client stores its settings.
 */
#include "presets/YPresetClient.h"

#include <atomic>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"

namespace YPresetClientDetail {

// Not owned here: the prompt's destructor is protected, so whoever sets it keeps it alive until
// another pointer or null is stored.
std::atomic<YPresetNamePrompt*> namePrompt{nullptr};

} // namespace YPresetClientDetail

void YPresetClient::SetNamePrompt(YPresetNamePrompt* prompt) noexcept {
    YPresetClientDetail::namePrompt.store(prompt);
}

YPresetNamePrompt* YPresetClient::GetNamePrompt() noexcept {
    return YPresetClientDetail::namePrompt.load();
}

bool YPresetClient::GetPresetName(YXMLItem& preset, YString& label) {
    static const YHashedString nameKey = YHashedString::Copied("name");
    const YXMLAttribute* name = preset.FindAttribute(nameKey);
    if (!name) return false;
    label = name->GetValue().GetString();
    if (label.IsEmpty()) label = YString("Unnamed preset");
    return true;
}

bool YPresetClient::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) {
    static const YHashedString nameKey = YHashedString::Copied("name"),
                               infoKey = YHashedString::Copied("info");
    if (quiet) return true;
    YString newName = name;
    if (newName.IsEmpty()) {
        newName = YString("Preset ");
        // With presetCount 4 the proposal is "Preset 5"; the widening keeps the sum from
        // overflowing at the largest int32_t.
        newName.Append(YString::FromInteger(int64_t(presetCount) + 1));
    }
    YString info = preset.GetAttributeText(infoKey, YString());
    if (YPresetNamePrompt* prompt = GetNamePrompt()) {
        // An emptied name asks again with the texts as edited. Without a prompt newName is already
        // non-empty here.
        do {
            if (!prompt->AskName(newName, info)) return false;
        } while (newName.IsEmpty());
    }
    // SetText appends to a text variant: each attribute gets a fresh one.
    YVariant nameValue, infoValue;
    nameValue.SetText(newName);
    preset.SetAttribute(nameKey, nameValue);
    infoValue.SetText(info);
    preset.SetAttribute(infoKey, infoValue);
    return true;
}

bool YPresetClient::LoadPreset(YXMLItem&) {
    return false;
}
