#pragma once
#include <cstdint>
#include <vector>

#include "core/YHashedString.h"
#include "core/YString.h"
#include "core/YTextSearch.h"

class YXMLItem;

// A parsed search: alternatives, each a list of terms. Matches when some
// alternative has all of its terms in the text; an alternative without
// terms, and a query without alternatives, match everything.
// Threads: any thread; a query is not changed by matching.
class YSearchQuery {
public:
    using Alternative = std::vector<YTextSearch>;
    std::vector<Alternative> alternatives;

    // Replaces the query by the parse of text: '|' separates alternatives and
    // '&' the terms of one (the preset window turns spaces into '&'); an empty
    // part gives no alternative, an empty term matches every text. Terms
    // ignore letter case.
    void Parse(const YString& text);
    void Clear() noexcept { alternatives.clear(); }
    bool Matches(const YString& text) const;
    // The items named itemName anywhere below root whose two attribute texts
    // joined by one space match (an absent attribute gives an empty text).
    int32_t CountMatching(const YXMLItem& root, const YString& itemName, const YHashedString& firstAttribute,
                          const YHashedString& secondAttribute) const;
};
