/*
 * Checks how a skin element's text attributes turn into a text format, how that format edits the
 * text it shows and how it gets its font. The attribute tests build a parent item with a control
 * below it, since templates and some fallbacks are looked up in the parent. The font tests
 * initialize the font library before they prepare a font, and one of them replaces the system font
 * list for its duration.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/skin/YSkinTextFormat.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "testing/YTemporaryFolder.h"

namespace {

// Starts from a new format on each call, so no switch carries over from one expectation to the
// next.
std::string Formatted(const char* text, bool units, bool decimals, bool spaces = false, bool upper = false) {
    YSkinTextFormat format;
    format.removeUnits = units;
    format.removeDecimals = decimals;
    format.spaceIsNewLine = spaces;
    format.upperCase = upper;
    return format.FormatText(YString::FromUtf8(text)).ToUtf8();
}

} // namespace

TEST(YSkinTextFormatTests, AnElementWithoutTextAttributesHasTheDefaults) {
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("control"));
    YSkinTextFormat format;
    format.ReadSkin(element);
    EXPECT_EQ(format.fontName.ToUtf8(), "Roboto");
    EXPECT_EQ(format.fontHeight, 20.0);
    EXPECT_EQ(format.color, 0xFF000000u);
    EXPECT_EQ(format.layout, 9);
    EXPECT_EQ(format.disabledAlpha, 30);
    EXPECT_EQ(format.textShift, (YSkinPair{0, 0}));
}

TEST(YSkinTextFormatTests, ATemplateGivesWhatTheElementLeavesOpen) {
    YXMLItem parent;
    YSkinTest::SetText(parent, "disabledalpha", "100");
    YXMLItem& font = parent.AddSubItem(YString("FontTitle"));
    YSkinTest::SetText(font, "fontheight", "28");
    YSkinTest::SetText(font, "color", "FF0000");
    YXMLItem& element = parent.AddSubItem(YString("control"));
    YSkinTest::SetText(element, "color", "00FF00");
    YSkinTest::SetText(element, "disabledalpha", "200");
    YSkinTextFormat format;
    format.ReadSkin(element);
    EXPECT_EQ(format.fontHeight, 20.0);
    EXPECT_EQ(format.disabledAlpha, 200);

    // The value "title" finds the parent's item "FontTitle": the lookup adds the prefix and
    // ignores case. The height 28 comes from there, while the element's own colour wins over the
    // template's red.
    YSkinTest::SetText(element, "fonttemplate", "title");
    format.ReadSkin(element);
    EXPECT_EQ(format.fontHeight, 28.0);
    EXPECT_EQ(format.color, 0xFF00FF00u);
    // The template has no "disabledalpha": the parent's, not the element's.
    EXPECT_EQ(format.disabledAlpha, 100);

    // An unknown template brings the height back to 20: nothing of the previous read's 28 stays in
    // the reused format.
    YSkinTest::SetText(element, "fonttemplate", "missing");
    format.ReadSkin(element);
    EXPECT_EQ(format.fontHeight, 20.0);
}

TEST(YSkinTextFormatTests, ColoursPairsAndLayoutKeywords) {
    // Six digits are RRGGBB and come out opaque. Eight are RRGGBBAA, with the alpha moved to the
    // top byte: "ff000080" gives 0x80FF0000. A leading # is not accepted and yields opaque black.
    EXPECT_EQ(ParseSkinColor(YString("FF0000")), 0xFFFF0000u);
    EXPECT_EQ(ParseSkinColor(YString("ff000080")), 0x80FF0000u);
    EXPECT_EQ(ParseSkinColor(YString("FFFFFF80")), 0x80FFFFFFu);
    EXPECT_EQ(ParseSkinColor(YString("#FF0000")), 0xFF000000u);
    // Comma and semicolon both separate, and a missing second number is 0. A first number that
    // can't be read, even for a leading space, makes the whole pair zero, so the 5 of "x,5" is
    // lost. Characters after the second number are ignored.
    const struct {
        const char* text;
        YSkinPair pair;
    } pairs[] = {{"3", {3, 0}},   {"3;4", {3, 4}}, {"12,34", {12, 34}},
                 {"x,5", {0, 0}}, {" 12", {0, 0}}, {"-7,2x", {-7, 2}}};
    for (const auto& c : pairs) EXPECT_EQ(ParseSkinPair(YString::FromUtf8(c.text)), c.pair) << c.text;

    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("control"));
    YSkinTextFormat format;
    for (const auto& [keyword, layout] : {std::pair{"right", 10}, {"LEFT", 8}, {"middle", 9}, {"", 9}}) {
        YSkinTest::SetText(element, "fontlayout", keyword);
        format.ReadSkin(element);
        EXPECT_EQ(format.layout, layout) << keyword;
    }
    // The fallback stands in only for an absent attribute; one that is present but unreadable
    // gives 0,0 instead.
    EXPECT_EQ(ReadPairAttribute(element, "corner", {5, 6}), (YSkinPair{5, 6}));
    YSkinTest::SetText(element, "corner", "x");
    EXPECT_EQ(ReadPairAttribute(element, "corner", {5, 6}), (YSkinPair{0, 0}));
    YFormatter message(YString("size {0}"));
    EXPECT_EQ(AddPointArgument(message, {64, 128}).GetResult().ToUtf8(), "size 64,128");
}

TEST(YSkinTextFormatTests, DisplayTextEdits) {
    // Decimals are cut, not rounded, so "-0.5dB" loses its unit-less ".5" and keeps the sign:
    // "-0dB" would still hold the unit, but here the result is "-0".
    EXPECT_EQ(Formatted("12.50 dB", false, true), "12 dB");
    EXPECT_EQ(Formatted("12.50 dB", true, false), "12.50");
    EXPECT_EQ(Formatted("12.50 dB", true, true), "12");
    EXPECT_EQ(Formatted("-0.5dB", false, true), "-0");
    EXPECT_EQ(Formatted("Gain In", false, false, true), "Gain\nIn");
    EXPECT_EQ(Formatted("Gain^In", false, false), "Gain\nIn");
    EXPECT_EQ(Formatted("Gain # In", false, false), "Gain In");
    // Only the ASCII letters are raised; the two UTF-8 bytes of the accented letter pass through
    // unchanged.
    EXPECT_EQ(Formatted("gain \xC3\xA9", false, false, false, true), "GAIN \xC3\xA9");
}

TEST(YSkinTextFormatTests, AMissingFaceFallsBackAndTheFontReloadsOnlyOnAScaleChange) {
    YFont::InitializeLibrary();
    YSkinTextFormat format;
    format.fontName = YString("No Such Face Anywhere");
    // Never throws out of a paint: the pack's face or the first system font.
    format.PrepareFont(1.0, 1.0);
    ASSERT_TRUE(format.font.HasFace());
    EXPECT_EQ(format.font.height, 20.0);
    format.PrepareFont(1.25, 1.25);
    EXPECT_EQ(format.font.height, 25.0);
    const YFontFace* face = format.font.GetFace();
    format.letterSpacing = 2;
    // The scale is unchanged, so the face pointer must be the same, yet the new letter spacing is
    // still applied: 2 x 1.25 x 64 = 160.
    format.PrepareFont(1.25, 1.25);
    EXPECT_EQ(format.font.GetFace(), face);
    EXPECT_EQ(format.font.letterSpacing, 160);
}

// On a system whose only font is DejaVu Sans, neither the named face nor the
// pack's is there: the first system font still gives the text a face.
TEST(YSkinTextFormatTests, WithoutThePacksFaceTheFirstSystemFontIsTaken) {
    YFont::InitializeLibrary();
    YTemporaryFolder fonts;
    std::ifstream source("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // A failed assertion leaves the test here, before the system font list is touched.
    ASSERT_TRUE(source.good());
    fonts.WriteFile("DejaVuSans.ttf", std::string(std::istreambuf_iterator<char>(source), {}));
    // Emptied first, so that the scan of the temporary folder leaves its single copied font as the
    // whole list.
    YFont::ClearSystemFonts();
    YFont::ScanFontFolders({{fonts.Text()}}, YString::FromUtf8(fonts.Path() + "/fonts.cache"));
    YSkinTextFormat format;
    EXPECT_NO_THROW(format.PrepareFont(1.0, 1.0));
    EXPECT_TRUE(format.font.HasFace());
    // The list outlives this test, but the folder its entries point to does not.
    YFont::ClearSystemFonts();
}
