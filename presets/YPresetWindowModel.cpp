/*
 * Holds what the preset window shows, a folder tree with counts and a list of rows, and carries
 * the window's edits back into the index. Refresh rebuilds both from the index according to
 * currentFolder, searchText and the display flags. A row keeps no pointer to its item but a folder
 * path, a position and a name, from which Resolve finds the item again. Edits run inside
 * ChangeIndex callbacks, whose result says whether the index was changed, and end with Refresh
 * because the stored positions may have shifted.
 */
#include "presets/YPresetWindowModel.h"
#include "core/YRandom.h"

#include <algorithm>
#include <unordered_map>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLSearch.h"
#include "parameters/YStore.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetKeys.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetNames.h"

namespace YPresetWindowModelDetail {

// A missing attribute and an empty one both give an empty text; code that must tell them apart
// uses FindAttribute.
YString Text(const YXMLItem& item, const YHashedString& key) {
    const YXMLAttribute* attribute = item.FindAttribute(key);
    return attribute ? attribute->GetValue().GetString() : YString();
}

bool IsRandomizer(const YString& name) {
    return CompareTextNoCase(name, YString("Randomizer")) == 0 ||
           CompareTextNoCase(name, YString("Randomizer Multi")) == 0;
}

// The presets below folder at any depth, and those whose name and
// information (joined by a blank) the query accepts.
void CountPresets(const YXMLItem& folder, const YSearchQuery* query, int32_t& total, int32_t& matching) {
    total = matching = 0;
    YXMLTreeIterator walk;
    // The iterator wants a non-const item; the walk itself only reads.
    walk.Start(const_cast<YXMLItem&>(folder));
    while (walk.Next()) {
        const YXMLItem& item = *walk.Current();
        if (!YPresetManager::IsTreeItem(item, "preset")) continue;
        total++;
        if (!query) continue;
        YString text = Text(item, YPresetKeys::Name());
        text.Append(u' ');
        text.Append(Text(item, YPresetKeys::Info()));
        if (query->Matches(text)) matching++;
    }
    if (!query) matching = total;
}

// node.path must be set before the call, since the paths of the children are built on it; the
// root's is empty. The counts cover the whole subtree, not just the folder's own presets.
void BuildNode(YPresetFolderNode& node, const YXMLItem& folder, const YSearchQuery* query) {
    CountPresets(folder, query, node.total, node.matching);
    for (const YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!YPresetManager::IsTreeItem(*sub, "Directory")) continue;
        const YString name = Text(*sub, YPresetKeys::Name());
        if (IsRandomizer(name)) {
            // The tree never shows them, and the root's counts leave them out.
            if (!folder.GetParent()) {
                // CountPresets has already included these presets in the node's totals, so they
                // are taken off again: 50 presets with 12 of them in "Randomizer" show as 38.
                int32_t total = 0, matching = 0;
                CountPresets(*sub, query, total, matching);
                node.total -= total;
                node.matching -= matching;
            }
            continue;
        }
        YPresetFolderNode child;
        child.name = name;
        child.path = node.path;
        // No separator is put in front of a top-level name, so the paths read "A" and "A~B", the
        // form FindFolder expects.
        if (!child.path.IsEmpty()) child.path.Append(u'~');
        child.path.Append(name);
        BuildNode(child, *sub, query);
        node.children.push_back(std::move(child));
    }
    // Sorts the display nodes only; the folders in the index keep their stored order.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const YPresetFolderNode& a, const YPresetFolderNode& b) {
                         return CompareTextNoCase(a.name, b.name) < 0;
                     });
}

// The attribute kept as a boolean true.
void SetTrue(YXMLItem& item, const YHashedString& key) {
    YVariant value;
    value.SetInt8(1);
    item.SetAttribute(key, value);
}

// A fresh variant is needed for each text, because SetText appends to a variant that already holds
// one.
void SetText(YXMLItem& item, const YHashedString& key, const YString& text) {
    YVariant value;
    value.SetText(text);
    item.SetAttribute(key, value);
}

} // namespace YPresetWindowModelDetail

// Gives "Bass (12)", or "Bass (3 of 12)" during a search.
YString YPresetFolderNode::GetLabel(bool searching) const {
    YString label = name.IsEmpty() && path.IsEmpty() ? YString("Root") : name;
    label.Append(YString(" ("));
    if (searching) {
        label.Append(YString::FromInteger(matching));
        label.Append(YString(" of "));
    }
    label.Append(YString::FromInteger(total));
    label.Append(u')');
    return label;
}

// Makes a single step; the caller repeats it until the name is free. "Lead" becomes "Lead A", then
// "Lead B", and "Lead Z" becomes "Lead Z A".
YString YPresetWindowModel::NextUniqueName(const YString& name) {
    if (name.IsEmpty()) return YString("X");
    const char16_t last = name[name.Length() - 1];
    YString next = name;
    if (last >= u'A' && last <= u'Y') {
        next.Delete(next.Length() - 1, 1);
        next.Append(char16_t(last + 1));
    } else {
        next.Append(YString(" A"));
    }
    return next;
}

// from and to count all sub-items, folders included. to is the index the item has afterwards:
// moving 0 to 2 in A, B, C, D gives B, C, A, D. A negative to means the front, one past the end
// means the end, and an invalid from leaves the order alone.
void YPresetWindowModel::MoveSubItem(YXMLItem& item, int32_t from, int32_t to) {
    const int32_t count = item.GetSubItemCount();
    if (from == to || count < 2 || from < 0 || from >= count) return;
    std::vector<YXMLItem*> order;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) order.push_back(sub);
    YXMLItem* moved = order[size_t(from)];
    order.erase(order.begin() + from);
    const size_t at = to <= 0 ? 0 : std::min(size_t(to), order.size());
    order.insert(order.begin() + std::ptrdiff_t(at), moved);
    // The same pointers are appended again below, so this relies on Clear(true) detaching the
    // items without releasing them.
    item.SubItems().Clear(true);
    for (YXMLItem* sub : order) item.AppendSubItem(sub);
}

// ---------------------------------------------------------------------------
// Tree and list

void YPresetWindowModel::Refresh() {
    using namespace YPresetWindowModelDetail;
    // Cleared before the check, so a collection that is not in use leaves an empty window instead
    // of old rows.
    rows.clear();
    root = YPresetFolderNode{};
    if (!collection.IsInUse()) return;
    // A failed write of the made-unique names must not empty the window:
    // the rows keep the names in memory and the next change writes again.
    try {
        RefreshFromIndex();
    } catch (const YException&) {
        saveFailed = true;
        return;
    }
    saveFailed = false;
}

void YPresetWindowModel::RefreshFromIndex() {
    using namespace YPresetWindowModelDetail;
    // Goes through ChangeIndex although it mainly reads, because FillRows may store names it has
    // made unique.
    collection.ChangeIndex([&](YXMLItem& index) {
        rows.clear();
        YXMLItem* folder = YPresetManager::FindFolder(index, currentFolder);
        if (!folder) {
            // The selected folder may have been renamed or removed meanwhile; the view then falls
            // back to the root.
            currentFolder = YString();
            folder = &index;
        }
        YString search = searchText;
        search.ReplaceChar(u' ', u'&');
        YSearchQuery query;
        query.Parse(search);
        // Null stands for "no search" in BuildNode and FillRows. Otherwise it points to the local
        // query, so neither may keep it.
        const YSearchQuery* active = searchText.IsEmpty() ? nullptr : &query;
        root = YPresetFolderNode{};
        BuildNode(root, index, active);
        // A search covers the sub-folders from any folder, while autoOpen does so only below the
        // root.
        const bool deep = (autoOpen && !currentFolder.IsEmpty()) || !searchText.IsEmpty();
        // With no name changed the callback returns false, so a plain refresh does not report a
        // changed index.
        return FillRows(*folder, deep, active) > 0;
    });
}

// Fills rows from folder and returns how many presets it renamed. The order of the steps matters:
// positions are counted before filtering, names are settled before the row is built, and sorting
// comes last.
int32_t YPresetWindowModel::FillRows(YXMLItem& folder, bool deep, const YSearchQuery* query) {
    using namespace YPresetWindowModelDetail;
    std::vector<YXMLItem*> items;
    if (deep) {
        YXMLTreeIterator walk;
        walk.Start(folder);
        while (walk.Next())
            if (YPresetManager::IsTreeItem(*walk.Current(), "preset")) items.push_back(walk.Current());
    } else {
        for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext())
            if (YPresetManager::IsTreeItem(*sub, "preset")) items.push_back(sub);
    }
    // Positions among each folder's presets, counted in document order.
    std::unordered_map<const YXMLItem*, int32_t> positions;
    std::vector<YString> taken;
    int32_t changes = 0;
    YPresetClient* client = collection.GetClient();
    for (YXMLItem* item : items) {
        // Counted before any filter can skip the item, because Resolve counts the unfiltered
        // folder. The third preset of a folder has position 2 even when it is the only favourite
        // shown. The map keeps one counter per folder for listings that span several.
        const int32_t position = positions[item->GetParent()]++;
        if (showFavourite && !item->FindAttribute(YPresetKeys::Favourite())) continue;
        YString name = Text(*item, YPresetKeys::Name());
        if (namedPresets) {
            if (query) {
                YString text = name;
                text.Append(u' ');
                text.Append(Text(*item, YPresetKeys::Info()));
                if (!query->Matches(text)) continue;
            } else if (!autoOpen) {
                // Names are made unique only without a search and without autoOpen, when items
                // holds the presets of a single folder. Equal names in different folders are
                // therefore left alone.
                auto isTaken = [&](const YString& candidate) {
                    for (const YString& other : taken)
                        if (CompareTextNoCase(other, candidate) == 0) return true;
                    return false;
                };
                bool changed = false;
                // With "Lead" three times in a folder, the second becomes "Lead A" and the third
                // steps over that to "Lead B". After 100 steps the last candidate is used as it
                // is.
                for (int32_t step = 0; step < 100 && isTaken(name); step++) {
                    name = NextUniqueName(name);
                    changed = true;
                }
                if (changed) {
                    // The item must get the new name as well, since Resolve compares the row's
                    // name with the stored one.
                    SetText(*item, YPresetKeys::Name(), name);
                    changes++;
                }
                taken.push_back(name);
            }
        }
        YPresetRow row;
        row.name = name;
        row.position = position;
        row.folderPath = item->GetParent() && item->GetParent()->GetParent()
                             ? YPresetManager::GetDirectoryPath(*item->GetParent())
                             : YString();
        row.favourite = item->FindAttribute(YPresetKeys::Favourite()) != nullptr;
        bool listed;
        if (!client) {
            row.label = name;
            // Without a client a nameless preset has nothing to show and gets no row.
            listed = item->FindAttribute(YPresetKeys::Name()) != nullptr;
        } else if (client->NeedsFullPresetForName() && item->FindAttribute(YPresetKeys::Compressed())) {
            // Expanded into a temporary item, so the index keeps the compact form. This costs an
            // inflate per row and is done only for clients that ask for it.
            YXMLItem full;
            YPresetManager::ExpandPresetItem(*item, full);
            listed = client->GetPresetName(full, row.label);
            row.hasSwatch = client->GetPresetSwatch(full, row.swatch);
        } else {
            listed = client->GetPresetName(*item, row.label);
            row.hasSwatch = client->GetPresetSwatch(*item, row.swatch);
        }
        // The client can keep a preset out of the list by returning false; its position stays
        // counted.
        if (listed) rows.push_back(std::move(row));
    }
    // Sorts by the label shown, which the client may build differently from the name. Each row
    // carries its position with it, so Resolve still works.
    if (sort)
        std::stable_sort(rows.begin(), rows.end(), [](const YPresetRow& a, const YPresetRow& b) {
            return CompareTextNoCase(a.label, b.label) < 0;
        });
    return changes;
}

// Throws for a row outside the list, such as -1 for no selection. The reference points into rows
// and dies with the next Refresh, which is why the editing methods copy the row.
const YPresetRow& YPresetWindowModel::RowAt(int32_t row) const {
    if (row < 0 || row >= int32_t(rows.size())) ThrowYException(YString("No preset is selected."));
    return rows[size_t(row)];
}

// Finds the item by its position among the folder's presets and accepts it only if the name still
// matches. The position alone could hit a different preset after another instance changed the
// index, and the name alone could be ambiguous.
YXMLItem& YPresetWindowModel::Resolve(YXMLItem& index, const YPresetRow& row) const {
    using namespace YPresetWindowModelDetail;
    YXMLItem* folder = YPresetManager::FindFolder(index, row.folderPath);
    int32_t at = 0;
    for (YXMLItem* sub = folder ? folder->GetFirstSubItem() : nullptr; sub; sub = sub->GetNext()) {
        if (!YPresetManager::IsTreeItem(*sub, "preset")) continue;
        if (at++ != row.position) continue;
        if (Text(*sub, YPresetKeys::Name()) == row.name) return *sub;
        // With another name at this position the search ends; a preset that has moved is not
        // looked for elsewhere.
        break;
    }
    ThrowYException(
        YString("The preset has been changed by another instance; the list has been read again."));
}

YXMLItem& YPresetWindowModel::CurrentFolderItem(YXMLItem& index) const {
    YXMLItem* folder = YPresetManager::FindFolder(index, currentFolder);
    if (!folder) ThrowYException(YString("The folder has been changed by another instance."));
    return *folder;
}

void YPresetWindowModel::SetCurrentPreset(YXMLItem& item) {
    std::vector<YXMLItem*> list;
    // Listed anew because a nameless preset is identified by its place in the list, which edits
    // can shift. The item must already be part of the index tree.
    YPresetManager::ListPresets(collection.GetIndexRoot(), list, true);
    YCurrentPreset& current = collection.GetCurrentPreset();
    current.presetID = YPresetManager::GetPresetPath(item, list);
    current.name = YPresetWindowModelDetail::Text(item, YPresetKeys::Name());
}

// ---------------------------------------------------------------------------
// Folder operations

void YPresetWindowModel::AddFolder(const YString& name) {
    // Checked first: a '~' in the name would split the path that is built from it below.
    CheckIndexName(name);
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& folder = CurrentFolderItem(index).AddSubItem(YString("Directory"));
        YPresetWindowModelDetail::SetText(folder, YPresetKeys::Name(), name);
        return true;
    });
    // The selection moves into the new folder only after ChangeIndex has returned, so an exception
    // leaves it where it was.
    if (!currentFolder.IsEmpty()) currentFolder.Append(u'~');
    currentFolder.Append(name);
    Refresh();
}

void YPresetWindowModel::RenameFolder(const YString& name) {
    CheckIndexName(name);
    if (currentFolder.IsEmpty()) ThrowYException(YString("The root folder cannot be renamed."));
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& folder = CurrentFolderItem(index);
        YPresetWindowModelDetail::SetText(folder, YPresetKeys::Name(), name);
        // The old path ends in the old name. Without the new one, Refresh would not find the
        // folder and would fall back to the root.
        currentFolder = YPresetManager::GetDirectoryPath(folder);
        return true;
    });
    Refresh();
}

void YPresetWindowModel::DeleteFolder() {
    if (currentFolder.IsEmpty()) ThrowYException(YString("The root folder cannot be deleted."));
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& folder = CurrentFolderItem(index);
        YXMLItem* parent = folder.GetParent();
        // Must be worked out before Delete(), while the folder still knows its parent. Deleting
        // "A~B" selects "A", and deleting "A" selects the root.
        currentFolder = parent && parent->GetParent() ? YPresetManager::GetDirectoryPath(*parent) : YString();
        folder.Delete();
        return true;
    });
    Refresh();
}

void YPresetWindowModel::MovePresetToFolder(int32_t row, const YString& folderPath) {
    const YPresetRow selected = RowAt(row);
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& item = Resolve(index, selected);
        // Preset and target are both looked up before anything is unlinked, so a missing folder
        // throws while the tree is still intact.
        YXMLItem* target = YPresetManager::FindFolder(index, folderPath);
        if (!target) ThrowYException(YString("The folder has been changed by another instance."));
        item.GetParent()->SubItems().Unlink(&item, true);
        target->AppendSubItem(&item);
        return true;
    });
    Refresh();
}

// ---------------------------------------------------------------------------
// Preset operations

bool YPresetWindowModel::LoadRow(int32_t row) {
    const YPresetRow selected = RowAt(row);
    // The index is loaded before the row is resolved, so the row is checked against the index as
    // it is now.
    collection.LoadPresetIndex();
    YXMLItem& item = Resolve(collection.GetIndexRoot(), selected);
    if (!collection.LoadPresetItem(item)) return false;
    // Reached only after a successful load, so a refused preset does not become the current one.
    SetCurrentPreset(item);
    return true;
}

int32_t YPresetWindowModel::LoadRandomRow() {
    // An empty list has nothing to draw from; -1 also reports a load that was refused.
    if (rows.empty()) return -1;
    const int32_t row = int32_t(GlobalRandom.NextBelow(uint32_t(rows.size())));
    return LoadRow(row) ? row : -1;
}

int32_t YPresetWindowModel::LoadRelativeRow(int32_t selected, int32_t delta) {
    const int32_t count = int32_t(rows.size());
    if (count == 0) return -1;
    // Only the sign of delta counts, and the list wraps at both ends: with 5 rows, forward from 4
    // gives 0 and back from 0 gives 4. Forward from -1, no selection, gives 0.
    int32_t row = delta < 0 ? (selected + count - 1) % count : (selected + 1) % count;
    if (row < 0) row = 0;
    return LoadRow(row) ? row : -1;
}

// Returns false without a client, or when the client's SavePreset declines. The new item belongs
// to this method until it has been appended to a folder; from then on the tree owns it.
bool YPresetWindowModel::AddPreset(const YString& defaultName) {
    YPresetClient* client = collection.GetClient();
    if (!collection.IsInUse() || !client) return false;
    YXMLItem* item = AllocateXMLItem();
    item->SetName(YString("preset"));
    // The flag is set for the client's SavePreset only and is cleared before the item joins the
    // index.
    item->SetFlags(uint8_t(item->GetFlags() | kStoreRootPreset));
    bool appended = false;
    try {
        if (!client->SavePreset(*item, int32_t(rows.size()), false, defaultName)) {
            ReleaseXMLItem(item);
            return false;
        }
        // The client may have set the name itself, so it has to pass the same check as a typed
        // one. A preset without a name is allowed.
        if (item->FindAttribute(YPresetKeys::Name()))
            CheckIndexName(YPresetWindowModelDetail::Text(*item, YPresetKeys::Name()));
        item->SetFlags(uint8_t(item->GetFlags() & ~kStoreRootPreset));
        collection.ChangeIndex([&](YXMLItem& index) {
            CurrentFolderItem(index).AppendSubItem(item);
            appended = true;
            return true;
        });
    } catch (...) {
        // Released only while the tree does not own it. After the append a release would leave the
        // tree with a dangling pointer, for example when ChangeIndex throws after the callback has
        // run.
        if (!appended) ReleaseXMLItem(item);
        throw;
    }
    SetCurrentPreset(*item);
    Refresh();
    return true;
}

void YPresetWindowModel::RenamePreset(int32_t row, const YString& name, const YString& info) {
    CheckIndexName(name);
    const YPresetRow selected = RowAt(row);
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& item = Resolve(index, selected);
        YPresetWindowModelDetail::SetText(item, YPresetKeys::Name(), name);
        // An empty info keeps the stored text; EditPresetInfo can clear it.
        if (!info.IsEmpty()) YPresetWindowModelDetail::SetText(item, YPresetKeys::Info(), info);
        return true;
    });
    Refresh();
}

bool YPresetWindowModel::ReplacePreset(int32_t row) {
    using namespace YPresetWindowModelDetail;
    YPresetClient* client = collection.GetClient();
    if (!client) return false;
    const YPresetRow selected = RowAt(row);
    YXMLItem fresh(YString("preset"));
    fresh.SetFlags(uint8_t(fresh.GetFlags() | kStoreRootPreset));
    // The client saves into a separate item first, so a refusal leaves the stored preset as it
    // was.
    if (!client->SavePreset(fresh, int32_t(rows.size()), true, YString())) return false;
    fresh.SetFlags(uint8_t(fresh.GetFlags() & ~kStoreRootPreset));
    YXMLItem* replaced = nullptr;
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& item = Resolve(index, selected);
        // The swap below would lose what the user gave the old preset, so name, information and
        // the favourite mark are carried over first.
        if (namedPresets) {
            SetText(fresh, YPresetKeys::Name(), Text(item, YPresetKeys::Name()));
            SetText(fresh, YPresetKeys::Info(), Text(item, YPresetKeys::Info()));
        }
        if (item.FindAttribute(YPresetKeys::Favourite())) SetTrue(fresh, YPresetKeys::Favourite());
        // Swapping contents keeps the item itself in place, so the preset holds its position in
        // the folder and the pointer kept for SetCurrentPreset stays usable.
        item.SwapContents(fresh);
        item.SetName(YString("preset"));
        replaced = &item;
        return true;
    });
    if (replaced) SetCurrentPreset(*replaced);
    Refresh();
    return true;
}

void YPresetWindowModel::DeletePreset(int32_t row) {
    const YPresetRow selected = RowAt(row);
    collection.ChangeIndex([&](YXMLItem& index) {
        Resolve(index, selected).Delete();
        return true;
    });
    // The presets after the deleted one have moved up by one, so the positions in the old rows no
    // longer fit.
    Refresh();
}

void YPresetWindowModel::SubmitPreset(int32_t row) {
    if (row < 0 || row >= int32_t(rows.size())) return;
    Resolve(collection.GetIndexRoot(), rows[size_t(row)]);
    DownloadPresets();
}

void YPresetWindowModel::DownloadPresets() {
    currentFolder = YString();
    Refresh();
}

void YPresetWindowModel::ToggleFavourite(int32_t row) {
    const YPresetRow selected = RowAt(row);
    collection.ChangeIndex([&](YXMLItem& index) {
        YXMLItem& item = Resolve(index, selected);
        // The presence of the attribute is the mark and its value is not looked at, so switching
        // it off means removing it, not storing 0.
        if (item.FindAttribute(YPresetKeys::Favourite()))
            item.RemoveAttribute(YPresetKeys::Favourite());
        else
            YPresetWindowModelDetail::SetTrue(item, YPresetKeys::Favourite());
        return true;
    });
    Refresh();
}

void YPresetWindowModel::EditPresetInfo(int32_t row, const YString& info) {
    const YPresetRow selected = RowAt(row);
    collection.ChangeIndex([&](YXMLItem& index) {
        // Unlike in RenamePreset, an empty info is stored and so clears the old text.
        YPresetWindowModelDetail::SetText(Resolve(index, selected), YPresetKeys::Info(), info);
        return true;
    });
    Refresh();
}

bool YPresetWindowModel::CanReorder() const noexcept {
    // List rows match stored order only in the plain listing of one folder.
    return !sort && !showFavourite && searchText.IsEmpty() && !(autoOpen && !currentFolder.IsEmpty());
}

void YPresetWindowModel::MovePresetInList(int32_t from, int32_t to) {
    if (from == to || !CanReorder()) return;
    const YPresetRow moved = RowAt(from);
    const YPresetRow target = RowAt(to);
    collection.ChangeIndex([&](YXMLItem& index) {
        // The rows' own items, wherever sub-folders stand between them.
        YXMLItem& item = Resolve(index, moved);
        YXMLItem& other = Resolve(index, target);
        YXMLItem& folder = *item.GetParent();
        // Rows of different folders cannot be reordered against each other; false reports an
        // unchanged index.
        if (other.GetParent() != &folder) return false;
        // Row positions count presets only, but MoveSubItem counts all sub-items. With preset P, a
        // folder and preset Q stored in that order, Q is row 1 but sub-item 2.
        int32_t at = 0, itemAt = -1, otherAt = -1;
        for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext(), at++) {
            if (sub == &item) itemAt = at;
            if (sub == &other) otherAt = at;
        }
        // The moved preset takes the index the target had, so it lands behind the target when
        // moved down and in front of it when moved up.
        MoveSubItem(folder, itemAt, otherAt);
        return true;
    });
    Refresh();
}
