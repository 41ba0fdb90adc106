/*
 * Mixes random parts of a source tree into a target, pairing subitems by name. The source is used
 * up on the way: a paired subitem is deleted from it, so repeated names pair one to one and the
 * later loop sees just the unpaired ones. Value and attributes are drawn separately.
 */
#include "io/xml/YXMLRandomMerge.h"

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"

namespace YXMLRandomMergeDetail {

bool RandomBit16() noexcept {
    return GlobalRandom.NextBit() != 0;
}

} // namespace YXMLRandomMergeDetail

void RandomMerge(YXMLItem& target, YXMLItem& source, bool recursive) {
    using YXMLRandomMergeDetail::RandomBit16;
    if (&source == &target) return;
    if (XMLItemsRelated(target, source)) {
        // The source lies inside the target or holds it: merge from a
        // detached copy so that neither walk runs over the other's changes.
        YXMLItem copy;
        // The copy is a root of its own, so the nested call passes the check above, and the
        // pairing empties the copy instead of source.
        copy.Assign(source);
        RandomMerge(target, copy, recursive);
        return;
    }
    if (RandomBit16()) target.Value().Assign(source.GetValue());

    YXMLItem* sub = target.GetFirstSubItem();
    while (sub) {
        YXMLItem* match = source.FindSubItem(sub->GetName());
        if (!match) {
            sub = sub->GetNext();
            continue;
        }
        // Of eight equal draws, 0 keeps sub and 1 replaces it; 2 to 7 merge deeper if recursive,
        // except that 2 drops or adds an item when the next one has the same name.
        const uint32_t choice = GlobalRandom.NextRaw() & 7;
        if (choice == 1) {
            sub->Assign(*match);
        } else if (choice == 2 && sub->GetNext() &&
                   XMLNamesEqual(sub->GetNext()->GetName(), sub->GetName())) {
            if (RandomBit16()) {
                // Read before Unlink deletes sub.
                YXMLItem* following = sub->GetNext();
                target.SubItems().Unlink(sub, false);
                source.SubItems().Unlink(match, false);
                sub = following;
                continue;
            }
            // Appended last, so this loop still reaches it.
            target.AddSubItem(match->GetName()).Assign(*match);
        } else if (choice >= 2 && recursive) {
            RandomMerge(*sub, *match, true);
        }
        source.SubItems().Unlink(match, false);
        sub = sub->GetNext();
    }

    for (const YXMLItem* rest = source.GetFirstSubItem(); rest; rest = rest->GetNext()) {
        if (!RandomBit16()) continue;
        // Gets no subitems.
        YXMLItem& added = target.AddSubItem(rest->GetName());
        added.Value().Assign(rest->GetValue());
        added.CopyAttributesFrom(*rest);
    }

    for (const YXMLAttribute* node = source.GetAttributes().GetFirst(); node; node = node->next) {
        const uint32_t draw = GlobalRandom.NextRaw();
        if (draw % 3 == 0) target.SetAttribute(node->GetName(), node->GetValue());
    }
}
