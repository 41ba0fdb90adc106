/*
 * Checks which basic drawing operations the compound painters break a job into. Recorder overrides
 * those operations and appends a line of text per call in place of drawing, so a test runs a
 * painter and compares the lines, their order and their coordinates. Rectangles include both end
 * points: 0,0,9,9 is ten pixels square. A recorder keeps its lines as long as it lives, so a test
 * that must start from an empty list makes a new one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "testing/YExpectThrows.h"

namespace YDrawerPaintingTestsDetail {

// Gives the four corners in the order x1, y1, x2, y2, as the expected strings spell them.
std::string Text(const YRect& r) {
    std::ostringstream out;
    out << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    return out.str();
}

// Records the operations the painters reach, one line each.
class Recorder : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::StretchBlt;
    // Overrides the integer overload. The real-number overload stays the inherited one and arrives
    // here with rounded corners, as the last test shows.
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
    // Takes a source position instead of a rectangle, because a blit does not scale; that is why
    // its line ends in two numbers.
    void BitBlt(YRect d, const YBitmap*, YPoint p, uint8_t, YMixingMode) override {
        calls.push_back("Blit " + Text(d) + " <- " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void FillRectangle(YRect d, const uint32_t& colour, YMixingMode) override {
        std::ostringstream out;
        // Hexadecimal output drops leading zeros, so a colour of 0x00FFFFFF is recorded as ffffff.
        out << "Fill " << Text(d) << " " << std::hex << colour;
        calls.push_back(out.str());
    }
    void Rectangle(YRect d, const uint32_t&, YMixingMode) override { calls.push_back("Outline " + Text(d)); }
    // The direction is printed after std::hex too, which makes no difference to the small values
    // used here.
    void FillRectangleGradient(YRect d, const uint32_t& a, const uint32_t& b, int32_t direction,
                               YMixingMode) override {
        std::ostringstream out;
        out << "Gradient " << Text(d) << " " << std::hex << a << " " << b << " " << direction;
        calls.push_back(out.str());
    }
    void FillCircle(YPoint c, int32_t radius, const uint32_t&, YMixingMode) override {
        // The clip rectangle is read at the moment of the call, because the painter may set
        // another one for the next circle.
        const YRect clip = GetClipRect();
        calls.push_back("Circle " + std::to_string(c.x) + "," + std::to_string(c.y) + " r" +
                        std::to_string(radius) + " in " + Text(clip));
    }
    void FillRoundRectangle(YRect d, int32_t corner, const uint32_t&, YMixingMode) override {
        calls.push_back("FillRound " + Text(d) + " " + std::to_string(corner));
    }
    void RoundRectangle(YRect d, int32_t corner, const uint32_t&, YMixingMode) override {
        calls.push_back("Round " + Text(d) + " " + std::to_string(corner));
    }
    void PolyLine(const YPoint* points, int32_t count, const YLinePen&, const YPoint&) override {
        std::string line = "PolyLine";
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        calls.push_back(line);
    }
    void FillPolygon(const YPoint* points, int32_t count, const uint32_t&, YMixingMode,
                     const YPoint&) override {
        std::string line = "Polygon";
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        calls.push_back(line);
    }
    std::vector<std::string> calls;
};

// Fill and gradient colour are the same opaque white, so a frame has a plain fill unless a test
// gives it another gradient colour. The border is opaque black.
YFrameDescription Frame(YRect r, int32_t type, int32_t width, int32_t corner = 0) {
    YFrameDescription f;
    f.rect = r;
    f.cornerType = type;
    f.borderWidth = width;
    f.cornerSize = corner;
    f.borderColor = 0xFF000000u;
    f.fillColor = f.gradientColor = 0xFFFFFFFFu;
    return f;
}

} // namespace YDrawerPaintingTestsDetail

using namespace YDrawerPaintingTestsDetail;

TEST(YDrawerPaintingTests, CentredAndExtendedBitmaps) {
    Recorder drawer;
    YBitmap bitmap(100, 50), empty;
    // A width of 5 around x = 10 starts at 10 - 5 / 2 = 8 and ends at 12. An even width of 4
    // cannot be centred exactly and takes 8 to 11.
    drawer.StretchBltCentered(YPoint{10, 10}, &bitmap, 5, 4, 255, YMixingMode::AlphaBlend);
    drawer.StretchBltCentered(YPoint{10, 10}, &bitmap, 4, 4, 255, YMixingMode::AlphaBlend);
    // The width grows from 100 to 200, so the scale is 2. The upper 40 source rows take 80 target
    // rows, and the bottom 10 are stretched over the remaining 220.
    drawer.PaintBitmapExtended(YRect{0, 0, 199, 299}, &bitmap, 10, 0u, 255, YMixingMode::AlphaBlend);
    // Without a stretched bottom part the whole bitmap takes 100 rows and the rest is filled. The
    // opacity scales the alpha of the fill: 0x80 * 128 / 255 = 64, or 0x40.
    drawer.PaintBitmapExtended(YRect{0, 0, 199, 299}, &bitmap, 0, 0x80102030u, 128, YMixingMode::AlphaBlend);
    // A bitmap without pixels draws nothing, not even the fill, so the expected list ends with the
    // call before.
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
    // Layouts 0 to 3 select an operation each, while 4, 5 and 12 record nothing. 12 contains the 8
    // that is refused below, but together with 4 it passes silently.
    for (uint8_t layout : {0, 1, 2, 3, 4, 5, 12})
        drawer.PaintBitmapByLayout(YRect{0, 0, 9, 9}, &bitmap, YRect{0, 0, 3, 3}, layout, 255,
                                   YMixingMode::AlphaBlend);
    const std::vector<std::string> expected = {"Stretch 0,0,9,9 <- 0,0,3,3", "StretchV 0,0,9,9 <- 0,0,3,3",
                                               "StretchH 0,0,9,9 <- 0,0,3,3", "Pattern 0,0,9,9 <- 0,0,3,3"};
    EXPECT_EQ(drawer.calls, expected);
    ExpectThrows(
        [&] { drawer.PaintBitmapByLayout(YRect{}, &bitmap, YRect{}, 8, 255, YMixingMode::AlphaBlend); },
        "Invalid bitmap layout flags specified for processing.", 0);
    // A bitmap without pixels returns before the layout is judged, so even 8 does not throw.
    EXPECT_NO_THROW(drawer.PaintBitmapByLayout(YRect{}, &empty, YRect{}, 8, 255, YMixingMode::AlphaBlend));
    EXPECT_EQ(FindBitmapLayout(YString::Static("vpattern")), 2);
}

TEST(YDrawerPaintingTests, NineSliceBordersKeepOrScale) {
    YBitmap bitmap(30, 30);
    const YRect whole{0, 0, 29, 29};
    {
        Recorder drawer;
        // The target is as large as the source and the scale is 1, so one blit replaces the nine
        // parts.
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
        // Four corners, four sides and the centre. At scale 2 the border of 8 takes 16 pixels,
        // which leaves 16 to 83 for the centre, painted last.
        ASSERT_EQ(drawer.calls.size(), 9u);
        EXPECT_EQ(drawer.calls[2], "Stretch 0,0,15,15 <- 0,0,7,7");
        EXPECT_EQ(drawer.calls[8], "Stretch 16,16,83,83 <- 8,8,21,21");
    }
    {
        Recorder drawer;
        // Two borders of 8 do not fit into a width of 10, so the scale drops to (10 - 1) / 16 =
        // 0.5625. A corner then measures 8 * 0.5625 = 4.5, cut to 4 pixels.
        EXPECT_DOUBLE_EQ(drawer.PaintBitmapBorderScaled(YRect{0, 0, 9, 39}, &bitmap, whole, YPoint{8, 8}, 0,
                                                        0, 0, 255, YMixingMode::AlphaBlend, 1),
                         0.5625);
        EXPECT_EQ(drawer.calls[2], "Stretch 0,0,3,3 <- 0,0,7,7");
    }
    {
        // Unscaled corners are blitted; a vertical border of 0 leaves out the top and bottom.
        Recorder drawer;
        // The three numbers after the border are layouts: a 3 repeats the centre as a pattern, and
        // the final 1 stretches the side columns vertically.
        drawer.PaintBitmapBorderScaled(YRect{0, 0, 59, 59}, &bitmap, whole, YPoint{8, 0}, 3, 3, 1, 255,
                                       YMixingMode::AlphaBlend, 1);
        const std::vector<std::string> expected = {"StretchV 0,0,7,59 <- 0,0,7,29",
                                                   "StretchV 52,0,59,59 <- 22,0,29,29",
                                                   "Pattern 8,0,51,59 <- 8,0,21,29"};
        EXPECT_EQ(drawer.calls, expected);
    }
}

TEST(YDrawerPaintingTests, FramesByCornerType) {
    struct Case {
        YFrameDescription frame;
        std::vector<std::string> calls;
    };
    // With alpha 0 in both border and fill the painter has nothing to show and must not call any
    // operation.
    YFrameDescription none = Frame(YRect{0, 0, 9, 9}, 0, 1);
    none.borderColor = none.fillColor = 0x00FFFFFFu;
    YFrameDescription gradient = Frame(YRect{0, 0, 9, 9}, 0, 0);
    gradient.gradientColor = 0x00FFFFFFu;
    // Type 6 runs to the second colour and back, so it is painted as two halves, columns 0 to 4
    // and 5 to 9, with the colours swapped.
    gradient.gradientType = 6;
    // Fills are inset by the border width. Borders of straight frames are split into bars that do
    // not overlap: the side bars take the full height and the top and bottom bars fit between
    // them, so a translucent border would not darken at the corners. Type 9 cuts the corners into
    // an octagon, whose outline repeats the first point to close. Type 10 steps its corners in row
    // by row, starting at columns 2, 1 and 0.
    for (const Case& c :
         {Case{none, {}}, Case{Frame(YRect{0, 0, 9, 9}, 0, 1), {"Fill 1,1,8,8 ffffffff", "Outline 0,0,9,9"}},
          Case{Frame(YRect{0, 0, 9, 9}, 0, 3),
               {"Fill 3,3,6,6 ffffffff", "Fill 0,0,2,9 ff000000", "Fill 7,0,9,9 ff000000",
                "Fill 3,0,6,2 ff000000", "Fill 3,7,6,9 ff000000"}},
          Case{Frame(YRect{0, 0, 99, 19}, 3, 2), {"Fill 2,2,97,17 ffffffff", "Fill 0,2,1,17 ff000000"}},
          Case{Frame(YRect{0, 0, 99, 19}, 1, 2, 0),
               {"Fill 2,2,97,17 ffffffff", "Fill 0,0,1,19 ff000000", "Fill 98,0,99,19 ff000000",
                "Fill 2,0,97,1 ff000000", "Fill 2,18,97,19 ff000000"}},
          Case{Frame(YRect{0, 0, 9, 9}, 1, 2, 3), {"FillRound 0,0,9,9 3", "Round 0,0,9,9 3"}},
          Case{Frame(YRect{0, 0, 20, 10}, 9, 1, 4),
               {"Polygon 0,4 0,6 4,10 16,10 20,6 20,4 16,0 4,0",
                "PolyLine 0,4 0,6 4,10 16,10 20,6 20,4 16,0 4,0 0,4"}},
          Case{Frame(YRect{0, 0, 20, 10}, 9, 4, 4), {"Fill 4,4,16,6 ffffffff"}},
          Case{Frame(YRect{0, 0, 20, 20}, 10, 3),
               {"Fill 3,3,17,17 ffffffff", "Fill 2,0,18,0 ff000000", "Fill 2,20,18,20 ff000000",
                "Fill 1,1,19,1 ff000000", "Fill 1,19,19,19 ff000000", "Fill 0,2,20,2 ff000000",
                "Fill 0,18,20,18 ff000000", "Fill 0,3,2,17 ff000000", "Fill 18,3,20,17 ff000000"}},
          Case{gradient,
               {"Gradient 0,0,4,9 ffffffff ffffff 1", "Gradient 5,0,9,9 ffffff ffffffff 1",
                "Outline 0,0,9,9"}}}) {
        // A new recorder per case keeps the calls of one frame out of the next comparison.
        Recorder drawer;
        drawer.PaintFrame(c.frame);
        EXPECT_EQ(drawer.calls, c.calls) << c.frame.cornerType << " " << c.frame.borderWidth;
    }
}

TEST(YDrawerPaintingTests, RoundExteriorCornersClipToTheirSquares) {
    YBitmap target(40, 40);
    struct ClipRecorder : Recorder {
        // The two overrides below pass the clip rectangle on to a real bitmap, so what the painter
        // sets is cut to the bitmap and can be read back when a circle is recorded.
        explicit ClipRecorder(YBitmap* t) { target = t; }
        YBitmap* target;
        YRect GetClipRect() override { return target->GetClipRect(); }
        void SetClipRect(YRect r) override { target->SetClipRect(r); }
    } clipped(&target);
    clipped.PaintFrame(Frame(YRect{0, 0, 39, 39}, 2, 4));
    // Guards the indexing below; call 0 comes before the circles.
    ASSERT_GE(clipped.calls.size(), 5u);
    // The circle is centred 4 pixels inside the frame, but the clip lets through just the 4 x 4
    // corner square, so one quarter of the disc is painted. On the right that square is 36 to 39,
    // around a centre at 35.
    EXPECT_EQ(clipped.calls[1], "Circle 4,4 r4 in 0,0,3,3");
    EXPECT_EQ(clipped.calls[4], "Circle 35,4 r4 in 36,0,39,3");
    // The clip rectangle set for the corners must be put back when the painter is done.
    EXPECT_EQ(target.GetClipRect(), (YRect{0, 0, 39, 39}));
    EXPECT_EQ(FindFrameCornerType(YString::Static("round left & right line")), 5);
    EXPECT_EQ(FindGradientType(YString::Static("Horizontal double inverted")), 7);
}

TEST(YDrawerPaintingTests, RealStretchCornersBeyondThirtyTwoBitsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    Recorder drawer;
    // Not a number, infinity, 2147483647.5, which rounds up to 2^31, and a value below INT32_MIN
    // have no 32-bit equivalent. Converting such a value would be undefined, so the range must be
    // checked first.
    for (const YRectF& r : {YRectF{nan, 0, 4, 4}, YRectF{0, inf, 4, 4}, YRectF{0, 0, 2147483647.5, 4},
                            YRectF{0, 0, 4, -2147483649.0}})
        drawer.StretchBlt(r, nullptr, YRect{}, 255, YMixingMode::AlphaBlend);
    EXPECT_TRUE(drawer.calls.empty());
    // These corners lie slightly outside the range as real numbers but round to the two limits, so
    // they must still be drawn. The test has to follow the rounding, not precede it.
    drawer.StretchBlt(YRectF{-2147483648.4, 0, 2147483647.4, 4}, nullptr, YRect{0, 0, 1, 1}, 255,
                      YMixingMode::AlphaBlend);
    EXPECT_EQ(drawer.calls, std::vector<std::string>{"Stretch -2147483648,0,2147483647,4 <- 0,0,1,1"});
}
