/*
 * Checks how label content measures, paints, copies itself and reads its attributes, without
 * comparing any pixels. LabelDrawer supplies a real font but fixed metrics, and records the
 * rectangles handed to its text and image calls. FixedPainter does the same for owner-drawn
 * content, with sizes simple enough to work out by hand. Expected sizes are mostly the content
 * plus its borders on both sides: 4 across (twice 2) and 2 down (twice 1).
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"

namespace YLabelContentTestsDetail {

// A drawer with one font, fixed metrics (0 and 1: gaps 4 and 3; 2 and 3:
// borders 2 and 1) and recording text and image operations.
class LabelDrawer : public YDrawerToYBitmap {
public:
    LabelDrawer() {
        YFont::InitializeLibrary();
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, -12, 0);
    }
    // The font member is destroyed only after this body has run, so it is cleared here while the
    // font library is still up.
    ~LabelDrawer() override {
        font.Clear();
        YFont::ShutdownLibrary();
    }
    YFont* GetFont(int32_t) override { return &font; }
    int32_t GetMetric(int32_t index) override { return index == 0 ? 4 : index == 1 ? 3 : index == 2 ? 2 : 1; }
    uint32_t GetColor(int32_t) override { return 0xFF000000u; }
    // Larger than any rectangle the tests paint into, and SetClipRect ignores changes, so clipping
    // never affects what is recorded.
    YRect GetClipRect() override { return YRect{0, 0, 999, 999}; }
    void SetClipRect(YRect) override {}
    using YDrawerToYBitmap::AlignedTextOut;
    void AlignedTextOut(YFont*, YRect r, const YString& text, uint8_t, const uint32_t&,
                        YMixingMode) override {
        texts.push_back({r, text.ToUtf8()});
    }
    // Plain and stretched drawing record their target in the same list, so a test need not know
    // which of the two was used.
    void BitBlt(YRect r, const YBitmap*, YPoint, uint8_t, YMixingMode) override { images.push_back(r); }
    using YDrawerToYBitmap::StretchBlt;
    void StretchBlt(YRect r, const YBitmap*, YRect, uint8_t, YMixingMode) override { images.push_back(r); }

    YFont font;
    std::vector<std::pair<YRect, std::string>> texts;
    std::vector<YRect> images;
};

} // namespace YLabelContentTestsDetail

using namespace YLabelContentTestsDetail;

TEST(YLabelContentTests, MeasuresTextAndImagesWithBorders) {
    LabelDrawer drawer;
    const int32_t line = drawer.font.GetFace()->GetLineHeight();
    // The font is monospaced, so one cell times the number of characters gives a text's width.
    const int32_t cell = drawer.font.GetTextWidth(YString::Static("a"));
    YLabelContent empty;
    empty.SetText(YString());
    int32_t w = 0, h = 0;
    empty.Measure(drawer, w, h);
    // Empty text has no width, not even that of its borders, yet keeps the height of one line plus
    // borders.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 2 + line);

    YLabelContent hashed;
    hashed.SetText(YString::Static("a # b"));
    hashed.Measure(drawer, w, h);
    // Five characters are expected to take three cells, so the hash is not measured as ordinary
    // text.
    EXPECT_EQ(w, 3 * cell + 4);

    YBitmap icon(10, 6);
    YLabelContent above;
    above.SetText(YString::Static("ab cd"));
    above.SetBitmap(&icon);
    above.image.position = YLabelImage::kAbove;
    int32_t widest = 0;
    const int32_t textHeight = line;
    // Stacked parts add their heights: the text line, the gap of 3, the icon's 6 and the borders'
    // 2. The width is that of the wider part, plus borders.
    EXPECT_EQ(above.GetHeightForWidth(drawer, 100, &widest), textHeight + 3 + 6 + 2);
    EXPECT_EQ(widest, std::max(10, 5 * cell) + 4);

    YLabelContent wrapping, single;
    wrapping.SetText(YString::Static("abc de"));
    single.SetText(YString::Static("abc de"));
    single.formatFlags = 0x18;
    // Wrapping text can shrink to its longest word, the three cells of "abc"; with the flags set,
    // all six characters have to fit on one line.
    EXPECT_EQ(wrapping.GetMinimalWidth(drawer), 3 * cell + 4);
    EXPECT_EQ(single.GetMinimalWidth(drawer), 6 * cell + 4);
}

TEST(YLabelContentTests, PaintsTextBesideTheImage) {
    LabelDrawer drawer;
    YBitmap icon(10, 6);
    YLabelContent content;
    content.SetText(YString::Static("Gain"));
    content.SetBitmap(&icon);
    content.image.position = YLabelImage::kRight;
    content.Paint(drawer, YRect{0, 0, 99, 19}, nullptr, 255);
    // These stop the test on a wrong count, since the checks below index the lists.
    ASSERT_EQ(drawer.texts.size(), 1u);
    ASSERT_EQ(drawer.images.size(), 1u);
    // Left,top (5) takes the whole rectangle less the borders (2, 1).
    EXPECT_EQ(drawer.texts[0].first, (YRect{2, 1, 97 - 4 - 10, 18}));
    // Both edges are inclusive: the image fills its 10 pixels from 88 to 97, the text ends at 83,
    // and 84 to 87 form the gap of 4.
    EXPECT_EQ(drawer.images[0].x2, 97);
    EXPECT_EQ(drawer.images[0].x1, 88);
}

TEST(YLabelContentTests, CopiesShareTheOwnedImage) {
    auto image = std::make_shared<YBitmap>(4, 4);
    std::unique_ptr<YLabelContent> original = std::make_unique<YLabelContent>();
    original->SetOwnedImage(image);
    YLabelContent copy(*original);
    // Dropping both other owners leaves the copy with the last reference, so the bitmap lives on
    // only if the copy really shares ownership.
    image.reset();
    original.reset();
    ASSERT_NE(copy.image.source, nullptr);
    EXPECT_EQ(static_cast<const YBitmap*>(copy.image.source)->GetWidth(), 4);
    EXPECT_EQ(copy.image.owned.use_count(), 1);
}

TEST(YLabelContentTests, ReadsDescriptionAttributes) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> attributes;
        int32_t kind, index, alignment, font;
    };
    // A kind of 0 skips the image checks. An unknown alignment word gives 0, whereas a missing
    // attribute leaves 5; when both icon and bitmap are given, the icon wins.
    for (const Case& c : {Case{{{"alignment", "right,bottom"}, {"font", "large2"}}, 0, 0, 10, 5},
                          Case{{{"alignment", "nowhere"}, {"bitmap", "question"}}, 3, 3, 0, -1},
                          Case{{{"icon", "gear"}, {"bitmap", "question"}}, 2, 7, 5, -1}}) {
        YXMLItem item(YString::Static("Label"));
        for (const auto& [name, value] : c.attributes) {
            YVariant v;
            v.SetText(YString::Static(value));
            item.SetAttribute(YHashedString(name), v);
        }
        YLabelContent content;
        // The lookup turns an icon name into its index, with -1 for names it does not know.
        content.ReadAttributes(item, [](const YString& name) { return name == "gear" ? 7 : -1; });
        EXPECT_EQ(content.alignment, c.alignment);
        EXPECT_EQ(content.fontIndex, c.font);
        if (c.kind != 0) {
            EXPECT_EQ(content.image.kind, c.kind);
            EXPECT_EQ(content.image.index, c.index);
        }
    }
}

namespace YLabelContentTestsDetail {

// A painter of fixed sizes (width 30, 12 per 20 pixels of width) that
// records the rectangles and alphas it paints with.
class FixedPainter : public YLabelPainter {
public:
    // The copy takes along whatever has been recorded so far.
    std::unique_ptr<YLabelPainter> Clone() const override { return std::make_unique<FixedPainter>(*this); }
    void Paint(YDrawer&, const YRect& r, uint8_t alpha) override { painted.push_back({r, alpha}); }
    void Measure(YDrawer&, int32_t& width, int32_t& height) override {
        width = 30;
        height = 12;
    }
    bool CanWrap(int32_t) override { return true; }
    int32_t GetWidthForHeight(YDrawer&, int32_t height) override { return height * 2; }
    int32_t GetHeightForWidth(YDrawer&, int32_t width, int32_t* widest) override {
        if (widest) *widest = width;
        // Rounds up to whole rows of 20 pixels: a width of 40 gives 24, and 41 gives 36.
        return 12 * ((width + 19) / 20);
    }
    int32_t GetMinimalWidth(YDrawer&) override { return 20; }
    int32_t GetMinimalHeight(YDrawer&) override { return 12; }

    std::vector<std::pair<YRect, uint8_t>> painted;
};

} // namespace YLabelContentTestsDetail

TEST(YLabelContentTests, OwnerDrawnContentAddsItsBordersToThePainter) {
    LabelDrawer drawer;
    YLabelContent content;
    content.SetPainter(std::make_unique<FixedPainter>());
    int32_t w = 0, h = 0;
    content.Measure(drawer, w, h);
    EXPECT_EQ(w, 30 + 4);
    EXPECT_EQ(h, 12 + 2);
    int32_t widest = 0;
    // The painter gets the width less both borders.
    EXPECT_EQ(content.GetHeightForWidth(drawer, 44, &widest), 24 + 2);
    EXPECT_EQ(widest, 44);
    // The height of 14 less 2 gives the painter 12, which it doubles to 24.
    EXPECT_EQ(content.GetWidthForHeight(drawer, 14), 24 + 4);
    EXPECT_EQ(content.GetMinimalWidth(drawer), 20 + 4);
    EXPECT_EQ(content.GetMinimalHeight(drawer), 12 + 2);
    EXPECT_TRUE(content.CanWrap(0));
    content.opacity = 127;
    // The rectangle shrinks by 2 at the left and right and by 1 at the top and bottom. An opacity
    // of 127 under a full alpha of 255 arrives as 127.
    content.Paint(drawer, YRect{10, 10, 59, 39}, nullptr, 255);
    // This reference is read again after the callback is set, so the content has to keep its
    // painter until then.
    auto& painter = *static_cast<FixedPainter*>(content.painter);
    ASSERT_EQ(painter.painted.size(), 1u);
    EXPECT_EQ(painter.painted[0].first, (YRect{12, 11, 57, 38}));
    EXPECT_EQ(painter.painted[0].second, 127);

    // A paint callback takes over, and such content measures as its borders.
    int32_t calls = 0;
    content.paintCallback = [&calls](YDrawer&, const YRect&, uint8_t) { ++calls; };
    content.Measure(drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(content.GetMinimalWidth(drawer), 0);
    content.Paint(drawer, YRect{10, 10, 59, 39}, nullptr, 255);
    EXPECT_EQ(calls, 1);
    // The count is still 1, so the second paint went to the callback alone.
    EXPECT_EQ(painter.painted.size(), 1u);
}

TEST(YLabelContentTests, CopiesCloneAnOwnedPainterAndShareAGivenOne) {
    // Declared before the contents that point to it, so it is destroyed after them.
    FixedPainter given;
    YLabelContent shared, owned;
    shared.SetSharedPainter(&given);
    owned.SetPainter(std::make_unique<FixedPainter>());
    EXPECT_EQ(shared.contentFlags, YLabelContent::kOwnerDrawn);
    EXPECT_EQ(owned.contentFlags, YLabelContent::kOwnerDrawn | YLabelContent::kOwnsPainter);
    // Copying a shared painter copies the pointer; copying an owned one must give a separate
    // clone, held by the copy itself and not by the original.
    const YLabelContent sharedCopy(shared), ownedCopy(owned);
    EXPECT_EQ(sharedCopy.painter, &given);
    EXPECT_EQ(sharedCopy.ownedPainter.get(), nullptr);
    ASSERT_NE(ownedCopy.painter, nullptr);
    EXPECT_NE(ownedCopy.painter, owned.painter);
    EXPECT_EQ(ownedCopy.painter, ownedCopy.ownedPainter.get());
    // A reset leaves the given painter alone (its owner deletes it).
    shared.Reset();
    EXPECT_EQ(shared.painter, nullptr);
    // Reads the painter after the reset, which must have detached it without deleting it.
    EXPECT_TRUE(given.painted.empty());
}
