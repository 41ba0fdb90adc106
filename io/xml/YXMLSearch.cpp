#include "core/YRandom.h"
#include "core/YTextCompare.h"
#include "io/xml/YXMLItem.h"

namespace YXMLSearchDetail {

bool RandomBit16() noexcept {
    return GlobalRandom.NextBit() != 0;
}

bool SameName(const YString& first, const YString& second) noexcept {
    return first.Length() == second.Length() && CompareTextNoCase(first, second) == 0;
}

bool IsAncestorOrSelf(const YXMLItem* ancestor, const YXMLItem* item) noexcept {
    for (; item; item = item->GetParent())
        if (item == ancestor) return true;
    return false;
}

} // namespace YXMLSearchDetail

void YSearchQuery::Parse(const YString& text) {
    Clear();
    if (text.IsEmpty()) return;
    YStringArray parts;
    text.Split(u'|', parts, YString());
    for (int32_t i = 0; i < parts.Count(); i++) {
        if (parts[i].IsEmpty()) continue;
        YStringArray terms;
        parts[i].Split(u'&', terms, YString());
        Alternative alternative;
        for (int32_t t = 0; t < terms.Count(); t++) alternative.emplace_back(terms[t], false);
        alternatives.push_back(std::move(alternative));
    }
}

bool YSearchQuery::Matches(const YString& text) const {
    if (alternatives.empty()) return true;
    for (const Alternative& alternative : alternatives) {
        bool all = true;
        for (const YTextSearch& term : alternative) {
            if (term.Find(text, 0) < 0) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

int32_t YXMLItem::CountMatching(const YString& itemName, const YHashedString& firstAttribute,
                                const YHashedString& secondAttribute, const YSearchQuery& query) const {
    // Every item below this one is visited once, in document order, without recursion.
    int32_t found = 0;
    const YXMLItem* item = subItems.first;
    while (item) {
        if (YXMLSearchDetail::SameName(item->GetName(), itemName)) {
            YString text = item->GetAttributeText(firstAttribute, YString());
            text.Append(u' ');
            text.Append(item->GetAttributeText(secondAttribute, YString()));
            if (query.Matches(text)) found++;
        }
        if (item->subItems.first) {
            item = item->subItems.first;
            continue;
        }
        while (item != this && !item->next) item = item->parent;
        item = item == this ? nullptr : item->next;
    }
    return found;
}

void YXMLItem::RandomMerge(YXMLItem& source, bool recursive) {
    if (&source == this) return;
    if (YXMLSearchDetail::IsAncestorOrSelf(this, &source) ||
        YXMLSearchDetail::IsAncestorOrSelf(&source, this)) {
        // The source lies inside the target or holds it: merge from a
        // detached copy so that neither walk runs over the other's changes.
        YXMLItem copy;
        copy.Assign(source);
        RandomMerge(copy, recursive);
        return;
    }
    if (YXMLSearchDetail::RandomBit16()) value.Assign(source.value);

    YXMLItem* target = subItems.first;
    while (target) {
        YXMLItem* match = source.FindSubItem(target->GetName());
        if (!match) {
            target = target->next;
            continue;
        }
        const uint32_t choice = GlobalRandom.NextRaw() & 7;
        if (choice == 1) {
            target->Assign(*match);
        } else if (choice == 2 && target->next &&
                   YXMLSearchDetail::SameName(target->next->GetName(), target->GetName())) {
            if (YXMLSearchDetail::RandomBit16()) {
                YXMLItem* following = target->next;
                subItems.Unlink(target, false);
                source.subItems.Unlink(match, false);
                target = following;
                continue;
            }
            AddSubItem(match->GetName()).Assign(*match);
        } else if (choice >= 2 && recursive) {
            target->RandomMerge(*match, true);
        }
        source.subItems.Unlink(match, false);
        target = target->next;
    }

    for (const YXMLItem* rest = source.subItems.first; rest; rest = rest->next) {
        if (!YXMLSearchDetail::RandomBit16()) continue;
        YXMLItem& added = AddSubItem(rest->GetName());
        added.value.Assign(rest->value);
        added.CopyAttributesFrom(*rest);
    }

    for (const YXMLAttribute* node = source.attributes.GetFirst(); node; node = node->next) {
        const uint32_t draw = GlobalRandom.NextRaw();
        if (draw % 3 == 0) SetAttribute(node->GetName(), node->GetValue());
    }
}
