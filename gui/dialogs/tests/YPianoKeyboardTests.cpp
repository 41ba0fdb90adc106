#include "gui/dialogs/YPianoKeyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

namespace YPianoKeyboardTestsDetail {

// A keyboard painted by the software drawer at scale 1 onto black.
struct Painted {
    YTestGUIFixture gui;
    YPianoKeyboard piano;
    YBitmap shot;
    Painted(int32_t scrollKind, YPoint size)
        : piano(gui.module.GetContextControl(), YString("Piano"), scrollKind), shot(size.x, size.y) {
        piano.size = size;
    }
    void Paint() {
        for (int32_t y = 0; y < shot.GetHeight(); y++)
            for (int32_t x = 0; x < shot.GetWidth(); x++) shot.At(x, y) = 0xFF000000u;
        YDrawerToYBitmap drawer(&shot);
        drawer.SetClipRect({0, 0, shot.GetWidth() - 1, shot.GetHeight() - 1});
        piano.Paint(drawer);
    }
    uint32_t At(int32_t x, int32_t y) { return shot.At(x, y) & 0x00FFFFFFu; }
    void Save(const std::string& name) {
        SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath(name + ".png")));
    }
    void Press(int32_t type, int32_t x, int32_t y, int32_t wheel = 0) {
        YInputEvent event;
        event.Control = &piano;
        event.Type = type;
        event.X = x;
        event.Y = y;
        event.WheelDelta = wheel;
        piano.OnEvent(event);
    }
};

} // namespace YPianoKeyboardTestsDetail

using namespace YPianoKeyboardTestsDetail;

TEST(YPianoKeyboardTests, KeyRectanglesAtZoomOneAndScaleOne) {
    Painted p(1, {1000, 60});
    p.piano.Options &= uint8_t(~YPianoKeyboard::kOctaveLabels);
    p.Paint();
    struct Case {
        int32_t key;
        YRect upper, lower;
    };
    // 60 rows: the upper part is rows 0..39, the lower 40..59.
    for (const Case& c : std::vector<Case>{{0, {0, 0, 9, 39}, {0, 40, 14, 59}},
                                           {1, {10, 0, 19, 39}, {0, 0, -1, -1}},
                                           {2, {20, 0, 27, 39}, {16, 40, 30, 59}},
                                           {4, {38, 0, 45, 39}, {32, 40, 45, 59}},
                                           {5, {47, 0, 55, 39}, {47, 40, 61, 59}},
                                           {11, {102, 0, 109, 39}, {95, 40, 109, 59}},
                                           {12, {112, 0, 121, 39}, {112, 40, 126, 59}}}) {
        EXPECT_EQ(p.piano.UpperRects[size_t(c.key)], c.upper) << c.key;
        EXPECT_EQ(p.piano.LowerRects[size_t(c.key)], c.lower) << c.key;
    }
    EXPECT_EQ(p.piano.GetPreferredSize().x, 128 * 112 / 12);
}

TEST(YPianoKeyboardTests, GradientsAndRoleColours) {
    EXPECT_EQ(YPianoKeyboard::Lighter(0xFFB4B4B4u), 0xFFC8C8C8u);
    EXPECT_EQ(YPianoKeyboard::Lighter(0xFFF0F0F0u), 0xFFFFFFFFu);
    EXPECT_EQ(YPianoKeyboard::Lighter(0x80000000u), 0x80141414u);
    EXPECT_EQ(YPianoKeyboard::Lighter(0xFF00C800u), 0xFF00DC00u);
    EXPECT_EQ(YPianoKeyboard::Darker(0xFFF0F078u), 0xFFC8C864u);
    EXPECT_EQ(YPianoKeyboard::Darker(0xFF141414u), 0xFF000000u);
    EXPECT_EQ(YPianoKeyboard::Hovered(0xF0141414u), 0xFF282828u);

    Painted p(1, {300, 60});
    p.piano.Options &= uint8_t(~YPianoKeyboard::kOctaveLabels);
    p.piano.MarkedColor.own = 0xFF00C800u;
    p.piano.HighlightColor.own = 0xFF0000C8u;
    p.piano.MarkedHighlightColor.own = 0xFFC80000u;
    uint8_t* marks = p.piano.UseOwnMarks();
    uint8_t* highlights = p.piano.UseOwnHighlights();
    marks[2] = 1;                 // D: marked
    highlights[4] = 1;            // E: highlighted
    marks[7] = highlights[7] = 1; // G: both
    marks[1] = 1;                 // C#: marked, dimmed on a black key
    p.piano.HoverKey = 9;         // A: under the mouse
    p.Paint();
    p.Save("PianoKeyboard-marks");
    // C (darker grey, as every C of a long keyboard): the top row is the
    // lighter tone, the bottom row the darker.
    EXPECT_EQ(p.At(5, 0), 0xC8C8C8u);
    EXPECT_EQ(p.At(5, 59), 0x8C8C8Cu);
    // The one-pixel gap between two white keys' lower parts stays unpainted.
    EXPECT_EQ(p.At(15, 50), 0x000000u);
    EXPECT_EQ(p.At(24, 0), 0x00DC00u);
    EXPECT_EQ(p.At(42, 39), 0x0000C8u);
    EXPECT_EQ(p.At(70, 39), 0xC80000u);
    EXPECT_EQ(p.At(15, 39), 0x007800u);
    // F, plain white: its colour at the last upper row; A hovered is brighter.
    EXPECT_EQ(p.At(50, 39), 0xF0F0F0u);
    EXPECT_EQ(p.At(88, 39), 0xFFFFFFu);
    EXPECT_EQ(p.At(88, 0), 0xFFFFFFu);
}

// Clicks toggle marks, or set the current key once; a click in a gap or
// before the first paint hits nothing.
TEST(YPianoKeyboardTests, ClicksMarkKeysOrChooseTheCurrentKey) {
    Painted p(1, {300, 60});
    p.Press(kLeftDown, 5, 50);
    EXPECT_EQ(p.piano.GetKey(), 0);
    EXPECT_FALSE(p.piano.KeyChanged);
    p.Paint();
    p.Press(kLeftDown, 24, 10);
    EXPECT_EQ(p.piano.GetKey(), 2);
    EXPECT_TRUE(p.piano.KeyChanged);
    p.piano.KeyChanged = false;
    p.Press(kLeftDown, 24, 10);
    EXPECT_FALSE(p.piano.KeyChanged);
    int32_t owner = 7;
    p.piano.SetKeyLink(&owner, false);
    p.Press(kLeftDown, 120, 40);
    EXPECT_EQ(owner, 12);

    uint8_t* marks = p.piano.UseOwnMarks();
    p.Press(kLeftDown, 15, 40); // the gap between C and D below
    for (int32_t k = 0; k < 128; k++) EXPECT_EQ(marks[k], 0) << k;
    p.Press(kLeftDown, 15, 10);
    EXPECT_EQ(marks[1], 1);
    p.Press(kLeftDown, 15, 10);
    EXPECT_EQ(marks[1], 0);
    p.Press(kMouseMove, 50, 40);
    EXPECT_EQ(p.piano.HoverKey, 5);
    p.Press(kMouseLeave, 0, 0);
    EXPECT_EQ(p.piano.HoverKey, -1);
}

TEST(YPianoKeyboardTests, WheelScrollsAndLinkedKeysStayBounded) {
    Painted p(1, {500, 60});
    p.Paint();
    p.Press(kMouseWheel, 0, 0, 240);
    EXPECT_EQ(*p.piano.Scroll, 40);
    p.Press(kMouseWheel, 0, 0, 30);
    EXPECT_EQ(*p.piano.Scroll, 60);
    p.Press(kMouseWheel, 0, 0, -1200);
    EXPECT_EQ(*p.piano.Scroll, 0);
    // A linked key far outside the keyboard scrolls to its end, no further.
    int32_t linked = 2000000000;
    p.piano.SetKeyLink(&linked, true);
    EXPECT_EQ(p.piano.GetKey(), 127);
    EXPECT_EQ(*p.piano.Scroll, 128 * 112 / 12 - 500);
    *p.piano.Zoom = 1000;
    p.piano.ScrollToKey(64);
    EXPECT_GE(*p.piano.Scroll, 0);
    p.Save("PianoKeyboard-scrolled");
}

TEST(YPianoKeyboardTests, FitToWidthAndEmptyKeyboards) {
    {
        // Fit to width never scrolls; the octave labels read C-1 .. C9.
        Painted fit(0, {1000, 60});
        fit.Press(kMouseWheel, 0, 0, 240);
        EXPECT_EQ(*fit.piano.Scroll, 0);
        fit.Paint();
        fit.Save("PianoKeyboard-fit");
        EXPECT_EQ(fit.piano.UpperRects[127].x2 < 1000, true);
        EXPECT_GT(fit.piano.UpperRects[127].x2, 990);
    }
    // A keyboard of no size paints nothing.
    Painted none(1, {0, 0});
    none.Paint();
    EXPECT_TRUE(none.piano.UpperRects.empty());
}

// Scroll kinds 2 and 3 scroll through a zoomer below the keys; the zoom
// itself is the keyboard's, 1 to 16, stepped by Ctrl and the wheel.
TEST(YPianoKeyboardTests, TheZoomerScrollsAndZoomsTheKeyboard) {
    Painted p(2, {300, 60});
    ASSERT_NE(p.piano.Zoomer, nullptr);
    EXPECT_EQ(p.piano.LeftButton, nullptr);
    p.piano.ComputeMinimalSize();
    p.piano.Arrange();
    YZoomer& zoomer = *p.piano.Zoomer;
    const int32_t width = p.piano.clientRect.x2 - p.piano.clientRect.x1 + 1;
    EXPECT_LT(p.piano.clientRect.y2, 59); // the zoomer lies below the keys
    EXPECT_DOUBLE_EQ(zoomer.GetMax(), 128 * 112 / 12);
    EXPECT_DOUBLE_EQ(zoomer.GetSpan(), width);
    p.Press(kMouseWheel, 0, 0, 240);
    p.Paint();
    EXPECT_EQ(*p.piano.Scroll, 40);
    EXPECT_EQ(p.piano.UpperRects[0].x1, p.piano.clientRect.x1 - 40);
    const auto ctrlWheel = [&](int32_t delta) {
        YInputEvent event;
        event.Type = kMouseWheel;
        event.WheelDelta = delta;
        event.Modifiers = kModifierCtrl;
        p.piano.OnEvent(event);
    };
    ctrlWheel(120);
    EXPECT_EQ(*p.piano.Zoom, 2);
    EXPECT_TRUE(p.piano.ZoomChanged);
    EXPECT_DOUBLE_EQ(zoomer.GetSpan(), width / 2.0);
    for (int32_t i = 0; i < 20; ++i) ctrlWheel(120);
    EXPECT_EQ(*p.piano.Zoom, 16);
    for (int32_t i = 0; i < 20; ++i) ctrlWheel(-120);
    EXPECT_EQ(*p.piano.Zoom, 1);
    // A key far right is brought into the middle of the view.
    p.piano.ScrollToKey(100);
    p.Paint();
    const YRect key = p.piano.UpperRects[100];
    EXPECT_GE(key.x1, p.piano.clientRect.x1);
    EXPECT_LE(key.x2, p.piano.clientRect.x2);
}

TEST(YPianoKeyboardTests, HelpEntryHoldsTheNameAndTheSentenceApart) {
    Painted p(0, {100, 40});
    YXMLItem help(YString("help"));
    p.piano.GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), YString()).ToUtf8(), "Piano");
    EXPECT_EQ(help.GetAttributeText(YHashedString("control"), YString()).ToUtf8(),
              "Piano provides an easy way to mark a set of keys for some purpose.");
}

namespace YPianoKeyboardTestsDetail {

// A window that paints its background.
class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF303840u, YMixingMode::Copy);
    }
};

} // namespace YPianoKeyboardTestsDetail

// Real input through XTest on a window drawn by the software drawer.
TEST(YPianoKeyboardTests, XTestClicksAndHoverInAWindow) {
    YX11TestHost host(360, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui(0);
    auto* window = new Backdrop(gui.module.GetContextControl(), YString("window"));
    window->size = {360, 100};
    window->Clear(YControlFlag::GrowToMinimal);
    auto* piano = new YPianoKeyboard(window, YString("Piano"), 1);
    // Narrower than the keyboard, so that it scrolls.
    piano->Clear(YControlFlag::GrowToMinimal);
    piano->position = {10, 20};
    piano->size = {336, 60};
    window->CreateNativeWindow(YString("piano"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(2000, [&] { return !piano->UpperRects.empty(); });
    ASSERT_FALSE(piano->UpperRects.empty());
    // The keys lie between the border buttons: points are taken from the
    // key rectangles of the last paint (control coordinates).
    const auto clickKey = [&](int32_t key, int32_t y) {
        const YRect r = piano->UpperRects[size_t(key)];
        host.Click(10 + (r.x1 + r.x2) / 2, 20 + y);
    };
    ASSERT_NE(piano->LeftButton, nullptr);
    EXPECT_GE(piano->UpperRects[0].x1, piano->LeftButton->size.x);
    // D's upper part: the current key.
    clickKey(2, 10);
    host.Pump(2000, [&] { return piano->GetKey() == 2; });
    EXPECT_EQ(piano->GetKey(), 2);
    // With marks a click toggles C#.
    uint8_t* marks = piano->UseOwnMarks();
    clickKey(1, 10);
    host.Pump(2000, [&] { return marks[1] == 1; });
    EXPECT_EQ(marks[1], 1);
    const YRect f = piano->LowerRects[5];
    host.MoveTo(10 + (f.x1 + f.x2) / 2, 20 + 35);
    host.Pump(2000, [&] { return piano->HoverKey == 5; });
    EXPECT_EQ(piano->HoverKey, 5);
    // The right border button scrolls by 55 pixels a click.
    YControl& right = *piano->RightButton;
    ASSERT_GT(right.size.x, 0);
    host.Click(right.totalPosition.x + right.size.x / 2, right.totalPosition.y + right.size.y / 2);
    host.Pump(2000, [&] { return piano->ScrollValue == 55; });
    EXPECT_EQ(piano->ScrollValue, 55);
    // The wheel scrolls by 20 pixels a notch, but not with Alt held.
    host.MoveTo(10 + (f.x1 + f.x2) / 2, 20 + 35);
    host.Pump(50);
    X11TestInput::Key(host.Display(), 0xffe9, true);
    host.Button(5, true);
    host.Button(5, false);
    host.Pump(300);
    X11TestInput::Key(host.Display(), 0xffe9, false);
    host.Pump(50);
    EXPECT_EQ(piano->ScrollValue, 55) << "Alt and the wheel scrolled";
    host.Button(5, true);
    host.Button(5, false);
    host.Pump(2000, [&] { return piano->ScrollValue != 55; });
    EXPECT_NE(piano->ScrollValue, 55);
    host.Pump(300);
    const YBitmap capture = host.Capture();
    host.SaveScreenshot(capture, "PianoKeyboard-window");
    // The octave labels stand in their dark strip under the keys, between
    // the border buttons (they were drawn off by the control's position).
    const YRect keys = piano->clientRect;
    const int32_t strip = 14;
    int32_t labelPixels = 0;
    for (int32_t y = 20 + keys.y2 - strip + 1; y <= 20 + keys.y2; ++y)
        for (int32_t x = 10 + keys.x1; x <= 10 + keys.x2; ++x)
            labelPixels += (capture.At(x, y) & 0xFFu) > 0xA0;
    EXPECT_GT(labelPixels, 20);
    delete window;
}
