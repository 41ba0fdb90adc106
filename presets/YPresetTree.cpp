/*
 * Walks, searches and rewrites the preset index tree. Presets are addressed in two ways: a path of
 * names such as "A~B~Lead", or "~N" for a nameless preset, where N is its place in the list from
 * ListPresets. GetPresetPath writes these addresses and FindPresetIndex reads them, so both must
 * be given lists made in the same way from the same tree. CompressPresets packs a full preset into
 * its own item's value, and ExpandPresetItem unpacks it again.
 */
#include "presets/YPresetTree.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "presets/YPresetKeys.h"

bool IsPresetTreeItem(const YXMLItem& item, const char* name) {
    return CompareTextNoCase(item.GetName(), YString::Static(name)) == 0;
}

YString GetPresetTreeName(const YXMLItem& item) {
    const YXMLAttribute* name = item.FindAttribute(YPresetKeys::Name());
    return name ? name->GetValue().GetString() : YString();
}

// The result is the number of presets compressed, plus one if the exchange folder was flattened.
int32_t CompressPresets(YXMLItem& tree) {
    int32_t count = 0;
    // The exchange folder holds presets only: its sub-folders are emptied into it.
    YXMLItem* exchange = nullptr;
    for (YXMLItem* item = tree.GetFirstSubItem(); item && !exchange; item = item->GetNext())
        if (IsPresetTreeItem(*item, "Directory") && GetPresetTreeName(*item) == "ONLINE EXCHANGE")
            exchange = item;
    if (exchange) {
        bool flattened = false;
        // Each pass empties and deletes the first sub-folder left. Folders nested in it move up to
        // the exchange folder and are met by a later pass, so all depths are flattened without
        // recursion.
        for (;;) {
            YXMLItem* folder = nullptr;
            for (YXMLItem* item = exchange->GetFirstSubItem(); item && !folder; item = item->GetNext())
                if (IsPresetTreeItem(*item, "Directory")) folder = item;
            if (!folder) break;
            while (YXMLItem* moved = folder->GetFirstSubItem()) {
                folder->SubItems().Unlink(moved, true);
                exchange->AppendSubItem(moved);
            }
            // The folder is empty by now, so no preset goes with it.
            folder->Delete();
            flattened = true;
        }
        count += flattened ? 1 : 0;
    }

    // An explicit stack replaces recursion, so a deeply nested tree does not use up the call
    // stack.
    std::vector<YXMLItem*> pending{&tree};
    while (!pending.empty()) {
        YXMLItem* parent = pending.back();
        pending.pop_back();
        // Children are pushed in reverse so that the walk keeps document order.
        std::vector<YXMLItem*> folders;
        for (YXMLItem* item = parent->GetFirstSubItem(); item;) {
            // Fetched before the item is handled, because a deleted item can no longer lead to the
            // next one.
            YXMLItem* following = item->GetNext();
            if (!IsPresetTreeItem(*item, "preset")) {
                folders.push_back(item);
                item = following;
                continue;
            }
            // A nameless preset is deleted if it has no attributes and no sub-items; otherwise the
            // run ends here.
            if (!item->FindAttribute(YPresetKeys::Name())) {
                if (item->GetAttributeCount() > 0 || item->GetSubItemCount() > 0) return 0;
                item->Delete();
                item = following;
                continue;
            }
            // Items already compressed are passed over, so a second run does not pack them twice.
            if (!item->FindAttribute(YPresetKeys::Compressed())) {
                // What the compact item must still show is read before Clear() wipes it. The full
                // preset, these attributes included, is saved to the stream first.
                const YString name = item->FindAttribute(YPresetKeys::Name())->GetValue().GetString();
                const YString info = item->GetAttributeText(YPresetKeys::Info(), YString());
                const bool favourite = item->FindAttribute(YPresetKeys::Favourite()) != nullptr;
                const bool exchanged = item->FindAttribute(YPresetKeys::ExchangeIndex()) != nullptr;
                YMemoryStream saved;
                YXMLDocument::Save(*item, saved, false);
                item->Clear();
                // SetText appends to a text variant: each text gets a fresh one.
                YVariant nameValue, infoValue, flag, zero;
                nameValue.SetText(name);
                item->SetAttribute(YPresetKeys::Name(), nameValue);
                if (!info.IsEmpty()) {
                    infoValue.SetText(info);
                    item->SetAttribute(YPresetKeys::Info(), infoValue);
                }
                flag.SetInt8(1);
                item->SetAttribute(YPresetKeys::Compressed(), flag);
                if (favourite) item->SetAttribute(YPresetKeys::Favourite(), flag);
                if (exchanged) {
                    // The visible exchange index becomes 0 whatever it was; the former value stays
                    // inside the packed preset.
                    zero.SetInt(0);
                    item->SetAttribute(YPresetKeys::ExchangeIndex(), zero);
                }
                YXMLBinaryValue::Set(*item, saved.GetData(), saved.GetSize(), true);
                count++;
            }
            item = following;
        }
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) pending.push_back(*folder);
    }
    return count;
}

// An item's own presets come first in document order, then those of its sub-folders, sorted by
// name. A folder holding preset P, folder b with Q and folder A with R gives P, R, Q. Changing
// this order changes what a "~N" address means.
void ListPresets(YXMLItem& item, std::vector<YXMLItem*>& list, bool topLevel) {
    std::vector<YXMLItem*> folders;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (IsPresetTreeItem(*sub, "preset")) {
            list.push_back(sub);
        } else if (IsPresetTreeItem(*sub, "Directory")) {
            if (topLevel) {
                const YString name = GetPresetTreeName(*sub);
                // Only the first folder of each name is the randomizer's material.
                bool skipped = false;
                for (const char* randomizer : {"Randomizer", "Randomizer Multi"}) {
                    if (CompareTextNoCase(name, YString::Static(randomizer)) != 0) continue;
                    skipped = true;
                    // An earlier folder of the same name clears the skip, so a second "Randomizer"
                    // is listed like an ordinary folder.
                    for (YXMLItem* earlier = item.GetFirstSubItem(); earlier != sub;
                         earlier = earlier->GetNext())
                        if (IsPresetTreeItem(*earlier, "Directory") &&
                            CompareTextNoCase(GetPresetTreeName(*earlier), YString::Static(randomizer)) == 0)
                            skipped = false;
                }
                if (skipped) continue;
            }
            folders.push_back(sub);
        }
    }
    // The stable sort keeps folders with equal names in document order, which makes the list
    // repeatable.
    std::stable_sort(folders.begin(), folders.end(), [](const YXMLItem* a, const YXMLItem* b) {
        return CompareTextNoCase(GetPresetTreeName(*a), GetPresetTreeName(*b)) < 0;
    });
    for (YXMLItem* folder : folders) ListPresets(*folder, list, false);
}

// Returns a place in list, or -1. A leading '~' means a number, as in "~3"; any other path is
// followed by name from root.
int32_t FindPresetIndex(YXMLItem& root, const std::vector<YXMLItem*>& list, const YString& path) {
    if (path.IsEmpty()) return -1;
    const int32_t count = int32_t(list.size());
    if (path[0] == u'~') {
        int64_t number = 0;
        int32_t i = 1;
        const bool negative = i < path.Length() && path[i] == u'-';
        if (negative) i++;
        // Stopping once the number reaches 2^40 keeps it far from overflow; such a number is
        // beyond count and ends as -1.
        for (; i < path.Length() && path[i] >= u'0' && path[i] <= u'9' && number < (int64_t(1) << 40); i++)
            number = number * 10 + (path[i] - u'0');
        if (negative) number = -number;
        return number >= 0 && number < count ? int32_t(number) : -1;
    }
    YStringArray parts;
    path.Split(u'~', parts, YString());
    YXMLItem* folder = &root;
    // All parts but the last name folders. The first match at each level is taken, without going
    // back to a later folder of the same name.
    for (int32_t i = 0; i + 1 < parts.Count(); i++) {
        YXMLItem* next = nullptr;
        for (YXMLItem* sub = folder->GetFirstSubItem(); sub && !next; sub = sub->GetNext())
            if (IsPresetTreeItem(*sub, "Directory") &&
                CompareTextNoCase(GetPresetTreeName(*sub), parts[i]) == 0)
                next = sub;
        if (!next) return -1;
        folder = next;
    }
    const YString& last = parts[parts.Count() - 1];
    for (YXMLItem* sub = folder->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!IsPresetTreeItem(*sub, "preset") || !sub->FindAttribute(YPresetKeys::Name())) continue;
        if (CompareTextNoCase(GetPresetTreeName(*sub), last) != 0) continue;
        // A preset can be in the tree but not in list, for instance below a top-level "Randomizer"
        // that ListPresets skipped; that gives -1.
        const auto found = std::find(list.begin(), list.end(), sub);
        return found == list.end() ? -1 : int32_t(found - list.begin());
    }
    return -1;
}

// Named presets get their path of names, which survives a change of order; nameless ones get a
// number that does not. An item missing from list gives "~-1", which FindPresetIndex turns into
// -1.
YString GetPresetPath(YXMLItem& item, const std::vector<YXMLItem*>& list) {
    if (item.FindAttribute(YPresetKeys::Name())) return GetDirectoryPath(item);
    const auto found = std::find(list.begin(), list.end(), &item);
    YString path("~");
    path.Append(YString::FromInteger(found == list.end() ? -1 : int64_t(found - list.begin())));
    return path;
}

YString GetDirectoryPath(const YXMLItem& item) {
    YString path = GetPresetTreeName(item);
    // The loop ends below the root, whose name is left out: preset P in folder B in folder A gives
    // "A~B~P".
    for (const YXMLItem* up = item.GetParent(); up && up->GetParent(); up = up->GetParent()) {
        YString prefix = GetPresetTreeName(*up);
        prefix.Append(u'~');
        prefix.Append(path);
        path = prefix;
    }
    return path;
}

YXMLItem* FindFolder(YXMLItem& root, const YString& folderPath) {
    if (folderPath.IsEmpty()) return &root;
    YStringArray parts;
    folderPath.Split(u'~', parts, YString());
    YXMLItem* folder = &root;
    // A part without a match sets folder to null, which ends the loop and is returned.
    for (int32_t i = 0; i < parts.Count() && folder; i++) {
        YXMLItem* next = nullptr;
        for (YXMLItem* sub = folder->GetFirstSubItem(); sub && !next; sub = sub->GetNext())
            if (IsPresetTreeItem(*sub, "Directory") &&
                CompareTextNoCase(GetPresetTreeName(*sub), parts[i]) == 0)
                next = sub;
        folder = next;
    }
    return folder;
}

// Numbers must run without gaps from 0: with 0, 1 and 3 present, only 0 and 1 are copied.
void CopySharedAttributes(const YXMLItem& source, YXMLItem& target) {
    for (int32_t i = 0; i < 100; i++) {
        YString name("SharedAttribute");
        name.Append(YString::FromInteger(i));
        const YHashedString key = YHashedString::Of(name);
        const YXMLAttribute* found = source.FindAttribute(key);
        // The fallback to the parent is decided per number, so a preset can override number 0 and
        // still take number 1 from its folder.
        if (!found && source.GetParent()) found = source.GetParent()->FindAttribute(key);
        if (!found) return;
        target.SetAttribute(key, found->GetValue());
    }
}

void ExpandPresetItem(const YXMLItem& item, YXMLItem& target) {
    if (!item.FindAttribute(YPresetKeys::Compressed())) {
        target.Assign(item);
        return;
    }
    YMemoryStream inflated;
    if (!item.GetValue().IsEmptyText()) {
        // The limit passed is one byte above the allowed size, so a preset of exactly
        // kMaxPresetBytes passes and a longer one can be told from it.
        const int64_t written = item.GetValue().WriteToStream(inflated, true, true, kMaxPresetBytes + 1);
        if (written > kMaxPresetBytes)
            ThrowYException(YString("The preset is larger than 64 MiB and is not loaded."),
                            YException::kData);
    }
    // Writing left the stream at its end; loading has to start at the beginning.
    inflated.Seek(0, 0);
    // Loading goes into a scratch item, so target keeps its old contents if the loader throws.
    YXMLItem scratch;
    YXMLDocument::LoadStrict(scratch, inflated);
    target.SwapContents(scratch);
}
