/*
 * Moves presets between the index tree and the client: loading by position, step or chance,
 * adding, and copying through the clipboard. The loaders that pick from the list first bring the
 * index up to date, then build the list, because positions and item pointers hold only for the
 * tree they came from. They pass the chosen item to LoadPresetItem and call MakeCurrent only after
 * it succeeds. AddPreset goes the other way and changes the file through ChangeIndex.
 */
#include <string>

#include "core/YException.h"
#include "core/YRandom.h"
#include "core/YTextCompare.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YStore.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetClipboard.h"
#include "presets/YPresetKeys.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetNames.h"

namespace YPresetManagerOperationsDetail {

// Sets the preset mark on a tree's root while it lives, then puts the root's
// flags back as they were.
class PresetMarkScope {
public:
    // flags is read through root, so root must stay declared first.
    explicit PresetMarkScope(YXMLItem& item) : root(GetStoreRoot(item)), flags(root.GetFlags()) {
        root.SetFlags(uint8_t(flags | kStoreRootPreset));
    }
    // Also runs when the client's load throws, so the mark never stays behind on the index tree.
    ~PresetMarkScope() { root.SetFlags(flags); }
    PresetMarkScope(const PresetMarkScope&) = delete;
    PresetMarkScope& operator=(const PresetMarkScope&) = delete;

private:
    YXMLItem& root;
    uint8_t flags;
};

} // namespace YPresetManagerOperationsDetail

using YPresetManagerOperationsDetail::PresetMarkScope;

bool YPresetManager::LoadPresetItem(YXMLItem& item) {
    if (!IsInUse() || !client) return false;
    YXMLItem expanded;
    YXMLItem* loaded = &item;
    if (item.FindAttribute(YPresetKeys::Compressed())) {
        ExpandPresetItem(item, expanded);
        // Expanding leaves out the shared attributes, so they are copied from the original item
        // before the client sees the result.
        CopySharedAttributes(item, expanded);
        loaded = &expanded;
    }
    bool applied;
    {
        // The inner block ends the mark before presetLoaded is raised.
        PresetMarkScope mark(*loaded);
        applied = client->LoadPreset(*loaded);
    }
    // Raised before the callers run MakeCurrent, so a handler still finds the previous current
    // preset. The callers go on using the item and their list, so a handler must leave the index
    // tree in place.
    if (applied && presetLoaded) presetLoaded();
    return applied;
}

// Writes to the owner's record when one was set. The list must be the full one from ListPresets,
// since LoadRelativePreset later looks the path up in such a list.
void YPresetManager::MakeCurrent(YXMLItem& item, const std::vector<YXMLItem*>& list) {
    currentPreset->presetID = GetPresetPath(item, list);
    currentPreset->name = item.GetAttributeText(YPresetKeys::Name(), YString());
}

bool YPresetManager::LoadListedPreset(int32_t position) {
    if (!IsInUse()) return false;
    LoadPresetIndex();
    std::vector<YXMLItem*> list;
    ListPresets(indexRoot, list, true);
    if (position < 0 || position >= int32_t(list.size())) return false;
    if (!LoadPresetItem(*list[size_t(position)])) return false;
    MakeCurrent(*list[size_t(position)], list);
    return true;
}

bool YPresetManager::AddPreset(const YString& nameProposal) {
    if (!IsInUse() || !client) return false;
    // The client (and its dialog) works on a detached item, so that no other
    // instance waits on the index lock while the user types.
    YXMLItem* item = AllocateXMLItem();
    // ListPresets and the merge recognise presets by this element name.
    item->SetName(YString("preset"));
    item->SetFlags(uint8_t(item->GetFlags() | kStoreRootPreset));
    bool appended = false;
    try {
        LoadPresetIndex();
        if (!client->SavePreset(*item, 0, false, nameProposal)) {
            ReleaseXMLItem(item);
            return false;
        }
        if (const YXMLAttribute* name = item->FindAttribute(YPresetKeys::Name()))
            CheckIndexName(name->GetValue().GetString());
        // The mark belongs to a root; the item is about to become a child of the index root.
        item->SetFlags(uint8_t(item->GetFlags() & ~kStoreRootPreset));
        ChangeIndex([&](YXMLItem& root) {
            root.AppendSubItem(item);
            // From here the tree owns the item. If the write then fails, the handler below must
            // not release it a second time; if the lock or the reading fails earlier, it still
            // must.
            appended = true;
            return true;
        });
    } catch (...) {
        if (!appended) ReleaseXMLItem(item);
        throw;
    }
    return true;
}

bool YPresetManager::LoadRelativePreset(int32_t delta) {
    if (!IsInUse()) return false;
    LoadPresetIndex();
    std::vector<YXMLItem*> list;
    ListPresets(indexRoot, list, true);
    const int64_t count = int64_t(list.size());
    if (count == 0) return false;
    // Added in 64 bits, so a large delta cannot overflow.
    int64_t at = int64_t(FindPresetIndex(indexRoot, list, currentPreset->presetID)) + delta;
    if (at < 0) {
        // Adding whole rounds makes the remainder wrap backwards: with 5 presets, index 0 and
        // delta -1 give -1, then 499, then 499 % 5 = 4, the last one. A step back of more than 100
        // rounds ends at the first preset.
        at += 100 * count;
        if (at <= 0) at = 0;
    }
    YXMLItem& item = *list[size_t(at % count)];
    // A declined load leaves the current preset as it was.
    if (!LoadPresetItem(item)) return false;
    MakeCurrent(item, list);
    return true;
}

bool YPresetManager::LoadRandomPreset() {
    if (!IsInUse()) return false;
    LoadPresetIndex();
    std::vector<YXMLItem*> list;
    ListPresets(indexRoot, list, true);
    if (list.empty()) return false;
    std::vector<YXMLItem*> noList;
    size_t candidate = 0;
    // Draws again while the current preset comes up, at most ten times, so that a collection with
    // a single preset still ends and loads that one again.
    for (int32_t draw = 0; draw < 10; draw++) {
        const uint32_t number = GlobalRandom.NextRaw();
        candidate = number % list.size();
        if (CompareTextNoCase(GetPresetPath(*list[candidate], list), currentPreset->presetID) != 0) break;
    }
    YXMLItem& item = *list[candidate];
    if (!LoadPresetItem(item)) return false;
    MakeCurrent(item, list);
    // Comes after presetLoaded and, unlike it, after the preset was made current.
    if (randomPresetLoaded) randomPresetLoaded();
    return true;
}

bool YPresetManager::ClipboardCopy(YPresetClipboard& clipboard, bool readable) {
    if (!IsInUse() || !client) return false;
    return GuardBorder("YPresetManager::ClipboardCopy", false, [&] {
        // The root carries the preset type as its name, which ClipboardPaste compares before it
        // accepts the text.
        YXMLItem settings(presetType);
        client->SavePreset(settings, 0, true, YString());
        if (readable) {
            YMemoryStream text;
            YXMLDocument::WriteXMLText(settings, text, false, false);
            clipboard.SetText(YString::FromUtf8(
                std::string_view(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()))));
        } else {
            clipboard.SetText(YXMLDocument::SaveToBase64Text(settings));
        }
        return true;
    });
}

bool YPresetManager::ClipboardPaste(YPresetClipboard& clipboard) {
    if (!IsInUse() || !client) return false;
    return GuardBorder("YPresetManager::ClipboardPaste", false, [&] {
        const YString text = clipboard.GetText();
        // Checked before the conversion and parsing, so oversized text costs neither.
        if (text.IsEmpty() || text.Length() > kMaxPresetBytes) return false;
        std::string bytes = text.ToUtf8();
        YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        YXMLItem settings;
        YXMLDocument::LoadStrict(settings, stream, kPresetLoadLimits);
        // Settings of another kind of editor are not this client's.
        if (CompareTextNoCase(settings.GetName(), presetType) != 0 ||
            settings.GetName().Length() != presetType.Length())
            return false;
        // The tree goes to the client directly, without LoadPresetItem's expansion or preset mark:
        // ClipboardCopy writes full settings that have no place in the index.
        if (!client->LoadPreset(settings)) return false;
        if (presetLoaded) presetLoaded();
        return true;
    });
}
