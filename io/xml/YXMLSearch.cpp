/*
 * Turns a search text into alternatives of terms and tests texts against them. Parse splits at '|'
 * before '&', so "a&b|c" becomes {a, b} and {c}. Matches accepts the first alternative whose terms
 * are all found, and CountMatching applies it to the items of a tree, using whatever the last
 * Parse left behind.
 */
#include "io/xml/YXMLSearch.h"

#include "core/YArray.h"
#include "io/xml/YXMLItem.h"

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

int32_t YSearchQuery::CountMatching(const YXMLItem& root, const YString& itemName,
                                    const YHashedString& firstAttribute,
                                    const YHashedString& secondAttribute) const {
    // Every item below root is visited once, in document order, without recursion.
    int32_t found = 0;
    const YXMLItem* item = root.GetFirstSubItem();
    while (item) {
        if (XMLNamesEqual(item->GetName(), itemName)) {
            YString text = item->GetAttributeText(firstAttribute, YString());
            // The space keeps a term from matching across the seam: "ab" and "cd" become "ab cd",
            // which does not hold "bc".
            text.Append(u' ');
            text.Append(item->GetAttributeText(secondAttribute, YString()));
            if (Matches(text)) found++;
        }
        if (item->GetFirstSubItem()) {
            item = item->GetFirstSubItem();
            continue;
        }
        while (item != &root && !item->GetNext()) item = item->GetParent();
        // The climb stops at root itself, so root's own siblings are not visited and the walk ends
        // there.
        item = item == &root ? nullptr : item->GetNext();
    }
    return found;
}
