/*
 * Checks how two value-bearing style elements, a tracker and a knob, are read from XML, laid out
 * and painted, without opening a window. Elements are parsed through ItemOf and Read or filled by
 * hand with SolidState, then painted through a software drawer into a small YBitmap whose pixels
 * are compared with worked-out colours. ValueControl is the control being painted and supplies the
 * value. Solid images in distinct colours let a pixel tell which layer was painted last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleKnobElement.h"
#include "gui/style/YStyleTrackerElement.h"
#include "gui/style/YStyledControl.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace style_value_element_tests {
using namespace YStyleTestPack;

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kPointer = 0xFFFF0000u;

// A knob or tracker with a value, painted through the style's records.
class ValueControl : public YControl, public YStyledControl {
public:
    // The control has no parent and gets its size directly, since no layout or native window takes
    // part. The value is set through SetNormalized, so a test gives it as a fraction of the range,
    // 0.5 being the middle.
    ValueControl(YPoint extent, double normalized)
        : YControl(nullptr, YString("value")), value(YValueCell<double>(0), 0, 1) {
        size = extent;
        value.SetNormalized(normalized);
    }
    // The method is const but has to return a pointer to a mutable value, hence the cast. The
    // pointer refers to a member and is good only while the control lives.
    YValueBase* GetStyleValue() const override { return const_cast<YValue*>(&value); }
    YValue value;
};

// A state with a solid image of the size.
void SolidState(YStyleElement& e, int32_t w, int32_t h, uint32_t colour) {
    // Adds one image to the normal state and fills in the sizes and the defined mark by hand,
    // since no XML is read here to set them.
    YStyleStateImage& n = e.states[YStyleElement::kNormal];
    YStyleImage& image = n.images.Add();
    image.bitmap = Solid(w, h, colour);
    // Tiled: the pixels repeat exactly (a filtered stretch would not).
    image.fill = image.hfill = image.vfill = YBitmapLayout::Pattern;
    n.firstImageSize = {w, h};
    n.width = w;
    n.height = h;
    n.defined = 1;
}

// Parses one tracker and returns it by value. The XML item ends with this function, so a caller
// has only what Read put in the element.
YStyleTrackerElement TrackerOf(const std::string& xml, YStyle& style) {
    auto item = ItemOf(xml);
    YStyleTrackerElement t;
    t.Read(*item, style);
    return t;
}

} // namespace

// Each case gives a track rectangle with inclusive corners and the geometry expected from it.
// Borders add up: 4 and 2 move the ends of 0 .. 99 to 6 and 93. A pointer keeps half its width,
// rounded down, free at both ends, so a width of 9 gives 4 and 95 and a width of 4 gives 2 and 97.
TEST(YStyleValueElementTests, TrackerGeometryFollowsBordersValueButtonAndPointer) {
    YStyle style;
    const struct {
        const char* name;
        const char* xml;
        bool vertical;
        YRect r;
        // A vertical track runs upwards, so its start is the larger number: with the button on
        // rows 83 .. 99 it goes from 82 to 0.
        int32_t start, end;
        // The corners {0, 0, -1, -1} stand for no button. In the 120 wide track the button's left
        // side is 119 - 80 = 39 and the track ends one column before it, at 38; in the 100 wide
        // track the same button is dropped and the track keeps its full length.
        YRect valueButton;
        // Resizing to a track 10 high doubles a 4 x 5 pointer, and the width expected is 9, one
        // more than 4 x 2. Without a height there is no ratio to scale by, so the width stays 4
        // and the height is the track's.
        YPoint pointer;
    } cases[] = {
        {"borders",
         "<t bordersize=\"4\" valuebordersize=\"2\"/>",
         false,
         {0, 0, 99, 9},
         6,
         93,
         {0, 0, -1, -1},
         {0, 0}},
        {"no room for the value button",
         "<t enablevaluebutton=\"1\"><valuebutton><normal width=\"80\"/></valuebutton></t>",
         false,
         {0, 0, 99, 9},
         0,
         99,
         {0, 0, -1, -1},
         {0, 0}},
        {"value button on the right",
         "<t enablevaluebutton=\"1\"><valuebutton><normal width=\"80\"/></valuebutton></t>",
         false,
         {0, 0, 119, 9},
         0,
         38,
         {39, 0, 119, 9},
         {0, 0}},
        {"a vertical value button at least 16 high",
         "<t enablevaluebutton=\"1\"><valuebutton><normal height=\"4\"/></valuebutton></t>",
         true,
         {0, 0, 9, 99},
         82,
         0,
         {0, 83, 9, 99},
         {0, 0}},
        {"pointer stretched to the track height",
         "<t enablepointer=\"1\"><pointer><normal width=\"4\" height=\"5\"/></pointer></t>",
         false,
         {0, 0, 99, 9},
         4,
         95,
         {0, 0, -1, -1},
         {9, 10}},
        {"pointer kept without resize",
         "<t enablepointer=\"1\" resizepointery=\"0\"><pointer><normal width=\"4\" "
         "height=\"5\"/></pointer></t>",
         false,
         {0, 0, 99, 9},
         2,
         97,
         {0, 0, -1, -1},
         {4, 5}},
        {"a pointer without height is not resized",
         "<t enablepointer=\"1\"><pointer><normal width=\"4\"/></pointer></t>",
         false,
         {0, 0, 99, 9},
         2,
         97,
         {0, 0, -1, -1},
         {4, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YStyleTrackerElement t = TrackerOf(c.xml, style);
        t.vertical = c.vertical;
        const auto g = t.GetGeometry(style, c.r, true);
        EXPECT_EQ(g.start, c.start);
        EXPECT_EQ(g.end, c.end);
        EXPECT_EQ(g.valueButton, c.valueButton);
        EXPECT_EQ(g.pointerSize, c.pointer);
    }
    // A track whose start is its end stands for no value at all.
    YStyleTrackerElement::Geometry none;
    // Equal ends would mean dividing by a length of zero, so ValueAt has to answer 0 here.
    none.start = none.end = 5;
    EXPECT_EQ(YStyleTrackerElement::ValueAt(none, 9), 0.0);
    YStyleTrackerElement::Geometry track;
    track.start = 10;
    track.end = 110;
    // (160 - 10) / (110 - 10) = 1.5: ValueAt does not clamp, so a position past the end gives more
    // than 1 and a caller that needs the range has to limit it.
    EXPECT_DOUBLE_EQ(YStyleTrackerElement::ValueAt(track, 160), 1.5);
}

// Overlay 1 blends the half transparent selector over the track; overlay 0 leaves the track out
// below it, so the selector blends with the black of the bitmap.
TEST(YStyleValueElementTests, TheTrackerMarksTheRangeFromItsStartToTheValueWithTheSelector) {
    YStyle style;
    const uint32_t kTrack = 0xFF202020u, kMarked = 0xFF00C000u;
    for (const int32_t overlay : {0, 1}) {
        SCOPED_TRACE(overlay);
        YStyleTrackerElement t;
        t.selectorOverlay = overlay;
        SolidState(t.image, 4, 4, kTrack);
        SolidState(t.selector, 4, 4, kMarked);
        // Half transparent selector: over the track or over nothing.
        t.selector.states[YStyleElement::kNormal].images[0].bitmap = Solid(4, 4, 0x8000C000u);
        ValueControl control({120, 6}, 0.5);
        YBitmap target = Solid(120, 6, kBlack);
        YDrawerToYBitmap drawer(&target);
        EXPECT_TRUE(t.Paint(style, control, drawer, YStyleTrackerElement::kNoValue, 0.5, YRect{10, 0, 110, 5},
                            0x01, false));
        // pos(0.5) = 10 + trunc(99 x 0.5) = 59: the columns 10 .. 59 are marked.
        const uint32_t over = overlay ? 0xFF0F6F0Fu : 0xFF006000u;
        // Alpha 0x80 weighs the selector by 128 and what lies below by 127, over 256. Green over
        // the track is (192 x 128 + 32 x 127) / 256 = 111, or 0x6F; over black it is 192 x 128 /
        // 256 = 96, or 0x60.
        EXPECT_EQ(target.At(10, 2), over);
        EXPECT_EQ(target.At(59, 2), over);
        EXPECT_EQ(target.At(60, 2), kTrack);
        EXPECT_EQ(target.At(110, 2), kTrack);
        EXPECT_EQ(target.At(5, 2), kBlack);
    }
}

TEST(YStyleValueElementTests, ATrackerPaintsTheValueBarUnderItsPointerAndAProgressBarNoPointer) {
    YStyle style;
    class Overlaid : public ValueControl {
    public:
        using ValueControl::ValueControl;
        // Covers the whole track in Copy mode and so wipes out what was painted before it. Pointer
        // pixels that survive were painted after this call, which is the order under test.
        void PaintValueOverlay(YDrawer& drawer) override {
            ++overlays;
            drawer.FillRectangle({0, 0, 119, 5}, 0xFF0000FFu, YMixingMode::Copy);
        }
        int32_t overlays = 0;
    };
    YStyleTrackerElement t = TrackerOf("<t enablepointer=\"1\" resizepointery=\"0\"/>", style);
    // Set after the read, since the XML gives the pointer neither size nor picture. Its width of 4
    // is what moves the ends of the track to 2 and 117.
    SolidState(t.pointer, 4, 6, kPointer);
    t.pointer.states[YStyleElement::kNormal].defined = 1;
    Overlaid control({120, 6}, 0.5);
    YBitmap target = Solid(120, 6, kBlack);
    YDrawerToYBitmap drawer(&target);
    EXPECT_FALSE(t.Paint(style, control, drawer, YStyleTrackerElement::kNoValue, 0.5, YRect{0, 0, 119, 5},
                         0x01, false));
    EXPECT_EQ(control.overlays, 1);
    // start 2, end 117: pos(0.5) = 2 + trunc(114 x 0.5) = 59; the pointer 4 wide centred there.
    EXPECT_EQ(target.At(57, 3), kPointer);
    EXPECT_EQ(target.At(60, 3), kPointer);
    EXPECT_EQ(target.At(56, 3), 0xFF0000FFu);
    EXPECT_EQ(target.At(61, 3), 0xFF0000FFu);

    // With control type 21, and 0 in place of kNoValue, Paint returns true and must not call the
    // overlay again, so the count stays at 1.
    control.controlType = 21;
    EXPECT_TRUE(t.Paint(style, control, drawer, 0, 0.5, YRect{0, 0, 119, 5}, 0x01, false));
    EXPECT_EQ(control.overlays, 1);
}

// The sweep covers 270 degrees: U = -pi/4 + value x 3pi/2. For value 0 both offsets come from 20 x
// 0.707 = 14.1, cut to 14 and halved to 7, which puts the pointer at (12, 26), lower left because
// y grows downwards.
TEST(YStyleValueElementTests, TheKnobPointerSweepsFromLowerLeftOverTheTopToLowerRight) {
    YStyle style;
    const struct {
        const char* name;
        double value;
        double angle; // U of the pointer, radians
    } cases[] = {{"value 0", 0.0, std::numbers::pi / 4 - std::numbers::pi / 2},
                 {"value 0.5", 0.5, std::numbers::pi / 2},
                 {"value 1", 1.0, std::numbers::pi + std::numbers::pi / 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YStyleKnobElement k;
        auto item = ItemOf("<knob enablepointer=\"1\"/>");
        k.Read(*item, style, false);
        // A 40 x 40 face strip of one frame, a 3 x 3 pointer.
        YStyleStateImage& face = k.face.states[YStyleElement::kNormal];
        SolidState(k.face, 40, 40, 0xFF303030u);
        // These links point into k itself, so k must be neither moved nor copied between here and
        // Paint.
        face.value = &k.currentValue;
        face.secondValue = &k.origin;
        SolidState(k.selector, 3, 3, kPointer);
        ValueControl control({40, 40}, c.value);
        YBitmap target = Solid(40, 40, kBlack);
        YDrawerToYBitmap drawer(&target);
        k.Paint(style, drawer, control, 0x01);
        // Centre (19, 19); offsets of trunc(-cos U x 20) x 0.5 and trunc(-sin U x 20) x 0.5, to even.
        const int32_t dx = int32_t(std::nearbyint(std::trunc(-std::cos(c.angle) * 20) * 0.5));
        const int32_t dy = int32_t(std::nearbyint(std::trunc(-std::sin(c.angle) * 20) * 0.5));
        const int32_t x = 19 + dx, y = 19 + dy;
        // Compares the whole picture, so a stray pointer pixel anywhere is caught. ASSERT stops at
        // the first wrong pixel instead of reporting up to 1600 of them.
        for (int32_t py = 0; py < 40; ++py)
            for (int32_t px = 0; px < 40; ++px) {
                const bool in = px >= x - 1 && px <= x + 1 && py >= y - 1 && py <= y + 1;
                ASSERT_EQ(target.At(px, py), in ? kPointer : 0xFF303030u) << px << "," << py;
            }
        if (c.value == 0.5) {
            EXPECT_EQ(x, 19);
            EXPECT_EQ(y, 9); // a quarter of the face height above the centre
        }
    }
}

// Font names turn into numbers regardless of case, LARGE2 into 5 and bold into 1, while a missing
// label font takes a default that depends on the rotator flag: 1 for a knob, 4 for a rotator.
TEST(YStyleValueElementTests, KnobItemsReadTheirFontsValueButtonAndCentreFace) {
    YStyle style;
    const struct {
        const char* name;
        const char* xml;
        bool rotator;
        int32_t labelFont, unitsFont;
        // The flag and the centre picture are not enough: without an image item for the outer face
        // the result is false.
        bool centerFace;
        // 0 means that the width is not checked in this case.
        int32_t valueButtonWidth;
    } cases[] = {
        {"defaults of a knob", "<knob/>", false, 1, 0, false, 0},
        {"defaults of a rotator", "<knob/>", true, 4, 0, false, 0},
        {"font names in any case", "<knob fontlabel=\"LARGE2\" fontunits=\"bold\"/>", false, 5, 1, false, 0},
        {"an empty or colour font name is 0", "<knob fontlabel=\"\" fontunits=\"red\"/>", false, 0, 0, false,
         0},
        {"a centre face needs the face", "<knob hascenterimage=\"1\"><imagecenter/></knob>", false, 1, 0,
         false, 0},
        {"a centre face", "<knob hascenterimage=\"1\"><image/><imagecenter/></knob>", false, 1, 0, true, 0},
        {"a narrow value button is 60 wide",
         "<knob enablevaluebutton=\"1\"><valuebutton><normal width=\"40\"/></valuebutton></knob>", false, 1,
         0, false, 60},
        {"a wide value button keeps its width",
         "<knob enablevaluebutton=\"1\"><valuebutton><normal width=\"80\"/></valuebutton></knob>", false, 1,
         0, false, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = ItemOf(c.xml);
        YStyleKnobElement k;
        k.Read(*item, style, c.rotator);
        EXPECT_EQ(k.labelFont, c.labelFont);
        EXPECT_EQ(k.unitsFont, c.unitsFont);
        EXPECT_EQ(k.hasCenterFace, c.centerFace);
        if (c.valueButtonWidth) {
            EXPECT_EQ(k.valueButton.states[YStyleElement::kNormal].width, c.valueButtonWidth);
        }
    }
}

} // namespace style_value_element_tests
