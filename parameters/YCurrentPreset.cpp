/*
 * Keeps a preset's ID and name in step by cutting the name from the ID, and stores only the ID.
 */
#include "parameters/YCurrentPreset.h"

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

void YCurrentPreset::SetID(const YString& id) {
    presetID = id;
    name = NameOf(id);
}

YString YCurrentPreset::NameOf(const YString& id) {
    // Scans from the end: "Bass~Deep~Sub" gives "Sub", a trailing '~' gives an empty name, and an
    // empty ID skips the loop.
    for (int32_t i = id.Length() - 1; i >= 0; --i)
        if (id[i] == u'~') return id.Mid(i + 1, id.Length() - i - 1);
    return id;
}

void StoreCurrentPreset(YCurrentPreset& preset, YXMLStore& store) {
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const YHashedString idKey("CurrentPresetID");
    if (store.IsWriting()) {
        if (preset.presetID.IsEmpty()) return;
        YVariant text;
        text.SetText(preset.presetID);
        item.SetAttribute(idKey, text);
        return;
    }
    // GetAttribute takes no key, so it relies on the HasAttribute call just before it.
    preset.presetID = item.HasAttribute(idKey) ? item.GetAttribute().GetString() : YString();
    const YHashedString nameKey("CurrentPresetName");
    preset.name = item.HasAttribute(nameKey) ? item.GetAttribute().GetString()
                                             : YCurrentPreset::NameOf(preset.presetID);
}
