/*
 * Turns the help markup into HTML by plain text replacement, without parsing it.
 * ConvertMarkupToHTML applies a fixed table of tags one after the other, ignoring case;
 * RemoveInlineIcons deletes icon tags and mends the sentence where an icon stood for its subject.
 * Both are static and touch no state of a run. For the help of a section the page writer converts
 * first and removes the icons afterwards.
 */
#include "gui/manual/YManualGenerator.h"

#include <algorithm>

namespace YManualHTMLDetail {

// Each markup tag and its HTML, replaced in this order.
const char* const kSteps[][2] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<module>", "<span class=\"module\">"},
    {"</module>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

// Judges by ASCII capitals and digits alone; a small letter, an accented letter or a sign counts
// as the middle of a sentence.
bool StartsASentence(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace YManualHTMLDetail

using namespace YManualHTMLDetail;

YString YManualGenerator::ConvertMarkupToHTML(YString text) {
    for (const auto& step : kSteps) {
        const YString pattern = YString::Static(step[0]);
        const YString replacement = YString::Static(step[1]);
        // The patterns include the closing ">", so "<shortcut>" does not match the start of
        // "<shortcutnop>".
        int32_t i = text.FindNoCase(pattern, 0);
        while (i >= 0) {
            text.Replace(i, pattern.Length(), replacement);
            // Goes on behind the inserted HTML, which the same step therefore does not search
            // again.
            i = text.FindNoCase(pattern, i + replacement.Length());
        }
    }
    return text;
}

void YManualGenerator::RemoveInlineIcons(YString& text) {
    const YString tag = YString::Static("<img icon");
    // Each round deletes at least the nine characters of the tag and inserts at most four, so the
    // text shrinks and the search from the start comes to an end.
    for (int32_t b = text.FindNoCase(tag, 0); b >= 0; b = text.FindNoCase(tag, 0)) {
        int32_t e = b;
        while (e < text.Length() && text[e] != u'>') ++e;
        // A tag that is never closed goes with the rest of the text, so
        // that the loop cannot find it again.
        text.Delete(b, std::min(e, text.Length() - 1) - b + 1);
        int32_t next = b;
        while (next < text.Length() && text[next] <= 32) ++next;
        // What follows the icon decides: "<img icon> opens a file" becomes "This opens a file",
        // while "<img icon> Opens a file" just loses the tag. Text that ends after the icon gets
        // the word too.
        if (next >= text.Length() || !StartsASentence(text[next]))
            text.Replace(b, 0, YString::Static("This"));
    }
}
