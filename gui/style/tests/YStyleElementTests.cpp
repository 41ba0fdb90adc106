/*
 * Parses small XML elements, or fills state images by hand, paints them through a software drawer
 * into a bitmap and compares single pixels with values worked out by Over and AlphaOf. ReadElement
 * takes XML text through YStyleElement::Read, and Canvas supplies the surface, black unless told
 * otherwise. The expected pixels repeat the drawer's integer rounding, so the comparisons are
 * exact, and a change to the blend or alpha arithmetic has to be made here as well. Tests keep
 * their objects local, so the order they run in does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleElement.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace style_element_tests {
using namespace YStyleTestPack;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// AlphaBlend of a colour over a pixel at an alpha, as the drawer mixes.
uint32_t Over(uint32_t under, uint32_t colour, uint32_t a) {
    // Full alpha has its own branch because the shift below divides by 256, not 255: a channel of
    // 255 at alpha 255 would come out as (255 x 255) >> 8 = 254. The pixel underneath keeps its
    // own alpha byte on both paths.
    if (a == 255) return (under & 0xFF000000u) | (colour & 0x00FFFFFFu);
    uint32_t out = under & 0xFF000000u;
    // Blue, green and red are mixed in turn and truncated: 255 over 0 at alpha 100 gives 25500 >>
    // 8 = 99. The top byte of the colour is never used, so callers may pass it with or without
    // alpha.
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((under >> shift) & 255) * (255 - a) + ((colour >> shift) & 255) * a) >> 8) << shift;
    return out;
}

// Scales one alpha by another. Adding 1 before the shift makes 255 neutral, so AlphaOf(255, x) is
// x and AlphaOf(128, 255) is (129 x 255) >> 8 = 128. The arguments cannot be swapped freely: (1,
// 128) gives 1, but (128, 1) gives 0.
uint32_t AlphaOf(uint32_t a, uint32_t by) {
    return ((a + 1) * by) >> 8;
}

// The element of the first sub-item named in the XML text, read at scale 1.
struct ReadElement {
    // Kept as a member so that tests can look at the tree after Read, which adds a normal sub-item
    // when the element has none.
    std::unique_ptr<YXMLItem> root;
    YStyleElement element;
    ReadElement(YStyle& style, const std::string& xml, int32_t mode = YStyleStateImage::kResampleAll)
        : root(ItemOf(xml)) {
        element.Read(*root, style, mode);
    }
};

// The member order counts: the drawer is built on the address of bitmap, so bitmap has to be
// constructed first and destroyed last.
struct Canvas {
    YBitmap bitmap;
    YDrawerToYBitmap drawer;
    explicit Canvas(int32_t w, int32_t h, uint32_t under = kBlack)
        : bitmap(Solid(w, h, under)), drawer(&bitmap) {}
    uint32_t At(int32_t x, int32_t y) const { return bitmap.At(x, y); }
};

// One row of the state table. Colour and alpha are separate columns because they can belong to
// different states: the image may fall back while the alpha still follows the flags.
struct SelectionCase {
    const char* name;
    const char* element;
    // As the rows show, 0x01 is enabled, 0x02 focused, 0x04 highlighted and 0x08 pressed. Without
    // 0x01 the control counts as disabled even when it is pressed and highlighted.
    uint8_t flags;
    uint32_t colour; // of the state painted
    uint32_t alpha;  // of the state whose alpha applies
};

// Writes alphas for seven states but sub-items for only four, which forces the fallbacks for
// focused, focused highlighted and clicked highlighted. The alphas all differ, and so do the
// colours, so a wrong choice shows in the pixel.
const char* const kFullElement =
    "<e gradient=\"0\" cornertype=\"Normal\" normalalpha=\"250\" Focusedalpha=\"150\" "
    "HLalpha=\"200\" FocusedHLalpha=\"120\" Clickedalpha=\"100\" ClickedHLalpha=\"60\" "
    "Disabledalpha=\"30\">"
    "<normal color=\"FF0000\"/><hl color=\"00FF00\"/><clicked color=\"0000FF\"/>"
    "<disabled color=\"FFFF00\"/></e>";
// Leaves out the clicked and disabled states as well as the clicked alpha. An alpha that is not
// written counts as 255, which the row for pressed without a clicked state relies on.
const char* const kNormalAndHl =
    "<e gradient=\"0\" cornertype=\"Normal\" HLalpha=\"200\" ClickedHLalpha=\"60\" "
    "Disabledalpha=\"30\"><normal color=\"FF0000\"/><hl color=\"00FF00\"/></e>";

} // namespace

TEST(YStyleElementTests, TheStateFollowsTheControlFlagsAndItsAlphaTheFlagsEvenWhenTheImageFallsBack) {
    const SelectionCase cases[] = {
        {"disabled state present", kFullElement, 0x00, 0xFFFF00, 30},
        {"disabled wins over pressed", kFullElement, 0x08 | 0x04, 0xFFFF00, 30},
        {"enabled", kFullElement, 0x01, 0xFF0000, 250},
        {"highlighted", kFullElement, 0x05, 0x00FF00, 200},
        {"clicked", kFullElement, 0x09, 0x0000FF, 100},
        {"clicked highlighted falls back to clicked", kFullElement, 0x0D, 0x0000FF, 60},
        {"focused falls back to normal", kFullElement, 0x03, 0xFF0000, 150},
        {"focused highlighted falls back to hl", kFullElement, 0x07, 0x00FF00, 120},
        {"pressed and highlighted paints hl at clickedhl alpha", kNormalAndHl, 0x0D, 0x00FF00, 60},
        {"pressed without a clicked state paints normal", kNormalAndHl, 0x09, 0xFF0000, 255},
        {"disabled without a disabled state paints normal", kNormalAndHl, 0x00, 0xFF0000, 30},
    };
    YStyle style;
    YControl control(nullptr, YString("probe"));
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadElement read(style, c.element);
        Canvas canvas(6, 6);
        read.element.Paint(control, canvas.drawer, YRect{1, 1, 4, 4}, c.flags, true);
        // AlphaOf(255, x) is x, so the row's alpha is the blend alpha itself: clicked highlighted
        // mixes blue at 60 into black, (255 x 60) >> 8 = 59.
        EXPECT_EQ(canvas.At(2, 2), Over(kBlack, c.colour, AlphaOf(255, c.alpha)));
        // Right and bottom of the rectangle are inclusive, so 1 to 4 leaves a rim of one pixel on
        // the 6 x 6 canvas that must stay black.
        EXPECT_EQ(canvas.At(0, 0), kBlack);
        EXPECT_EQ(canvas.At(5, 5), kBlack);
    }
}

// With no state sub-items, Read takes the element's own attributes for the normal state and leaves
// a normal sub-item behind in the XML tree. The other states stay undefined, so painting has to
// fall back from them.
TEST(YStyleElementTests, AnElementWithoutStatesHasANormalStateFromItsOwnAttributesAndSixUndefined) {
    YStyle style;
    ReadElement read(style, "<e color=\"204060\" normalalpha=\"300\" borderx=\"3\" bordery=\"1\"/>");
    const YStyleElement& e = read.element;
    EXPECT_EQ(e.states[YStyleElement::kNormal].defined, 1);
    EXPECT_EQ(e.states[YStyleElement::kNormal].color.GetValue(), 0xFF204060u);
    for (int32_t s = YStyleElement::kFocused; s < YStyleElement::kStateCount; ++s)
        EXPECT_EQ(e.states[size_t(s)].defined, 0) << s;
    EXPECT_EQ(e.alphas[YStyleElement::kNormal], 44); // low 8 bits of 300
    EXPECT_EQ(read.root->CountSubItems(YString("normal")), 1);

    // Turning the element vertical swaps its two borders. The reference e names the same element,
    // so it shows the change.
    read.element.RotateToVertical();
    EXPECT_EQ(e.borderx, 1);
    EXPECT_EQ(e.bordery, 3);
}

// The value is held to 0..1, multiplied by the last frame index and rounded half to even. With
// five frames 0.125 gives 0.5 and then 0, while 0.375 gives 1.5 and then 2. Not a number selects
// frame 0, so it cannot turn into a wild index.
TEST(YStyleElementTests, AStripShowsTheFrameTheValueSelectsWithAtLeastOneFrameAndTheValueHeldInRange) {
    const std::vector<uint32_t> colours = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double value;
        int32_t frame;
    } cases[] = {{"zero", 0.0, 0},
                 {"half", 0.5, 2},
                 {"one", 1.0, 4},
                 {"tie to even", 0.125, 0},
                 {"tie up to even", 0.375, 2},
                 {"below zero", -1.0, 0},
                 {"above one", 7.0, 4},
                 {"not a number", nan, 0}};
    YControl control(nullptr, YString("probe"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YStyleStateImage state;
        state.images.Add().bitmap = Strip(4, colours);
        double value = c.value;
        // The state holds a pointer and not the number, so the local has to stay alive until Paint
        // is done.
        state.value = &value;
        Canvas canvas(4, 4);
        state.Paint(control, canvas.drawer, YRect{0, 0, 3, 3}, 255, true);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(canvas.At(x, y), colours[size_t(c.frame)]) << x << "," << y;
    }

    // A strip wider than high is one frame, painted whole.
    YStyleStateImage wide;
    wide.images.Add().bitmap = Solid(8, 4, 0xFF00FF00u);
    double value = 1.0;
    wide.value = &value;
    // Frames are counted as height over width, 4 / 8 = 0 here, and the count is raised to one;
    // without that the last frame index would be -1.
    EXPECT_EQ(YStyleStateImage::FrameIndex(wide.images[0].bitmap, 1.0), 0);
    Canvas canvas(8, 4);
    wide.Paint(control, canvas.drawer, YRect{0, 0, 7, 3}, 255, true);
    EXPECT_EQ(canvas.At(7, 3), 0xFF00FF00u);
    // A bitmap without pixels has no width to count frames by and still yields frame 0.
    EXPECT_EQ(YStyleStateImage::FrameIndex(YBitmap(), 0.5), 0);
}

// Images are tried in list order and the first whose minw does not exceed the target width wins,
// so a list has to run from large to small. At width 150 the minimum 200 is passed over and 100 is
// taken. If none of several images fits, nothing is painted; a lone image is used whatever its
// minimum.
TEST(YStyleElementTests, TheFirstImageWhoseMinimalSizeFitsIsPaintedAtTheCombinedAlpha) {
    YControl control(nullptr, YString("probe"));
    const struct {
        const char* name;
        std::vector<int32_t> minw;
        int32_t width;
        int32_t image; // -1: none
    } cases[] = {{"second fits 150", {200, 100, 0}, 150, 1},
                 {"third fits 50", {200, 100, 0}, 50, 2},
                 {"none fits", {200, 100}, 50, -1},
                 {"a single image is always used", {200}, 150, 0}};
    const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YStyleStateImage state;
        state.alpha = 128;
        for (size_t i = 0; i < c.minw.size(); ++i) {
            YStyleImage& image = state.images.Add();
            image.minw = c.minw[i];
            // The bitmap already has the target's size and one flat colour, so scaling cannot blur
            // the result and the colour tells which image was chosen.
            image.bitmap = Solid(c.width, 2, colours[i]);
        }
        Canvas canvas(c.width, 2);
        state.Paint(control, canvas.drawer, YRect{0, 0, c.width - 1, 1}, 200, true);
        // Image alpha 128 at the argument 200: (129 x 200) >> 8 = 100.
        const uint32_t expected = c.image < 0 ? kBlack : Over(kBlack, colours[c.image], 100);
        EXPECT_EQ(canvas.At(c.width / 2, 1), expected);
    }
}

// The corner size cuts the source into nine parts. Painted into 12 x 10, the corners stay 2 x 2,
// the edges grow in one direction and the centre goes from 2 x 2 to 8 x 6.
TEST(YStyleElementTests, NineSliceCornersKeepTheirSizeWhileEdgesAndCentreFill) {
    // 6 x 6: corners of 2 x 2 in red, the edges green, the centre 2 x 2 blue.
    YBitmap source = Solid(6, 6, 0xFF00FF00u);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool edgeX = x < 2 || x > 3, edgeY = y < 2 || y > 3;
            if (edgeX && edgeY) source.At(x, y) = 0xFFFF0000u;
            if (!edgeX && !edgeY) source.At(x, y) = 0xFF0000FFu;
        }
    YStyleStateImage state;
    YStyleImage& image = state.images.Add();
    image.bitmap = source;
    image.hcorner = image.vcorner = 2;
    // Tiled parts repeat their pixels exactly (a filtered stretch would not).
    image.fill = image.hfill = image.vfill = YBitmapLayout::Pattern;
    YControl control(nullptr, YString("probe"));
    Canvas canvas(12, 10);
    state.Paint(control, canvas.drawer, YRect{0, 0, 11, 9}, 255, true);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // The far corners start at 12 - 2 = 10 and 10 - 2 = 8, hence x > 9 and y > 7.
            const bool edgeX = x < 2 || x > 9, edgeY = y < 2 || y > 7;
            const uint32_t expected = edgeX && edgeY     ? 0xFFFF0000u
                                      : !edgeX && !edgeY ? 0xFF0000FFu
                                                         : 0xFF00FF00u;
            ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
}

// A colorized paint goes through the image's tint cache, which is keyed by the control's colour
// and has the latest used copy in front. Repeating a colour adds no entry, and the source bitmap
// keeps its pixels, so later colours start from the untinted image.
TEST(YStyleElementTests, AColorizedControlPaintsATintMadeOncePerColourAndKeepsAtMost33) {
    YStyleStateImage state;
    state.colorChange.colorizeAmount = 255;
    YStyleImage& image = state.images.Add();
    image.bitmap = Solid(2, 2, 0xFF808080u);
    YControl control(nullptr, YString("probe"));
    control.colorize = 0xFFFF0000u;
    Canvas canvas(2, 2);
    state.Paint(control, canvas.drawer, YRect{0, 0, 1, 1}, 255, true);
    YColor expected(0xFF808080u);
    expected.Tint(YColor(0xFFFF0000u), true, true, 0);
    EXPECT_EQ(canvas.At(1, 1), expected.GetValue());
    EXPECT_EQ(image.tints.GetCount(), 1);
    EXPECT_EQ(image.bitmap.At(0, 0), 0xFF808080u);

    state.Paint(control, canvas.drawer, YRect{0, 0, 1, 1}, 255, true);
    EXPECT_EQ(image.tints.GetCount(), 1);
    // With the red copy from above these make 34 colours, one more than the cache holds. The last,
    // 33 = 0x21, is the newest and has to be at index 0.
    for (uint32_t i = 1; i <= 33; ++i) {
        control.colorize = 0xFF000000u | i;
        state.Paint(control, canvas.drawer, YRect{0, 0, 1, 1}, 255, true);
    }
    EXPECT_EQ(image.tints.GetCount(), 33);
    EXPECT_EQ(image.tints.GetColorAt(0), 0xFF000021u);
    // A hit moves its copy to the front.
    control.colorize = 0xFF000010u;
    state.Paint(control, canvas.drawer, YRect{0, 0, 1, 1}, 255, true);
    EXPECT_EQ(image.tints.GetColorAt(0), 0xFF000010u);
    EXPECT_EQ(image.tints.GetCount(), 33);

    // Without colorize alpha, or at amount 0, the image itself is painted.
    for (const auto& [colour, amount] : {std::pair{0x00FF0000u, 255}, std::pair{0xFFFF0000u, 0}}) {
        YStyleStateImage plain;
        plain.colorChange.colorizeAmount = amount;
        plain.images.Add().bitmap = Solid(2, 2, 0xFF808080u);
        control.colorize = colour;
        Canvas c2(2, 2);
        plain.Paint(control, c2.drawer, YRect{0, 0, 1, 1}, 255, true);
        EXPECT_EQ(c2.At(0, 0), 0xFF808080u);
        // The two rows switch colorizing off in different ways, by a colour of alpha 0 and by an
        // amount of 0. A count of 0 shows that no copy was made, not merely that the pixel came
        // out the same.
        EXPECT_EQ(plain.images[0].tints.GetCount(), 0);
    }
}

// The element's rectangle is shrunk by the rectangle borders on both sides and then shifted by the
// offset. Colour text of eight digits ends with the alpha, so FF000080 is red at alpha 128.
TEST(YStyleElementTests, TheShapeIsInsetAndMovedAndItsColoursScaledByTheAlpha) {
    YStyle style;
    ReadElement read(style,
                     "<e gradient=\"0\" cornertype=\"Normal\" color=\"0000FF\" rectanglecolor=\"FF000080\" "
                     "rectangleborderx=\"1\" rectanglebordery=\"2\" rectangleofsx=\"1\"/>");
    YControl control(nullptr, YString("probe"));
    Canvas canvas(10, 10);
    read.element.Paint(control, canvas.drawer, YRect{0, 0, 9, 9}, 0x01, true);
    // Shape rectangle (0 + 1 + 1, 0 + 2, 9 - 1 + 1, 9 - 2) = (2, 2, 9, 7).
    const uint32_t outline = Over(kBlack, 0xFF0000u, AlphaOf(0x80, 255));
    // The outline alpha is 128, which gives red 127 over black. No blue shows in it, so the fill
    // must stop inside the outline and not run beneath it.
    EXPECT_EQ(canvas.At(2, 2), outline);
    EXPECT_EQ(canvas.At(9, 7), outline);
    EXPECT_EQ(canvas.At(5, 5), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(1, 5), kBlack);
    EXPECT_EQ(canvas.At(5, 1), kBlack);
    EXPECT_EQ(canvas.At(5, 8), kBlack);

    // At half the element alpha both colours' alphas scale.
    read.element.alphas[YStyleElement::kNormal] = 128;
    // The alpha was changed on an element already read, and the next Paint uses it. The fill goes
    // down to 128; the outline's 128 is scaled again, (129 x 128) >> 8 = 64.
    Canvas half(10, 10);
    read.element.Paint(control, half.drawer, YRect{0, 0, 9, 9}, 0x01, true);
    EXPECT_EQ(half.At(5, 5), Over(kBlack, 0x0000FFu, AlphaOf(255, 128)));
    EXPECT_EQ(half.At(2, 2), Over(kBlack, 0xFF0000u, AlphaOf(AlphaOf(0x80, 255), 128)));

    // Both colours transparent: no shape at all.
    ReadElement none(style, "<e gradient=\"0\" cornertype=\"Normal\" linewidth=\"3\"/>");
    Canvas empty(10, 10);
    // A line width is written here to show that a width alone draws no outline.
    none.element.Paint(control, empty.drawer, YRect{0, 0, 9, 9}, 0x01, true);
    EXPECT_EQ(empty.At(0, 0), kBlack);
    EXPECT_EQ(empty.At(5, 5), kBlack);
}

} // namespace style_element_tests
