/*
 * Checks three static helpers of the manual generator by comparing strings, without native windows
 * or an X server: markup turned into HTML, inline icons taken out of a sentence, and paths built
 * from control ids. The first two walk tables of input and expected output and print the input of
 * a row that fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/YControl.h"
#include "gui/manual/YManualGenerator.h"

namespace YManualHTMLTestsDetail {

YString HTMLText(const std::string& text) {
    return YString::FromUtf8(text);
}

} // namespace YManualHTMLTestsDetail

using namespace YManualHTMLTestsDetail;

TEST(YManualHTMLTests, MarkupTagsBecomeSpansAndHeadings) {
    struct Case {
        const char* markup;
        const char* html;
    };
    // Tag names match in any case. Higher numbers give larger headings: l1 and header1 become h3,
    // while l2, l3 and header2 become h2. An opening p turns into a line break and its closing tag
    // vanishes; b, center, li and img pass through unchanged, and the other tags become spans
    // whose class is the tag's name.
    for (const Case& c : {
             Case{"", ""},
             Case{"no tags at all", "no tags at all"},
             Case{"<NAME>Gain</Name> sets", "<span class=\"name\">Gain</span> sets"},
             Case{"<l3>Big</l3><l1>Small</l1>", "<h2>Big</h2><h3>Small</h3>"},
             Case{"a<p>word</p>next", "a<br />wordnext"},
             Case{"<b>bold</b><center>c</center><li>x</li><img src=a/>",
                  "<b>bold</b><center>c</center><li>x</li><img src=a/>"},
             Case{"<cred><value>1 dB</value></cred>",
                  "<span class=\"cred\"><span class=\"value\">1 dB</span></span>"},
             Case{"<shortcutnop>Alt</shortcutnop><shortcut>F1</shortcut>",
                  "<span class=\"shortcutnop\">Alt</span><span class=\"shortcut\">F1</span>"},
             Case{"<header1>A</header1><header2>B</header2><l2>C</l2>", "<h3>A</h3><h2>B</h2><h2>C</h2>"},
             Case{"<module>M</module><example>e</example><symbol>s</symbol><range>r</range>"
                  "<reference>f</reference><control>c</control><cgreen>g</cgreen><cblue>u</cblue>",
                  "<span class=\"module\">M</span><span class=\"example\">e</span><span "
                  "class=\"symbol\">s</span>"
                  "<span class=\"range\">r</span><span class=\"reference\">f</span><span "
                  "class=\"control\">c</span>"
                  "<span class=\"cgreen\">g</span><span class=\"cblue\">u</span>"},
         })
        EXPECT_EQ(YManualGenerator::ConvertMarkupToHTML(HTMLText(c.markup)).ToUtf8(), c.html) << c.markup;
}

TEST(YManualHTMLTests, InlineIconsGoAndTheSentenceIsRepaired) {
    struct Case {
        const char* text;
        const char* result;
    };
    // What follows the icon decides. Before a capital or a digit, spaces skipped, the tag just
    // goes; before a small letter, a comma or the end of the text, "This" takes its place. Only
    // ASCII capitals count, so the accented one still gets "This".
    for (const Case& c : {
             Case{"<img icon=presets /> button opens", "This button opens"},
             Case{"<IMG ICON=a/> Presets button", " Presets button"},
             Case{"<img icon=a/> 3 ways", " 3 ways"},
             Case{"at the end <img icon=a/>", "at the end This"},
             Case{"<img icon=a/>, then <img icon=b/> Two", "This, then  Two"},
             Case{"<img icon=a/> \xc3\x89lan", "This \xc3\x89lan"},
             Case{"<img src=x/> stays", "<img src=x/> stays"},
             // Never closed: the tag goes with the rest of the text, once.
             Case{"Opens <img icon=presets and more", "Opens This"},
         }) {
        YString text = HTMLText(c.text);
        // Changes the string in place, hence the copy made for each row.
        YManualGenerator::RemoveInlineIcons(text);
        EXPECT_EQ(text.ToUtf8(), c.result) << c.text;
    }
}

TEST(YManualHTMLTests, ControlPathsJoinTheIdsFromTheRoot) {
    YControl root(nullptr, YString::Static("editor"));
    auto* panel = new YControl(&root, YString::Static("main"));
    auto* unnamed = new YControl(panel, YString());
    auto* knob = new YControl(unnamed, YString::Static("knob"));
    // The number limits the characters taken from each id: 3 turns editor, main and knob into edi,
    // mai and kno, while 56 leaves them whole. The unnamed control adds neither text nor a second
    // underscore.
    EXPECT_EQ(YManualGenerator::GetControlPath(*knob, 3).ToUtf8(), "edi_mai_kno");
    EXPECT_EQ(YManualGenerator::GetControlPath(*knob, 56).ToUtf8(), "editor_main_knob");
    // A path that ends at an unnamed control gets no trailing underscore.
    EXPECT_EQ(YManualGenerator::GetControlPath(*unnamed, 56).ToUtf8(), "editor_main");
}
