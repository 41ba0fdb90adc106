#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "testing/YExpectThrows.h"

namespace YDrawerPaintingTestsDetail {

std::string Text(const YRect& r) {
    std::ostringstream out;
    out << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    return out.str();
}

// Records the operations the painters reach, one line each.
class Recorder : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::StretchBlt;
    void StretchBlt(YRect d, const YBitmap*, YRect s, uint8_t, YMixingMode) override {
        calls.push_back("Stretch " + Text(d) + " <- " + Text(s));
    }
    void StretchBltH(YRect d, const YBitmap*, YRect s, uint8_t, YMixingMode) override {
        calls.push_back("StretchH " + Text(d) + " <- " + Text(s));
    }
    void StretchBltV(YRect d, const YBitmap*, YRect s, uint8_t, YMixingMode) override {
        calls.push_back("StretchV " + Text(d) + " <- " + Text(s));
    }
    void PatBlt(YRect d, const YBitmap*, YRect s, uint8_t, YMixingMode) override {
        calls.push_back("Pattern " + Text(d) + " <- " + Text(s));
    }
    void BitBlt(YRect d, const YBitmap*, YPoint p, uint8_t, YMixingMode) override {
        calls.push_back("Blit " + Text(d) + " <- " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void FillRectangle(YRect d, const uint32_t& colour, YMixingMode) override {
        std::ostringstream out;
        out << "Fill " << Text(d) << " " << std::hex << colour;
        calls.push_back(out.str());
    }
    std::vector<std::string> calls;
};

} // namespace YDrawerPaintingTestsDetail

using namespace YDrawerPaintingTestsDetail;

TEST(YDrawerPaintingTests, CentredAndExtendedBitmaps) {
    Recorder drawer;
    YBitmap bitmap(100, 50), empty;
    drawer.StretchBltCentered(YPoint{10, 10}, &bitmap, 5, 4, 255, YMixingMode::AlphaBlend);
    drawer.StretchBltCentered(YPoint{10, 10}, &bitmap, 4, 4, 255, YMixingMode::AlphaBlend);
    drawer.PaintBitmapExtended(YRect{0, 0, 199, 299}, &bitmap, 10, 0u, 255, YMixingMode::AlphaBlend);
    drawer.PaintBitmapExtended(YRect{0, 0, 199, 299}, &bitmap, 0, 0x80102030u, 128, YMixingMode::AlphaBlend);
    drawer.PaintBitmapExtended(YRect{0, 0, 199, 299}, &empty, 0, 0x80102030u, 128, YMixingMode::AlphaBlend);
    const std::vector<std::string> expected = {
        "Stretch 8,8,12,11 <- 0,0,99,49",  "Stretch 8,8,11,11 <- 0,0,99,49",
        "Stretch 0,0,199,79 <- 0,0,99,39", "Stretch 0,80,199,299 <- 0,40,99,49",
        "Stretch 0,0,199,99 <- 0,0,99,49", "Fill 0,100,199,299 40102030"};
    EXPECT_EQ(drawer.calls, expected);
}

TEST(YDrawerPaintingTests, LayoutsChooseTheirOperation) {
    Recorder drawer;
    YBitmap bitmap(4, 4), empty;
    for (uint8_t layout : {0, 1, 2, 3, 4, 5, 12})
        drawer.PaintBitmapByLayout(YRect{0, 0, 9, 9}, &bitmap, YRect{0, 0, 3, 3}, layout, 255,
                                   YMixingMode::AlphaBlend);
    const std::vector<std::string> expected = {"Stretch 0,0,9,9 <- 0,0,3,3", "StretchV 0,0,9,9 <- 0,0,3,3",
                                               "StretchH 0,0,9,9 <- 0,0,3,3", "Pattern 0,0,9,9 <- 0,0,3,3"};
    EXPECT_EQ(drawer.calls, expected);
    ExpectThrows(
        [&] { drawer.PaintBitmapByLayout(YRect{}, &bitmap, YRect{}, 8, 255, YMixingMode::AlphaBlend); },
        "Invalid bitmap layout flags specified for processing.", 0);
    EXPECT_NO_THROW(drawer.PaintBitmapByLayout(YRect{}, &empty, YRect{}, 8, 255, YMixingMode::AlphaBlend));
    EXPECT_EQ(FindBitmapLayout(YString::Static("vpattern")), 2);
}

TEST(YDrawerPaintingTests, NineSliceBordersKeepOrScale) {
    YBitmap bitmap(30, 30);
    const YRect whole{0, 0, 29, 29};
    {
        Recorder drawer;
        EXPECT_EQ(drawer.PaintBitmapBorderScaled(YRect{5, 5, 34, 34}, &bitmap, whole, YPoint{8, 8}, 0, 0, 0,
                                                 255, YMixingMode::AlphaBlend, 1),
                  1.0);
        EXPECT_EQ(drawer.calls, std::vector<std::string>{"Blit 5,5,34,34 <- 0,0"});
    }
    {
        Recorder drawer;
        EXPECT_EQ(drawer.PaintBitmapBorderScaled(YRect{0, 0, 99, 99}, &bitmap, whole, YPoint{8, 8}, 0, 0, 0,
                                                 255, YMixingMode::AlphaBlend, 2),
                  2.0);
        ASSERT_EQ(drawer.calls.size(), 9u);
        EXPECT_EQ(drawer.calls[2], "Stretch 0,0,15,15 <- 0,0,7,7");
        EXPECT_EQ(drawer.calls[8], "Stretch 16,16,83,83 <- 8,8,21,21");
    }
    {
        Recorder drawer;
        EXPECT_DOUBLE_EQ(drawer.PaintBitmapBorderScaled(YRect{0, 0, 9, 39}, &bitmap, whole, YPoint{8, 8}, 0,
                                                        0, 0, 255, YMixingMode::AlphaBlend, 1),
                         0.5625);
        EXPECT_EQ(drawer.calls[2], "Stretch 0,0,3,3 <- 0,0,7,7");
    }
    {
        // Unscaled corners are blitted; a vertical border of 0 leaves out the top and bottom.
        Recorder drawer;
        drawer.PaintBitmapBorderScaled(YRect{0, 0, 59, 59}, &bitmap, whole, YPoint{8, 0}, 3, 3, 1, 255,
                                       YMixingMode::AlphaBlend, 1);
        const std::vector<std::string> expected = {"StretchV 0,0,7,59 <- 0,0,7,29",
                                                   "StretchV 52,0,59,59 <- 22,0,29,29",
                                                   "Pattern 8,0,51,59 <- 8,0,21,29"};
        EXPECT_EQ(drawer.calls, expected);
    }
}
