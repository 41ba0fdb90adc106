/*
 * Reads style elements, states and images, mostly out of small packs built in memory, and compares
 * the stored numbers, colours and pixels; nothing is painted. PackLibrary turns named resources
 * into a library, PackStyle loads it into a style together with settings, and ElementOf or
 * YStyleImage::Read then reads XML against that style. The settings have to be in place first,
 * since inversion and main colours are applied while an element is read. Tests that look at
 * keywords alone use a bare YStyle without pack or font setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleElement.h"
#include "gui/style/YStyleImage.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace style_image_tests {
using namespace YStyleTestPack;

namespace {

// Built in member order: the temporary folder, the user folders placed in it, then the font
// library. Tests that build a PackStyle declare this first, so the folders are still there when
// the style is destroyed.
struct FontFolders {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    FontFolders() { YFont::InitializeLibrary(); }
};

// A style over a library, its definition loaded with the root attributes.
struct PackStyle {
    YStyle style;
    PackStyle(const PackBytes& library,
              const std::vector<std::pair<const char*, const char*>>& settings = {}) {
        // The pack goes in first, then the settings, then the definition, so the definition is
        // loaded with both in place. Elements read afterwards find InvertColors and MainColor0
        // already set.
        LoadPack(style, library);
        YXMLItem item;
        for (const auto& [key, text] : settings) {
            // Settings are handed over as text whatever they mean, so a flag such as InvertColors
            // arrives as the character 1 or 0 and the style has to convert it.
            YVariant v;
            v.SetText(YString::FromUtf8(text));
            item.SetAttribute(YHashedString(key), v);
        }
        style.LoadSettings(item);
        style.LoadDefinition(nullptr);
    }
};

// The XML tree is released on return, so what the tests compare has to be held by the element
// itself.
YStyleElement ElementOf(YStyle& style, const std::string& xml,
                        int32_t mode = YStyleStateImage::kResampleAll) {
    auto root = ItemOf(xml);
    YStyleElement e;
    e.Read(*root, style, mode);
    return e;
}

// Returns a reference into e, so e has to be a named object that outlives it; a reference kept
// from a temporary element would dangle.
const YStyleStateImage& Normal(const YStyleElement& e) {
    return e.states[YStyleElement::kNormal];
}
const YStyleStateImage& Hl(const YStyleElement& e) {
    return e.states[YStyleElement::kHl];
}

} // namespace

// A state's keyword has three special cases. An absent one takes the element's value, an unknown
// one takes the default and not the inherited value, and an empty one depends on the keyword:
// cornertype goes to Round although the element says Triangle, while fill keeps Pattern.
// Oversampling stands outside the inheritance and is never below one.
TEST(YStyleImageTests, StatesInheritTheElementsAttributesAndKeywordsFallBackAsTheListsSay) {
    YStyle style;
    const struct {
        const char* name;
        const char* xml;
        // As the rows show, op 1 is AlphaBlend and 12 Copy, cornertype 1 is Round and 9 Triangle,
        // gradienttype 4 is Horizontal, inversion 2 is by the parent, and fill 0 is Stretch and 3
        // Pattern. A state with nothing written reads 1, 1, 2, 3, 0, 1.
        int32_t op, cornertype, gradienttype, inversion, fill, oversampling;
    } cases[] = {
        {"op on the element reaches the states", "<e op=\"Copy\"><normal/><hl/></e>", 12, 1, 2, 3, 0, 1},
        {"op in lower case", "<e op=\"copy\"><normal/><hl/></e>", 12, 1, 2, 3, 0, 1},
        {"an unknown op is AlphaBlend", "<e op=\"Copy\"><normal/><hl op=\"Smudge\"/></e>", 1, 1, 2, 3, 0, 1},
        {"an empty cornertype is Round", "<e cornertype=\"Triangle\"><normal/><hl cornertype=\"\"/></e>", 1,
         1, 2, 3, 0, 1},
        {"an absent cornertype keeps the element's", "<e cornertype=\"Triangle\"><normal/><hl/></e>", 1, 9, 2,
         3, 0, 1},
        {"gradient and inversion words",
         "<e gradienttype=\"Horizontal\" inversion=\"by the parent\"><hl/></e>", 1, 1, 4, 2, 0, 1},
        {"unknown gradient and inversion words", "<e gradienttype=\"Up\" inversion=\"x\"><hl/></e>", 1, 1, 2,
         3, 0, 1},
        {"an unknown fill word is Stretch", "<e fill=\"Pattern\"><hl fill=\"Tiles\"/></e>", 1, 1, 2, 3, 0, 1},
        {"an empty fill keeps the inherited one", "<e fill=\"Pattern\"><hl fill=\"\"/></e>", 1, 1, 2, 3, 3,
         1},
        {"Oversampling does not pass to the states", "<e Oversampling=\"2\"><hl/></e>", 1, 1, 2, 3, 0, 1},
        {"Oversampling of zero counts as one", "<e><hl Oversampling=\"0\"/></e>", 1, 1, 2, 3, 0, 1},
        {"negative Oversampling counts as one", "<e><hl oversampling=\"-3\"/></e>", 1, 1, 2, 3, 0, 1},
        {"Oversampling on the state", "<e><hl oversampling=\"3\"/></e>", 1, 1, 2, 3, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const YStyleElement e = ElementOf(style, c.xml);
        // The hl state is the one compared because every row writes an hl sub-item; a new row
        // without one would fail on defined.
        const YStyleStateImage& s = Hl(e);
        EXPECT_EQ(s.defined, 1);
        EXPECT_EQ(s.op, c.op);
        EXPECT_EQ(s.cornertype, c.cornertype);
        EXPECT_EQ(s.gradienttype, c.gradienttype);
        EXPECT_EQ(s.inversion, c.inversion);
        EXPECT_EQ(s.fill, c.fill);
        EXPECT_EQ(s.oversampling, c.oversampling);
    }
}

// Text is RRGGBB or RRGGBBAA, while the stored value has its alpha on top: FF000080 becomes
// 0x80FF0000. Under InvertColors the brightest channel v becomes 255 - v and the others scale with
// it, which keeps the hue: 804020 turns into 127, 63, 31, where inverting each channel would give
// 7FBFDF.
TEST(YStyleImageTests, ColoursAreReadAsHexTextAndInvertedOnceWhereTheyAreWritten) {
    FontFolders fonts;
    const PackBytes library = PackLibrary({});
    const struct {
        const char* name;
        const char* xml;
        bool invert;
        // A state with no colour of its own and none to inherit holds 0. Inversion leaves that 0
        // alone and does not make it white.
        uint32_t normal, hl;
    } cases[] = {
        {"six digits are opaque", "<e><normal color=\"FF0000\"/><hl color=\"FF000080\"/></e>", false,
         0xFFFF0000u, 0x80FF0000u},
        {"a number sign gives black", "<e><normal color=\"#FF0000\"/><hl/></e>", false, 0xFF000000u, 0},
        {"inverted grey", "<e><normal color=\"202020\"/><hl color=\"000000\"/></e>", true, 0xFFDFDFDFu,
         0xFFFFFFFFu},
        {"inverted hue stays", "<e><normal color=\"804020\"/><hl/></e>", true, 0xFF7F3F1Fu, 0},
        // The element's colour is inverted where it is written, and the
        // states that inherit it keep that: InvertColors inverts every
        // colour once.
        {"an inherited colour is inverted once", "<e color=\"202020\"><normal/><hl/></e>", true, 0xFFDFDFDFu,
         0xFFDFDFDFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The style is built anew for each row because InvertColors belongs to the whole style and
        // takes effect as colours are read.
        PackStyle pack(library, {{"InvertColors", c.invert ? "1" : "0"}});
        const YStyleElement e = ElementOf(pack.style, c.xml);
        EXPECT_EQ(Normal(e).color.GetValue(), c.normal);
        // In the inherited row a second inversion would turn DFDFDF back into 202020, so this
        // comparison catches it.
        EXPECT_EQ(Hl(e).color.GetValue(), c.hl);
    }
}

// Unless changecolorbycolorize is written, the colorize amount is the largest of main amounts 0 to
// 3: 10 and 200 give 200. A written 0 counts as a value and overrides that 200. The rectangle
// amount is derived in the same manner from its own keywords, so 90 there leaves the other at 0.
TEST(YStyleImageTests, ColourChangeAmountsAndFlagsFollowTheirKeywords) {
    const struct {
        const char* name;
        const char* attributes;
        int32_t colorize, rectColorize;
        // Both flags are 1 when nothing is written. Setting colorizewithsaturation2 to 1 flips the
        // colorize flag, here from 1 to 0, and leaves the tint flag as it is.
        uint8_t tintSaturation, colorizeSaturation;
        uint8_t mainAmount4;
    } cases[] = {
        {"colorize from the largest of the first four",
         "changecolortomain1=\"200\" changecolortomain0=\"10\"", 200, 0, 1, 1, 0},
        {"amount 4 never counts", "changecolortomain4=\"200\"", 0, 0, 1, 1, 200},
        {"an explicit zero switches colorize off", "changecolortomain1=\"200\" changecolorbycolorize=\"0\"",
         0, 0, 1, 1, 0},
        {"rectangle amounts", "changerectcolortomain2=\"90\"", 0, 90, 1, 1, 0},
        {"saturation2 inverts the colorize flag",
         "colorizewithsaturation=\"1\" colorizewithsaturation2=\"1\"", 0, 0, 1, 0, 0},
        {"low 8 bits of an amount", "changecolortomain4=\"257\"", 0, 0, 1, 1, 1},
    };
    YStyle style;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const YStyleElement e = ElementOf(style, std::string("<e><normal ") + c.attributes + "/></e>");
        const YStyleColorChange& change = Normal(e).colorChange;
        EXPECT_EQ(change.colorizeAmount, c.colorize);
        EXPECT_EQ(change.rectangleColorizeAmount, c.rectColorize);
        EXPECT_EQ(change.tintSaturation, c.tintSaturation);
        EXPECT_EQ(change.colorizeSaturation, c.colorizeSaturation);
        EXPECT_EQ(change.mainAmounts[4], c.mainAmount4);
    }

    // The knob texts read the same keywords behind a prefix.
    auto item = ItemOf("<k labelchangecolortomain0=\"50\" changecolortomain0=\"99\"/>");
    YStyleColorChange label;
    // One item can carry both sets of keywords. With the prefix given, the plain amount of 99 must
    // be ignored and the prefixed 50 taken.
    YStyleColorChange::Read(label, *item, YStyleColorChange{}, "label");
    EXPECT_EQ(label.mainAmounts[0], 50);
}

// Shape colour and image start from the same grey, so one expected value serves both. TintOf makes
// the tint from the main colour and the amount, and Tint applies it to the grey.
TEST(YStyleImageTests, MainColoursTintShapeColoursAndImagesAtTheirAmounts) {
    FontFolders fonts;
    const PackBytes library = PackLibrary({{"grey", PackPNG(2, 2, 0xFF808080u)}});
    PackStyle pack(library, {{"MainColor0", "FF0000"}});
    const YColor main0 = pack.style.GetMainColor(0);
    for (const int32_t amount : {255, 128}) {
        SCOPED_TRACE(amount);
        const std::string a = std::to_string(amount);
        const YStyleElement e = ElementOf(pack.style, "<e><normal color=\"808080\" changecolortomain0=\"" +
                                                          a + "\"><image id=\"grey\"/></normal></e>");
        YColor expected(0xFF808080u);
        expected.Tint(YStyleColorChange::TintOf(main0, amount), true, true, 0);
        EXPECT_EQ(Normal(e).color, expected);
        // This tint is written into the stored bitmap during Read, unlike the colorize tint, which
        // is made at paint time and kept as a separate copy.
        EXPECT_EQ(Normal(e).images[0].bitmap.At(1, 1), expected.GetValue());
    }
    // The style still has its red MainColor0; without an amount on the state it must not reach the
    // colour.
    const YStyleElement none = ElementOf(pack.style, "<e><normal color=\"808080\"/></e>");
    EXPECT_EQ(Normal(none).color.GetValue(), 0xFF808080u);
}

// A knob bitmap is a column of square frames as wide as the bitmap. With knobcompression 1 the
// stored differences are undone on all four channels; with 2 the alpha comes from a second
// resource, named by the id with alpha appended. A missing or short alpha resource throws, whereas
// a missing image resource gives one transparent pixel.
TEST(YStyleImageTests, ImagePreparationDecodesWholeKnobFramesAndAppliesContrastAndSaturation) {
    FontFolders fonts;
    // Frames of 2 x 2: the first 10, the others +1 each (stored biased by 128).
    YBitmap coded(2, 7);
    // Seven rows make three whole frames and one row left over. The stored 0x81 means 129 - 128 =
    // +1 on the frame before, so the frames decode to 10, 11 and 12.
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 2; ++x) coded.At(x, y) = y < 2 ? 0x0A0A0A0Au : 0x81818181u;
    YBitmap alphaColour = Solid(2, 6, 0xFF102030u);
    // One byte per pixel, 2 x 6 = 12. Bytes 0 to 3 are the plain alpha of frame 0 and the rest are
    // biased differences, where 0x80 means no change. Byte 8 is two frames of four pixels in, the
    // first pixel of frame 2.
    PackBytes alpha(12, char(0x80));
    for (int i = 0; i < 4; ++i) alpha[size_t(i)] = char(40);
    alpha[8] = char(0x85); // frame 2 pixel 0: 40 + 5 from the first frame, not the second
    YBitmap contrast = Solid(1, 2, 0xFFC864C8u);
    const PackBytes library =
        PackLibrary({{"coded", PackPNG(coded)},
                     {"knob", PackPNG(alphaColour)},
                     {"knobalpha", Deflated(alpha)},
                     {"short", PackPNG(alphaColour)},
                     {"shortalpha", Deflated(PackBytes(5, char(1)))},
                     {"contrast", PackPNG(contrast)},
                     {"partial", PackPNG(Solid(2, 5, 0xFF102030u))},
                     {"partialalpha",
                      Deflated(PackBytes(4, char(40)) + PackBytes(4, char(0x80)) + PackBytes(2, char(7)))},
                     {"grey", PackPNG(1, 1, 0xFFFF8080u)}});
    PackStyle pack(library);
    // Runs the image reader alone, with no element around it, so the result depends on the
    // attributes given, the pack and a default layout.
    const auto imageOf = [&](const std::string& attributes) {
        YStyleImage image;
        auto item = ItemOf("<image " + attributes + "/>");
        YStyleImage::Read(image, *item, pack.style, YStyleImageLayout{});
        return image;
    };

    // Whole frames only: the seventh row (half a frame) stays as stored.
    const YStyleImage frames = imageOf("id=\"coded\" knobcompression=\"1\"");
    EXPECT_EQ(frames.bitmap.At(1, 1), 0x0A0A0A0Au);
    EXPECT_EQ(frames.bitmap.At(0, 2), 0x0B0B0B0Bu);
    EXPECT_EQ(frames.bitmap.At(1, 5), 0x0C0C0C0Cu);
    EXPECT_EQ(frames.bitmap.At(0, 6), 0x81818181u);

    const YStyleImage knob = imageOf("id=\"knob\" knobcompression=\"2\"");
    // Frame 1 stores 0x80 and so repeats the 40 of frame 0, while 0x85 in frame 2 gives 45. The
    // colour comes from the image itself and the alpha decoding leaves it alone.
    EXPECT_EQ(knob.bitmap.At(0, 0) >> 24, 40u);
    EXPECT_EQ(knob.bitmap.At(0, 2) >> 24, 40u);
    EXPECT_EQ(knob.bitmap.At(0, 4) >> 24, 45u);
    EXPECT_EQ(knob.bitmap.At(0, 4) & 0xFFFFFFu, 0x102030u);

    // A partial last frame keeps its alpha as stored: only whole frames decode.
    const YStyleImage partial = imageOf("id=\"partial\" knobcompression=\"2\"");
    EXPECT_EQ(partial.bitmap.At(0, 2) >> 24, 40u);
    // Row 4 is half a frame, so its 7 stays 7 and is not decoded as a difference of 7 - 128.
    EXPECT_EQ(partial.bitmap.At(1, 4) >> 24, 7u);

    // One image object serves the three failing reads. The first needs 12 alpha bytes and finds 5;
    // after the throw it holds no pixels, so a half-decoded bitmap cannot be used by mistake.
    YStyleImage failed;
    auto shortItem = ItemOf("<image id=\"short\" knobcompression=\"2\"/>");
    ExpectThrows([&] { YStyleImage::Read(failed, *shortItem, pack.style, YStyleImageLayout{}); },
                 "Could not read the required data from stream.");
    EXPECT_FALSE(failed.bitmap.HasPixels());
    // The image grey exists but has no alpha resource beside it, and the message names the
    // resource that was looked for.
    auto missing = ItemOf("<image id=\"grey\" knobcompression=\"2\"/>");
    ExpectThrows([&] { YStyleImage::Read(failed, *missing, pack.style, YStyleImageLayout{}); },
                 "Cannot find requested resource (greyalpha).");
    auto noId = ItemOf("<image/>");
    ExpectThrows([&] { YStyleImage::Read(failed, *noId, pack.style, YStyleImageLayout{}); },
                 "Could not find required attribute (id).");

    // Contrast 2: K = 510, B = 127: 200 -> 255, 100 -> 73.
    const YStyleImage contrasted = imageOf("id=\"contrast\" changecontrast=\"2.0\"");
    // Channels are stretched about 127: (200 - 127) x 2 + 127 = 273 is held at 255, and (100 -
    // 127) x 2 + 127 = 73 = 0x49. The alpha is not touched.
    EXPECT_EQ(contrasted.bitmap.At(0, 0), 0xFFFF49FFu);
    const YStyleImage unchanged = imageOf("id=\"contrast\" changecontrast=\"1.0\" changebrightness=\"0\"");
    EXPECT_EQ(unchanged.bitmap.At(0, 0), 0xFFC864C8u);
    // Saturation 0.7 adds nothing by itself but runs with the factor.
    const YStyleImage desaturated = imageOf("id=\"grey\" changesaturation=\"0.7\" multiplysaturation=\"0\"");
    // The factor 0 removes all saturation while the brightest channel keeps its 255, so FF8080
    // turns white and not a middle grey.
    EXPECT_EQ(desaturated.bitmap.At(0, 0), 0xFFFFFFFFu);

    // A missing resource is a transparent pixel; the minimal size covers the corners.
    const YStyleImage absent = imageOf("id=\"nothing\" minw=\"10\" hcorner=\"5\" minh=\"10\" vcorner=\"4\"");
    EXPECT_EQ(absent.bitmap.GetWidth(), 1);
    EXPECT_EQ(absent.bitmap.At(0, 0), 0u);
    // Two corners and one pixel between them are the least size: 2 x 5 + 1 = 11 replaces the
    // written 10, while 2 x 4 + 1 = 9 is below it, so the height stays 10.
    EXPECT_EQ(absent.minw, 11);
    EXPECT_EQ(absent.minh, 10);
}

// An image stored at twice its size is brought down while it is read, and measures given in its
// pixels shrink with it. The resample mode decides this: kResampleOversampled halves bitmap,
// corner and border, while kResampleNone leaves the border at 10 and the bitmap at 8.
TEST(YStyleImageTests, OversampledImagesAreResampledAndTheBordersDividedByTheFactor) {
    FontFolders fonts;
    const PackBytes library = PackLibrary({{"big", PackPNG(8, 8, 0xFF336699u)}});
    PackStyle pack(library);
    const std::string xml = "<e borderx=\"10\" deflayoutborderx=\"10\"><normal><image id=\"big\" "
                            "Oversampling=\"2\" hcorner=\"4\"/></normal></e>";
    const YStyleElement zero = ElementOf(pack.style, xml, YStyleStateImage::kResampleOversampled);
    // The factor is written on the image, yet it divides the element's own borderx, 10 / 2 = 5.
    // The deflayoutborderx beside it is not divided.
    EXPECT_EQ(zero.borderx, 5);
    EXPECT_EQ(zero.deflayoutborderx, 10);
    EXPECT_EQ(Normal(zero).images[0].bitmap.GetWidth(), 4);
    EXPECT_EQ(Normal(zero).images[0].hcorner, 2);
    const YStyleElement none = ElementOf(pack.style, xml, YStyleStateImage::kResampleNone);
    EXPECT_EQ(none.borderx, 10);
    EXPECT_EQ(Normal(none).images[0].bitmap.GetWidth(), 8);

    // The state takes the last image's size; by corners the largest minimal size.
    const PackBytes two =
        PackLibrary({{"a", PackPNG(20, 10, 0xFF000000u)}, {"b", PackPNG(40, 30, 0xFF000000u)}});
    PackStyle sizes(two);
    const YStyleElement sized =
        ElementOf(sizes.style, "<e><normal width=\"30\"><image id=\"a\" minw=\"5\"/>"
                               "<image id=\"b\" minw=\"9\"/></normal>"
                               "<hl minimalsizebycorners=\"1\"><image id=\"a\" minw=\"5\"/>"
                               "<image id=\"b\" minw=\"9\"/></hl></e>");
    // Image b comes last and sets the width to 40 over the written 30, while firstImageSize keeps
    // the size of a. With minimalsizebycorners the width is the largest minw, 9, and the bitmap
    // sizes do not count.
    EXPECT_EQ(Normal(sized).width, 40);
    EXPECT_EQ(Normal(sized).firstImageSize, (YPoint{20, 10}));
    EXPECT_EQ(Hl(sized).width, 9);
}

// Copies a list and then spoils the original, first by changing a pixel and then by clearing it,
// so pixels shared between the two lists would show up in the copy.
TEST(YStyleImageTests, ImageListsCopyDeeplyWithTheirTints) {
    YStyleImageList list;
    list.Add().bitmap = Solid(2, 2, 0xFF112233u);
    // Insert hands back the bitmap slot for key 7, which the caller fills. The copy has to carry
    // the entry over under the same key.
    list[0].tints.Insert(7) = Solid(1, 1, 0xFF000007u);
    list.Add().bitmap = Solid(1, 1, 0xFF445566u);
    YStyleImageList copy(list);
    list[0].bitmap.At(0, 0) = 0;
    list.Clear();
    // Asserted and not just expected, because the lines below index both images.
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy[0].bitmap.At(0, 0), 0xFF112233u);
    EXPECT_EQ(copy[0].tints.GetCount(), 1);
    EXPECT_EQ(copy[0].tints.Find(7)->At(0, 0), 0xFF000007u);
    EXPECT_EQ(copy[1].bitmap.At(0, 0), 0xFF445566u);
}

} // namespace style_image_tests
