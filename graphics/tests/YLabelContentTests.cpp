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
    ~LabelDrawer() override {
        font.Clear();
        YFont::ShutdownLibrary();
    }
    YFont* GetFont(int32_t) override { return &font; }
    int32_t GetMetric(int32_t index) override { return index == 0 ? 4 : index == 1 ? 3 : index == 2 ? 2 : 1; }
    uint32_t GetColor(int32_t) override { return 0xFF000000u; }
    YRect GetClipRect() override { return YRect{0, 0, 999, 999}; }
    void SetClipRect(YRect) override {}
    using YDrawerToYBitmap::AlignedTextOut;
    void AlignedTextOut(YFont*, YRect r, const YString& text, uint8_t, const uint32_t&,
                        YMixingMode) override {
        texts.push_back({r, text.ToUtf8()});
    }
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
    const int32_t cell = drawer.font.GetTextWidth(YString::Static("a"));
    YLabelContent empty;
    empty.SetText(YString());
    int32_t w = 0, h = 0;
    empty.Measure(drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 2 + line);

    YLabelContent hashed;
    hashed.SetText(YString::Static("a # b"));
    hashed.Measure(drawer, w, h);
    EXPECT_EQ(w, 3 * cell + 4);

    YBitmap icon(10, 6);
    YLabelContent above;
    above.SetText(YString::Static("ab cd"));
    above.SetBitmap(&icon);
    above.imagePosition = YLabelContent::kAbove;
    int32_t widest = 0;
    const int32_t textHeight = line;
    EXPECT_EQ(above.GetHeightForWidth(drawer, 100, &widest), textHeight + 3 + 6 + 2);
    EXPECT_EQ(widest, std::max(10, 5 * cell) + 4);

    YLabelContent wrapping, single;
    wrapping.SetText(YString::Static("abc de"));
    single.SetText(YString::Static("abc de"));
    single.formatFlags = 0x18;
    EXPECT_EQ(wrapping.GetMinimalWidth(drawer), 3 * cell + 4);
    EXPECT_EQ(single.GetMinimalWidth(drawer), 6 * cell + 4);
}

TEST(YLabelContentTests, PaintsTextBesideTheImage) {
    LabelDrawer drawer;
    YBitmap icon(10, 6);
    YLabelContent content;
    content.SetText(YString::Static("Gain"));
    content.SetBitmap(&icon);
    content.imagePosition = YLabelContent::kRight;
    content.Paint(drawer, YRect{0, 0, 99, 19}, nullptr, 255);
    ASSERT_EQ(drawer.texts.size(), 1u);
    ASSERT_EQ(drawer.images.size(), 1u);
    // Left,top (5) takes the whole rectangle less the borders (2, 1).
    EXPECT_EQ(drawer.texts[0].first, (YRect{2, 1, 97 - 4 - 10, 18}));
    EXPECT_EQ(drawer.images[0].x2, 97);
    EXPECT_EQ(drawer.images[0].x1, 88);
}

TEST(YLabelContentTests, CopiesShareTheOwnedImage) {
    auto image = std::make_shared<YBitmap>(4, 4);
    std::unique_ptr<YLabelContent> original = std::make_unique<YLabelContent>();
    original->SetOwnedImage(image);
    YLabelContent copy(*original);
    image.reset();
    original.reset();
    ASSERT_NE(copy.image, nullptr);
    EXPECT_EQ(static_cast<const YBitmap*>(copy.image)->GetWidth(), 4);
    EXPECT_EQ(copy.ownedImage.use_count(), 1);
}

TEST(YLabelContentTests, ReadsDescriptionAttributes) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> attributes;
        int32_t kind, index, alignment, font;
    };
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
        content.ReadAttributes(item, [](const YString& name) { return name == "gear" ? 7 : -1; });
        EXPECT_EQ(content.alignment, c.alignment);
        EXPECT_EQ(content.fontIndex, c.font);
        if (c.kind != 0) {
            EXPECT_EQ(content.imageKind, c.kind);
            EXPECT_EQ(content.imageIndex, c.index);
        }
    }
}
