/*
 * Checks the two text helpers behind the preset search: YSearchQuery, which is parsed once and
 * then matched against texts, and MarkupToPlainText, which rewrites a string in place. Both are
 * driven by tables of input and expected result.
 */
#include <gtest/gtest.h>

#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLSearch.h"
#include "presets/YPresetText.h"

namespace YPresetSearchTestsDetail {

YString SearchText(const char* utf8) {
    return YString::FromUtf8(utf8);
}

} // namespace YPresetSearchTestsDetail

using YPresetSearchTestsDetail::SearchText;

TEST(YPresetSearchTests, QueriesMatchAnyAlternativeWithAllItsTerms) {
    struct Case {
        const char* query;
        const char* text;
        bool match;
    };
    // '|' separates alternatives and '&' the terms that must all occur. Empty parts are dropped,
    // so "warm&" still asks for "warm", and a query with nothing left matches every text. Case and
    // accents are ignored in both directions.
    const Case cases[] = {
        {"bass&pad|lead", "Fat BASS and soft Pad", true},
        {"bass&pad|lead", "bass only", false},
        {"bass&pad|lead", "Lead synth", true},
        {"", "anything", true},
        {"|||", "anything", true},
        {"warm&", "warm tone", true},
        {"warm&", "cold", false},
        {"cafe", "Caf\xc3\xa9 noir", true},
        {"caf\xc3\xa9", "CAFE", true},
        // Letters beyond Latin-1 compare as whole 16-bit units.
        {"\xe4\xb8\xad", "\xe4\xb8\xad", true},
        {"\xe4\xb8\xad", "\xe4\xbc\xad", false}, // the same low byte is no match
        {"longer than the text", "short", false},
    };
    for (const Case& c : cases) {
        YSearchQuery query;
        query.Parse(SearchText(c.query));
        EXPECT_EQ(query.Matches(SearchText(c.text)), c.match) << c.query << " / " << c.text;
    }
    YSearchQuery query;
    query.Parse(SearchText("a||b|"));
    EXPECT_EQ(query.alternatives.size(), 2u);
    // Parsing again replaces the earlier alternatives instead of adding to them.
    query.Parse(YString());
    EXPECT_TRUE(query.alternatives.empty());
}

TEST(YPresetSearchTests, MarkupBecomesPlainText) {
    struct Case {
        const char* markup;
        const char* plain;
    };
    // A '<' without a closing '>' stays as text, while a lone '>' is removed and leaves the two
    // spaces around it.
    for (const Case& c : {Case{"A<br/>B", "A\nB"}, Case{"A<BR>B<br />C", "A\nB\nC"},
                          Case{"<b>bold</b> word", "bold word"}, Case{"salt &amp; pepper", "salt & pepper"},
                          Case{"one > two", "one  two"}, Case{"x&NBSP;y", "x y"}, Case{"a < b", "a < b"}}) {
        YString text = SearchText(c.markup);
        MarkupToPlainText(text);
        EXPECT_EQ(text.ToUtf8(), c.plain) << c.markup;
    }
}
