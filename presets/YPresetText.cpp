/*
 * Turns label markup into plain text in place. Line breaks are replaced first, since the loop that
 * deletes tags would otherwise swallow them.
 */
#include "presets/YPresetText.h"

#include "io/xml/XMLEntityTable.h"

namespace YPresetTextDetail {

// Replaces every occurrence of tag ('A' to 'Z' without case) by replacement,
// searching on after each inserted text.
void ReplaceNoCase(YString& text, const char* tag, const YString& replacement) {
    const YString needle = YString::ConstructAnsi(tag);
    for (int32_t at = text.FindNoCase(needle, 0); at >= 0;
         at = text.FindNoCase(needle, at + replacement.Length()))
        text.Replace(at, needle.Length(), replacement);
}

} // namespace YPresetTextDetail

void MarkupToPlainText(YString& text) {
    using YPresetTextDetail::ReplaceNoCase;
    const YString lineBreak("\n");
    for (const char* tag : {"<br />", "<br/>", "<br>"}) ReplaceNoCase(text, tag, lineBreak);
    for (int32_t at = 0;;) {
        int32_t open = -1;
        for (int32_t i = at; i < text.Length() && open < 0; i++)
            if (text[i] == u'<') open = i;
        if (open < 0) break;
        int32_t close = -1;
        for (int32_t i = open + 1; i < text.Length() && close < 0; i++)
            if (text[i] == u'>') close = i;
        // A '<' without a '>' after it ends the loop and stays in the text.
        if (close < 0) break;
        text.Delete(open, close - open + 1);
        at = open;
    }
    // Runs backwards so that a deletion does not shift characters still to be checked.
    for (int32_t i = text.Length() - 1; i >= 0; i--)
        if (text[i] == u'>') text.Delete(i, 1);
    // Decoding comes after the tag removal, so "&lt;b&gt;" ends as the visible text "<b>".
    text = XMLEntityTable::Decode(text);
    ReplaceNoCase(text, "&nbsp;", YString(" "));
}
