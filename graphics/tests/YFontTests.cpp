/*
 * Checks font loading, the font scan and its cache file, text measuring, line layout and drawing
 * through masks. The FontTest fixture sets up FreeType around each test, and Load opens a font
 * file from the DejaVu folder. Placements runs a layout to its end and returns the glyph boxes.
 * Expected positions are computed from measured character widths and line heights, so the tests do
 * not fix a particular pixel size. Tests of the scan copy fonts into a temporary folder and
 * compare what comes from the files with what comes from the cache.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

namespace YFontTestsDetail {

// The font file the tests and the golden images are made with (Debian's
// fonts-dejavu-core).
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Initialises FreeType for one test and empties the font lists after it.
class FontTest : public testing::Test {
protected:
    FontTest() {
        YFont::InitializeLibrary();
        // The list of system fonts is shared by the process, so a test must not start with entries
        // of an earlier one.
        YFont::ClearSystemFonts();
    }
    // The fixture is destroyed after the test body has ended, so fonts that are local to a test
    // are gone before the library shuts down.
    ~FontTest() override { YFont::ShutdownLibrary(); }

    static void Load(YFont& font, const std::string& file, double height, bool bold = false,
                     bool italic = false) {
        // The stream ends with this function while the font is used afterwards, so loading must
        // keep whatever later glyphs need.
        YFileStream stream(YString::FromUtf8(kDejaVu + file), YFileStream::kRead);
        font.LoadFromStream(stream, bold, italic, height, 0);
    }
};

// Collects boxes until the layout reports the end. Characters that are not placed, such as the
// blank at a line break, are missing from the result, so its indices are not those of the text.
std::vector<YGlyphPlacement> Placements(YFont& font, const char* text, YRect r, uint8_t flags) {
    YPlainTextSource source(YString::Static(text), &font);
    YTextLayout layout(r, &source, flags);
    std::vector<YGlyphPlacement> out;
    for (YGlyphPlacement p; layout.NextGlyph(p);) out.push_back(p);
    return out;
}

} // namespace YFontTestsDetail

using namespace YFontTestsDetail;

TEST_F(FontTest, DebianStyleNamesCountAsRegularAndItalic) {
    struct Case {
        const char* file;
        const char* face;
        bool italic, bold;
    };
    // Oblique has to count as italic and must not become part of the face name, whereas ExtraLight
    // does stay in the name and sets no style.
    for (const Case& c : {Case{"DejaVuSans.ttf", "DejaVu Sans", false, false},
                          Case{"DejaVuSans-Oblique.ttf", "DejaVu Sans", true, false},
                          Case{"DejaVuSans-Bold.ttf", "DejaVu Sans", false, true},
                          Case{"DejaVuSans-ExtraLight.ttf", "DejaVu Sans ExtraLight", false, false}}) {
        YFont font;
        Load(font, c.file, 12);
        EXPECT_EQ(font.GetFace()->face, c.face) << c.file;
        EXPECT_EQ(font.GetFace()->italic, c.italic) << c.file;
        EXPECT_EQ(font.GetFace()->bold, c.bold) << c.file;
    }
}

TEST_F(FontTest, DamagedFontBytesAreRefused) {
    YFont font;
    YMemoryStream junk;
    const std::string bytes(256, 'x');
    junk.Write(bytes.data(), int64_t(bytes.size()));
    // Writing leaves the position at the end, so without the seek the loader would find no bytes.
    junk.Seek(0, 0);
    ExpectThrows([&] { font.LoadFromStream(junk, false, false, 12, 0); },
                 "Invalid file contents. Unknown font file format.", 256);
    // The font holds a face object after the failure, but that object has no loaded font. Code
    // that uses a font has to tell these two levels apart.
    EXPECT_TRUE(font.HasFace());
    EXPECT_FALSE(font.GetFace()->HasFace());
}

TEST_F(FontTest, WidthsAreWholePixelAdvancesWithSpacingAndUpperCase) {
    YFont font;
    Load(font, "DejaVuSans.ttf", 14);
    const int32_t ab = font.GetTextWidth(YString::Static("ab"));
    font.upperCase = true;
    EXPECT_EQ(font.GetTextWidth(YString::Static("ab")), font.GetTextWidth(YString::Static("AB")));
    // Confirms that capitals differ in width; otherwise the comparison above would prove nothing.
    EXPECT_NE(font.GetTextWidth(YString::Static("ab")), ab);
    font.upperCase = false;
    const YGlyph* x = font.GetGlyph(u'x');
    font.letterSpacing = 32;
    // Advances count 64 units to the pixel. The spacing of 32, half a pixel, is added before the
    // cut to whole pixels: an advance of 544 (8.5 pixels) would give 576 / 64 = 9. The cut is made
    // per glyph, not on the sum.
    EXPECT_EQ(font.GetTextWidth(YString::Static("xx")), 2 * ((x->advanceX + 32) / 64));
    // The spacing must be reset, or it would enter the widths measured below.
    font.letterSpacing = 0;

    // "one two three" with room for its first ten characters breaks after the second blank.
    const YString text = YString::Static("one two three");
    const int32_t ten = font.GetTextWidth(text.Mid(0, 10)), seven = font.GetTextWidth(text.Mid(0, 7));
    int32_t width = 0;
    // Ten characters reach "one two th", so the break falls after the second blank, at 8. The
    // width is that of seven characters, because the blank at the end takes part in the length but
    // not in the width.
    EXPECT_EQ(font.GetFittingLengthAtWord(text, ten, &width), 8);
    EXPECT_EQ(width, seven);
    EXPECT_EQ(font.GetFittingLength(text, ten, &width), 10);
    EXPECT_EQ(width, ten);
    // The plain fit stops before the line feed and returns 2. The word fit counts it and returns
    // 3, so the following line starts behind it.
    EXPECT_EQ(font.GetFittingLength(YString::Static("ab\ncd"), 1000, &width), 2);
    EXPECT_EQ(font.GetFittingLengthAtWord(YString::Static("ab\ncd"), 1000, &width), 3);
}

TEST_F(FontTest, GlyphsAreCachedByTableAndMap) {
    YFont font;
    Load(font, "DejaVuSans.ttf", 20);
    // 255 and 256 lie on either side of the change from the table to the map. Asking again must
    // return the same object, so pointers already handed out stay valid when another glyph is
    // added.
    YGlyph* y255 = font.GetGlyph(char16_t(255));
    YGlyph* y256 = font.GetGlyph(char16_t(256));
    EXPECT_EQ(font.GetGlyph(char16_t(255)), y255);
    EXPECT_EQ(font.GetGlyph(char16_t(256)), y256);
    ASSERT_TRUE(y256->mask);
    EXPECT_GT(y256->glyphIndex, 0u);
    // A glyph's mask holds coverage in its rows: the letter l is a solid bar.
    const YGlyph* l = font.GetGlyph(u'l');
    ASSERT_TRUE(l->mask);
    int32_t solid = 0;
    // Adds 1 for a row whose middle pixel is nearly solid. One weaker row is allowed, since the
    // end of the bar may fall between two pixels.
    for (int32_t y = 0; y < l->mask->GetHeight(); ++y) solid += l->mask->At(l->mask->GetWidth() / 2, y) > 200;
    EXPECT_GE(solid, l->mask->GetHeight() - 1);
    // The character 0xE000 is in the private use area and yields a glyph without a mask, so
    // callers must test the mask before they read it.
    EXPECT_FALSE(font.GetGlyph(char16_t(0xE000))->mask);
}

TEST_F(FontTest, PixelSizesAndStyleSynthesis) {
    YFont font;
    // A negative height is used to ask for a size in pixels.
    Load(font, "DejaVuSans.ttf", -16);
    EXPECT_GT(font.GetFace()->GetLineHeight(), 0);
    YFont synthetic;
    // The file holds the regular style, so bold and italic have to be made from it. The face must
    // then report both, and the bold strokes must widen the text.
    Load(synthetic, "DejaVuSans.ttf", 14, true, true);
    EXPECT_TRUE(synthetic.GetFace()->bold);
    EXPECT_TRUE(synthetic.GetFace()->italic);
    YFont plain;
    Load(plain, "DejaVuSans.ttf", 14);
    EXPECT_GT(synthetic.GetTextWidth(YString::Static("mmmm")), plain.GetTextWidth(YString::Static("mmmm")));
}

TEST_F(FontTest, ScanKeepsACacheAndFindsFamiliesByStyle) {
    YTemporaryFolder folder;
    folder.MakeFolder("fonts/sub");
    for (const char* file : {"DejaVuSans-Oblique.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"})
        std::filesystem::copy_file(kDejaVu + file, folder.PathOf(std::string("fonts/sub/") + file));
    // The extension differs from the other fonts and the style is bold alone, which the searches
    // below rely on.
    std::filesystem::copy_file(kDejaVu + "DejaVuSansMono-Bold.ttf", folder.PathOf("fonts/MonoBold.otf"));
    // A file that cannot be read as a font must be passed over without ending the scan.
    folder.WriteFile("fonts/broken.ttf", "junk");
    const YString cache = folder.TextOf("SystemFonts11all.cache");
    // The first set names a folder that was not created, so its lack of fonts must not stop the
    // second set from being used.
    const std::vector<std::vector<YString>> sets{{folder.TextOf("empty")}, {folder.TextOf("fonts")}};

    YFont::ScanFontFolders(sets, cache);
    // The list is held by reference, so it follows the live list and is used here before that list
    // is cleared.
    const auto& list = YFont::GetSystemFonts();
    ASSERT_EQ(list.size(), 4u);
    // The files were copied in another order. The entries come sorted by face name, with regular
    // first, then bold, then italic.
    EXPECT_EQ(list[0]->face, "DejaVu Sans");
    EXPECT_FALSE(list[0]->bold || list[0]->italic);
    EXPECT_TRUE(list[1]->bold);
    EXPECT_TRUE(list[2]->italic);
    EXPECT_EQ(list[3]->face, "DejaVu Sans Mono");
    ASSERT_TRUE(std::filesystem::exists(folder.PathOf("SystemFonts11all.cache")));

    YFontFileInfo found;
    // The search ignores the case of the name.
    YFont::FindFontFile(YString::Static("dejavu sans"), true, false, false, found);
    EXPECT_EQ(found.path.ToUtf8(), folder.PathOf("fonts/sub/DejaVuSans-Bold.ttf"));
    // The last flag accepts a face in another style. Mono exists in bold alone, so asking for
    // regular returns the bold file with the flag and throws without it. A name that is missing
    // altogether throws either way, with a different message.
    YFont::FindFontFile(YString::Static("DejaVu Sans Mono"), false, false, true, found);
    EXPECT_TRUE(found.bold);
    ExpectThrows(
        [&] { YFont::FindFontFile(YString::Static("DejaVu Sans Mono"), false, false, false, found); },
        "Font DejaVu Sans Mono was not found in the system with correct styles.", 0);
    ExpectThrows([&] { YFont::FindFontFile(YString::Static("Roboto"), false, false, true, found); },
                 "Font Roboto was not found in the system.", 0);

    // Shared faces by face name, style and size.
    YFont a, b, c, d;
    a.SetDescription({YString::Static("DejaVu Sans"), true, false, true, 12, 0});
    b.SetDescription({YString::Static("DEJAVU SANS"), true, false, true, 12.00001, 0});
    c.SetDescription({YString::Static("DejaVu Sans"), true, false, true, 12.5, 0});
    d.SetDescription({YString::Static("DejaVu Sans"), true, true, true, 12, 0});
    // The name in other letters and a size that differs by 0.00001 still lead to the same face
    // object, while 12.5 needs its own. Sizes therefore have to be compared with a tolerance.
    EXPECT_EQ(a.GetFace(), b.GetFace());
    EXPECT_NE(a.GetFace(), c.GetFace());
    EXPECT_TRUE(d.GetFace()->italic && d.GetFace()->bold);
    a.Clear();
    b.Clear();
    c.Clear();
    d.Clear();

    // A deleted file drops its entry without rewriting the cache; a new file is opened and cached.
    const auto written = std::filesystem::last_write_time(folder.PathOf("SystemFonts11all.cache"));
    std::filesystem::remove(folder.PathOf("fonts/sub/DejaVuSans-Oblique.ttf"));
    // Emptying the list makes the next scan depend on the cache and the files.
    YFont::ClearSystemFonts();
    YFont::ScanFontFolders(sets, cache);
    EXPECT_EQ(YFont::GetSystemFonts().size(), 3u);
    // An unchanged file time shows that dropping an entry did not write the cache again.
    EXPECT_EQ(std::filesystem::last_write_time(folder.PathOf("SystemFonts11all.cache")), written);
    std::filesystem::copy_file(kDejaVu + "DejaVuSerif.ttf", folder.PathOf("fonts/Serif.ttf"));
    YFont::ClearSystemFonts();
    YFont::ScanFontFolders(sets, cache);
    // Four again, but with the serif font in place of the deleted oblique one.
    EXPECT_EQ(YFont::GetSystemFonts().size(), 4u);
    YFont::ClearSystemFonts();
    // The cache alone now names all four; a damaged cache is rebuilt.
    folder.WriteFile("SystemFonts11all.cache", "damaged");
    YFont::ScanFontFolders(sets, cache);
    // The list was emptied and the cache is unreadable, so these four entries can come from
    // nowhere but the font files.
    EXPECT_EQ(YFont::GetSystemFonts().size(), 4u);
}

TEST_F(FontTest, ASecondScanFromTheWrittenCacheFindsEachFamily) {
    YTemporaryFolder folder;
    folder.MakeFolder("fonts");
    struct Case {
        const char* file;
        const char* family;
        bool bold, italic;
    };
    const Case cases[] = {{"DejaVuSans.ttf", "DejaVu Sans", false, false},
                          {"DejaVuSans-Bold.ttf", "DejaVu Sans", true, false},
                          {"DejaVuSansMono.ttf", "DejaVu Sans Mono", false, false},
                          {"DejaVuSerif.ttf", "DejaVu Serif", false, false}};
    for (const Case& c : cases)
        std::filesystem::copy_file(kDejaVu + c.file, folder.PathOf(std::string("fonts/") + c.file));
    const YString cache = folder.TextOf("SystemFonts11all.cache");
    const std::vector<std::vector<YString>> sets{{folder.TextOf("fonts")}};
    // The first scan opens the files and writes the cache; the second, as
    // in a host's next start, reads every entry from the cache.
    for (int scan = 0; scan < 2; ++scan) {
        // Without this the second round could pass on entries left in memory by the first and
        // would say nothing about the cache.
        YFont::ClearSystemFonts();
        YFont::ScanFontFolders(sets, cache);
        ASSERT_EQ(YFont::GetSystemFonts().size(), 4u) << scan;
        for (const Case& c : cases) {
            YFontFileInfo found;
            YFont::FindFontFile(YString::Static(c.family), c.bold, c.italic, false, found);
            EXPECT_EQ(found.path.ToUtf8(), folder.PathOf(std::string("fonts/") + c.file)) << scan;
            // Comparing the face as well as the path catches a cache whose fields were joined or
            // swapped when written or read.
            EXPECT_EQ(found.face, c.family) << scan;
        }
    }
    // A cache written with the path run into the face is scanned again.
    YXMLItem damaged(YString::Static("YSystemFontCacheAll"));
    for (const auto& entry : YFont::GetSystemFonts()) {
        // Works on a copy, so the live entry keeps its proper face.
        YFontFileInfo run = *entry;
        run.face = run.path;
        run.face.Append(entry->face);
        run.Write(damaged.AddSubItem(YString::Static("Font")));
    }
    // Overwrites the good cache. The result is still well-formed XML, so the damage can be noticed
    // by checking the content of the entries and not by parsing alone.
    YXMLDocument::SaveToFile(damaged, cache, false);
    YFont::ClearSystemFonts();
    YFont::ScanFontFolders(sets, cache);
    YFontFileInfo found;
    // The search by the proper name succeeds only if the faces were read from the font files
    // again.
    YFont::FindFontFile(YString::Static("DejaVu Sans Mono"), false, false, false, found);
    EXPECT_EQ(found.path.ToUtf8(), folder.PathOf("fonts/DejaVuSansMono.ttf"));
}

TEST_F(FontTest, LayoutWrapsAtBlanksAndPlacesLinesWhole) {
    YFont font;
    Load(font, "DejaVuSansMono.ttf", 12);
    // In a monospaced font one measured width serves for all the letters and blanks used below.
    const int32_t cell = font.GetTextWidth(YString::Static("a"));
    const int32_t lineHeight = font.GetFace()->GetLineHeight();
    // Two words fit: "aaa bbb" then "ccc".
    const auto wrapped = Placements(font, "aaa bbb ccc", YRect{0, 0, 8 * cell - 1, 999}, 0);
    // The text has 11 characters. The blank between the first two words is placed, the one at the
    // break is not, so 10 glyphs remain and index 7 is the first c.
    ASSERT_EQ(wrapped.size(), 10u);
    EXPECT_EQ(wrapped[6].box.y1, 0);
    EXPECT_EQ(wrapped[7].box.y1, lineHeight);
    EXPECT_EQ(wrapped[7].box.x1, 0);
    // A word wider than the box is split; a box narrower than one character places nothing.
    const auto split = Placements(font, "abcdef", YRect{0, 0, 4 * cell - 1, 999}, 0);
    // Four letters fit, so index 4, the e, opens the second line.
    ASSERT_EQ(split.size(), 6u);
    EXPECT_EQ(split[4].box.y1, lineHeight);
    // With both ends included, x2 = cell - 2 makes the box one pixel narrower than a character.
    // The layout must end here instead of trying forever.
    EXPECT_TRUE(Placements(font, "abc", YRect{0, 0, cell - 2, 999}, 0).empty());
    // Single line: up to the line feed only.
    EXPECT_EQ(Placements(font, "ab\ncd", YRect{0, 0, 999, 999}, 0x10).size(), 2u);
    // A line starting inside the rectangle is placed whole; the next is not.
    EXPECT_EQ(Placements(font, "aaa bbb ccc", YRect{0, 0, 8 * cell - 1, lineHeight - 1}, 0).size(), 7u);
    // One row more and the second line starts on the last row of the box, which is enough for it
    // to be placed whole.
    EXPECT_EQ(Placements(font, "aaa bbb ccc", YRect{0, 0, 8 * cell - 1, lineHeight}, 0).size(), 10u);
    // Centring both ways counts a trailing blank but does not place it.
    const auto centred = Placements(font, "ab ", YRect{0, 0, 99, 99}, 0x19);
    ASSERT_EQ(centred.size(), 2u);
    // The box is 100 wide and the line counts three cells, the blank included. With a cell of 7
    // that is (100 - 21 + 1) >> 1 = 40, so an odd remainder is rounded up; the vertical position
    // below is rounded down.
    EXPECT_EQ(centred[0].box.x1, (100 - 3 * cell + 1) >> 1);
    EXPECT_EQ(centred[0].box.y1, (100 - lineHeight) / 2);
    // A block higher than the box starts at its top when centred.
    EXPECT_EQ(Placements(font, "a\nb\nc", YRect{0, 0, 99, 5}, 0x08)[0].box.y1, 0);
}

TEST_F(FontTest, JustifiedLinesSpreadButTheLastStaysLeft) {
    YFont font;
    Load(font, "DejaVuSansMono.ttf", 12);
    const int32_t cell = font.GetTextWidth(YString::Static("a"));
    // The box is 9 cells and 5 pixels wide. It holds the 8 cells of "aa bb cc" with room to
    // spread, but not a further word.
    const YRect r{10, 0, 10 + 9 * cell + 4, 999};
    const auto placements = Placements(font, "aa bb cc dd ee ff g", r, 0x03);
    // Lines: "aa bb cc" (spread), "dd ee ff" (spread), "g".
    ASSERT_EQ(placements.size(), 17u);
    EXPECT_EQ(placements[0].box.x1, 10);
    // Set without spreading, the eighth glyph would end at 10 + 8 * cell - 1; a larger x2 shows
    // that the spare width was shared out.
    EXPECT_GT(placements[7].box.x2, 10 + 8 * cell - 1);
    // The last line keeps its natural width, so its letter takes exactly one cell at the left
    // edge.
    EXPECT_EQ(placements[16].box.x1, 10);
    EXPECT_EQ(placements[16].box.x2, 10 + cell - 1);
}

TEST_F(FontTest, MasksAddWithSaturation) {
    YAlphaMask target, glyph;
    target.Create(2, 1);
    target.Fill(100);
    glyph.Create(1, 1);
    glyph.Fill(200);
    target.AddMask(YRect{0, 0, 0, 0}, glyph, YPoint{}, 255);
    target.AddMask(YRect{1, 0, 1, 0}, glyph, YPoint{}, 127);
    // 100 + 200 is held at 255 instead of wrapping to 44. At strength 127 the glyph counts about
    // half, 100, so the other pixel becomes 100 + 100 = 200.
    EXPECT_EQ(target.At(0, 0), 255);
    EXPECT_EQ(target.At(1, 0), 200);
    // Cut to the clip rectangle and the source.
    target.Fill(0);
    // Cutting the target at 0 has to move the source position by the same 5, which brings source
    // (0, 0) to target (0, 0). The source is one pixel large, so the neighbour stays 0.
    target.AddMask(YRect{-5, -5, 50, 50}, glyph, YPoint{-5, -5}, 255);
    EXPECT_EQ(target.At(0, 0), 200);
    EXPECT_EQ(target.At(1, 0), 0);
}

TEST_F(FontTest, VerticalCaptionsTurnTheText) {
    YFont font;
    Load(font, "DejaVuSans.ttf", 12);
    int32_t w = 0, h = 0;
    font.MeasureText(YString::Static("Gain"), w, h);
    YAlphaMask up, down;
    font.RenderToAlphaMask(YString::Static("Gain"), up, true);
    font.RenderToAlphaMask(YString::Static("Gain"), down, false);
    // Turned by a quarter, the height of the text becomes the width of the mask.
    ASSERT_EQ(up.GetWidth(), h);
    ASSERT_EQ(up.GetHeight(), w);
    // The two directions are half a turn apart, so a pixel in one mask equals the pixel mirrored
    // in both axes in the other.
    for (int32_t y = 0; y < w; ++y)
        for (int32_t x = 0; x < h; ++x) ASSERT_EQ(up.At(x, y), down.At(h - 1 - x, w - 1 - y));
}

TEST_F(FontTest, TextHelperAddsTheOffsetAndAContrastShadow) {
    struct Recorder : YDrawerToYBitmap {
        using YDrawer::AlignedTextOut;
        // Records the overload that does the drawing. The line above keeps the helper overload
        // visible, which would otherwise be hidden by this one; the helper is what the test calls.
        void AlignedTextOut(YFont*, YRect r, const YString&, uint8_t, const uint32_t& colour,
                            YMixingMode) override {
            calls.push_back({r, colour});
        }
        std::vector<std::pair<YRect, uint32_t>> calls;
    } drawer;
    drawer.offset = YPoint{5, 7};
    drawer.textShadowStrength = 255;
    YFont small, large;
    Load(small, "DejaVuSans.ttf", -8);
    Load(large, "DejaVuSans.ttf", -12);
    // The two sizes are picked to lie on either side of a line height of 11, from which on the
    // shadow is drawn. The assertions guard this choice against a different font file.
    ASSERT_LT(small.GetFace()->GetLineHeight(), 11);
    ASSERT_GE(large.GetFace()->GetLineHeight(), 11);
    YRect r{0, 0, 99, 19};
    drawer.AlignedTextOut(small, r, YString::Static("x"), 0, 0xFF102030u, YMixingMode::AlphaBlend);
    // The offset is added to the caller's own rectangle, so calling twice with the same variable
    // moves it twice.
    EXPECT_EQ(r, (YRect{5, 7, 104, 26}));
    ASSERT_EQ(drawer.calls.size(), 1u);
    drawer.calls.clear();
    YRect second{0, 0, 9, 9};
    drawer.AlignedTextOut(large, second, YString::Static("x"), 0, 0xFF102030u, YMixingMode::AlphaBlend);
    ASSERT_EQ(drawer.calls.size(), 2u);
    // The shadow comes first so that the text covers it, one pixel further right and down: 0 + 5 +
    // 1 = 6 and 0 + 7 + 1 = 8.
    EXPECT_EQ(drawer.calls[0].first, (YRect{6, 8, 15, 17}));
    // The shadow colour is the complement of the text colour: 255 - 0x10 = 0xEF, 255 - 0x20 = 0xDF
    // and 255 - 0x30 = 0xCF, with the shadow strength of 255 as alpha.
    EXPECT_EQ(drawer.calls[0].second, 0xFFEFDFCFu);
    EXPECT_EQ(drawer.calls[1].second, 0xFF102030u);
    drawer.calls.clear();
    // With an alpha of 0 the text is invisible, so its shadow must be left out too.
    drawer.AlignedTextOut(large, second, YString::Static("x"), 0, 0x00102030u, YMixingMode::AlphaBlend);
    EXPECT_TRUE(drawer.calls.empty());
}
