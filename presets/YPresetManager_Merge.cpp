/*
 * Merges one preset tree into another, level by level: first the presets of a level, matched by
 * key, then its folders, matched by name. A folder found on both sides is merged by recursion,
 * while a new one is copied whole. Keys come from the preset's name or, without one, from its
 * content. The work is done in place and not undone when a key throws, so a caller changing the
 * index relies on ChangeIndex to read the tree again.
 */
#include <map>

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "presets/YPresetKeys.h"
#include "presets/YPresetManager.h"

namespace YPresetManagerMergeDetail {

// Makes keys that differ only in case one map entry, so "Warm" and "warm" count as the same preset
// or folder.
struct NoCaseLess {
    bool operator()(const YString& a, const YString& b) const { return CompareTextNoCase(a, b) < 0; }
};
using KeyMap = std::map<YString, YXMLItem*, NoCaseLess>;

const YHashedString& FolderNameKey() {
    static const YHashedString key = YHashedString::Copied("Name");
    return key;
}

} // namespace YPresetManagerMergeDetail

// The keyword may stand anywhere in the name and the first matching row wins, so the order of rows
// matters: "Synth Bass" gives "Bass", because "bass" comes before "syn".
YString YPresetManager::GetFolderCategory(const YString& name) {
    static const char* const table[][2] = {
        {"drum", "Drums"},  {"arp", "Arp"},       {"bass", "Bass"},       {"fx", "FX"},
        {"effect", "FX"},   {"pad", "Pad"},       {"lead", "Lead"},       {"key", "Keyboards"},
        {"organ", "Organ"}, {"bell", "Bells"},    {"perc", "Percussive"}, {"pluck", "Pluck"},
        {"syn", "Synth"},   {"brass", "Brass"},   {"gato", "Gator"},      {"seq", "Sequences"},
        {"dron", "Drones"}, {"string", "Strings"}};
    for (const auto& entry : table)
        if (name.FindNoCase(YString::Static(entry[0]), 0) >= 0) return YString::Static(entry[1]);
    return name;
}

// For a compressed preset the key is its value text; otherwise it is the attributes in stored
// order, so the same attributes in another order give another key. ExchangeIndex is left out, so
// that marking a preset does not change its identity: A=1, ExchangeIndex=5, B=2 gives "A=1;B=2;".
YString YPresetManager::GetPresetContentKey(const YXMLItem& preset) {
    if (preset.GetSubItemCount() > 0) ThrowYException(YString("Cannot merge presets without names."));
    const YXMLAttribute* compressed = preset.FindAttribute(YPresetKeys::Compressed());
    if (!preset.GetValue().IsEmptyText() && compressed && compressed->GetValue().GetInt() != 0)
        return preset.GetValue().GetString();
    YString key;
    for (const YXMLAttribute* a = preset.GetAttributes().GetFirst(); a; a = a->next) {
        const YString name(a->GetName().Text());
        if (CompareTextNoCase(name, YString("ExchangeIndex")) == 0) continue;
        key.Append(name);
        key.Append(u'=');
        key.Append(a->GetValue().GetString());
        key.Append(u';');
    }
    return key;
}

YString YPresetManager::GetPresetKey(const YXMLItem& preset) {
    if (const YXMLAttribute* name = preset.FindAttribute(YPresetKeys::Name()))
        return name->GetValue().GetString();
    return GetPresetContentKey(preset);
}

// Marks presets in nested folders too and returns how many it marked; an older mark is
// overwritten.
int32_t YPresetManager::MarkExchangeIndex(YXMLItem& tree, const YString& text) {
    int32_t count = 0;
    for (YXMLItem* sub = tree.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsTreeItem(*sub, "preset")) {
            YVariant value;
            value.SetText(text);
            sub->SetAttribute(YPresetKeys::ExchangeIndex(), value);
            count++;
        } else if (IsTreeItem(*sub, "Directory")) {
            count += MarkExchangeIndex(*sub, text);
        }
    }
    return count;
}

// With A and B in destination and b and C in source, mode 0 adds C (count 1), mode 1 replaces B
// and adds C (count 2), and mode 2 appends both (count 2).
int32_t YPresetManager::MergePresetTrees(YXMLItem& destination, YXMLItem& source, int32_t exchangeIndex,
                                         int32_t mode, bool categories) {
    using namespace YPresetManagerMergeDetail;
    int32_t count = 0;
    // Filled before anything is added, so source presets are matched only against what destination
    // held at the start. When destination has several presets with one key, the last is the one
    // replaced.
    KeyMap presets;
    for (YXMLItem* sub = destination.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (IsTreeItem(*sub, "preset")) presets[GetPresetKey(*sub)] = sub;
    for (YXMLItem* s = source.GetFirstSubItem(); s; s = s->GetNext()) {
        if (!IsTreeItem(*s, "preset")) continue;
        const auto found = presets.find(GetPresetKey(*s));
        YXMLItem* changed = nullptr;
        if (mode == 2 || found == presets.end()) {
            changed = &destination.AddSubItem(YString("preset"));
            changed->Assign(*s);
        } else if (mode == 1) {
            changed = found->second;
            // Only the flag and the value are taken from a compressed source; the existing preset
            // keeps its other attributes, including its own spelling of the name.
            if (s->FindAttribute(YPresetKeys::Compressed())) {
                changed->ClearSubItems();
                YVariant flag;
                flag.SetInt8(1);
                changed->SetAttribute(YPresetKeys::Compressed(), flag);
                changed->Value() = s->GetValue();
            } else {
                changed->Assign(*s);
            }
        }
        // Null means mode 0 met an existing preset: it is neither counted nor marked.
        if (!changed) continue;
        count++;
        if (exchangeIndex >= 0) {
            YVariant index;
            index.SetInt(exchangeIndex);
            changed->SetAttribute(YPresetKeys::ExchangeIndex(), index);
        }
    }
    KeyMap folders;
    for (YXMLItem* sub = destination.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (IsTreeItem(*sub, "Directory"))
            folders[sub->GetRequiredAttribute(FolderNameKey()).GetString()] = sub;
    for (YXMLItem* f = source.GetFirstSubItem(); f; f = f->GetNext()) {
        if (!IsTreeItem(*f, "Directory")) continue;
        YString name = f->GetRequiredAttribute(FolderNameKey()).GetString();
        if (categories) {
            name = GetFolderCategory(name);
            YVariant value;
            value.SetText(name);
            // Writes the category into source itself, so that the Assign below copies the folder
            // under its new name; the caller's source tree is changed by this.
            f->SetAttribute(FolderNameKey(), value);
        }
        const auto found = folders.find(name);
        if (found != folders.end()) {
            count += MergePresetTrees(*found->second, *f, exchangeIndex, mode, categories);
            continue;
        }
        YXMLItem& copy = destination.AddSubItem(YString("Directory"));
        copy.Assign(*f);
        // Marking also counts, so a copied folder adds its presets to the result either way.
        count += exchangeIndex >= 0 ? MarkExchangeIndex(copy, YString::FromInteger(exchangeIndex))
                                    : copy.CountSubItems(YString("preset"));
    }
    return count;
}
