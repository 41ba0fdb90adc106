/*
 * Checks the tuner display and its settings window, mostly by painting the display into a bitmap
 * and comparing single pixels with the grey laid down beforehand. Input arrives as hand-built
 * events passed to OnEvent, while pitch comes from setting the tracker's detector directly or from
 * feeding the analyser a synthetic tone, so no real sound is involved. A right click on the
 * display creates the settings window, whose controls change the display's own Settings. Two tests
 * look at or click that window on the screen, and they assert that an X server is ready before
 * doing anything else.
 */
#include "gui/dialogs/YTunerDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/YColor.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "graphics/YBitmap.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YInputEvent.h"
#include "gui/dialogs/YTunerSettingsWindow.h"
#include "parameters/YValue.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

namespace YTunerDisplayTestsDetail {

// A display painted by the software drawer onto opaque grey.
struct PaintedTuner {
    // The order of the members matters: the display is built from gui's module and holds pointers
    // to the tracker and the analyser, so these must be constructed before it and destroyed after
    // it.
    YTestGUIFixture gui;
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    YTunerDisplay display;
    YBitmap shot;
    // The two flags choose which sources the display gets; the other one is passed as null. The
    // bitmap is at least 1 by 1, so an extent of {0, 0} still leaves something to paint onto.
    PaintedTuner(YPoint extent, bool withTracker, bool withAnalyzer)
        : display(gui.module.GetContextControl(), YString("Tuner"), withAnalyzer ? &analyzer : nullptr,
                  withTracker ? &tracker : nullptr),
          shot(std::max(extent.x, 1), std::max(extent.y, 1)) {
        display.size = extent;
    }
    void Paint() {
        // The grey is laid down afresh for each paint, so a pixel that differs from 0x808080 was
        // drawn by this paint and not by an earlier one.
        for (int32_t y = 0; y < shot.GetHeight(); y++)
            for (int32_t x = 0; x < shot.GetWidth(); x++) shot.At(x, y) = 0xFF808080u;
        YDrawerToYBitmap drawer(&shot);
        drawer.SetClipRect({0, 0, shot.GetWidth() - 1, shot.GetHeight() - 1});
        display.Paint(drawer);
    }
    // Drops the alpha byte, so expected values are written as plain 0xRRGGBB.
    uint32_t At(int32_t x, int32_t y) { return shot.At(x, y) & 0x00FFFFFFu; }
    void Save(const std::string& name) {
        SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath(name + ".png")));
    }
};

} // namespace YTunerDisplayTestsDetail

using namespace YTunerDisplayTestsDetail;

TEST(YTunerDisplayTests, NoteColoursFadeFromGreenToRedOrBlueWithinAnEighthOfASemitone) {
    // The deviation is in semitones. At 0.25 and -0.2 the fade is complete, giving blue for sharp
    // and red for flat. At -0.01 it has gone 0.01 / 0.125 = 8 % of the way from green to red, so
    // red rises from 0x3F to 0x43 and green falls from 0x7F to 0x79.
    struct Case {
        double deviation;
        uint32_t colour;
    } cases[] = {{0, 0xFF3F7F4Bu}, {0.25, 0xFF3F647Fu}, {-0.2, 0xFF7F4040u}, {-0.01, 0xFE437949u}};
    for (const Case& c : cases) EXPECT_EQ(YTunerDisplay::NoteColour(c.deviation), c.colour) << c.deviation;
    // 100 pixels over 6 parts is 16 each with 4 left over. The last four parts take one more pixel
    // each, so 2 * 16 + 4 * 17 adds up to 100 again and no gap remains at the edge.
    EXPECT_EQ(YTunerDisplay::ShareOut(100, 6), (std::vector<int32_t>{16, 16, 17, 17, 17, 17}));
    EXPECT_TRUE(YTunerDisplay::ShareOut(100, 0).empty());
    // Each index moves the hue down by 47 and wraps at 256: after 20 comes 20 - 47 + 256 = 229.
    const uint8_t hues[] = {255, 208, 161, 114, 67, 20, 229, 182};
    for (int32_t k = 0; k < 8; ++k) {
        YColor expected(0xFF000000u);
        expected.FromHSV(hues[k], 128, 128);
        EXPECT_EQ(YColor::FromIndexHue(k, 128, 128).GetValue(), expected.GetValue()) << k;
    }
    // A negative index gets the hue of index 0 and does not wrap backwards.
    EXPECT_EQ(YColor::FromIndexHue(-3, 128, 128).GetValue(), YColor::FromIndexHue(0, 128, 128).GetValue());
}

TEST(YTunerDisplayTests, AClickSwitchesTheTunerAndTheDisabledTextSaysWhich) {
    struct Case {
        bool tracker, analyzer;
        const char* text;
    } cases[] = {
        {true, true, "Disabled"}, {false, true, "PolyTuner Disabled"}, {true, false, "Tuner Disabled"}};
    for (const Case& c : cases) {
        PaintedTuner p({300, 100}, c.tracker, c.analyzer);
        EXPECT_EQ(p.display.GetDisabledText().ToUtf8(), c.text);
        YInputEvent press;
        press.Type = kLeftDown;
        EXPECT_EQ(p.display.OnEvent(press), 1);
        // The text was read before the click, so it depends on the sources present and not on the
        // switch.
        EXPECT_FALSE(p.display.IsSwitchedOn()) << c.text;
        // The switch is the tracker's with one, else the analyser's.
        EXPECT_EQ(p.display.Settings->TunerEnabled, !c.tracker) << c.text;
        p.Paint();
        bool text = false;
        // Scans the middle row of the 100 pixel high display and stops at the first pixel that is
        // no longer grey.
        for (int32_t x = 0; x < 300 && !text; ++x) text = p.At(x, 50) != 0x808080u;
        EXPECT_TRUE(text) << c.text;
        // A quick second click arrives as a double click, which has to toggle as well or the tuner
        // would stay off.
        press.Type = kLeftDoubleClick;
        p.display.OnEvent(press);
        EXPECT_TRUE(p.display.IsSwitchedOn()) << c.text;
    }
}

TEST(YTunerDisplayTests, TheViewIsPolyphonicOnlyWhereTheFlagsAndStringsSaySo) {
    // With both sources, the automatic flag falls back to the mono view while no string is
    // detected, and without that flag the polyphonic view shows at once. A display with an
    // analyser alone is polyphonic even in silence, and one with a tracker alone is not.
    struct Case {
        bool tracker, analyzer;
        uint8_t flags;
        bool poly;
    } cases[] = {
        {true, true, YTunerDisplay::kStringColumns | YTunerDisplay::kAutoPolyView, false}, // nothing detected
        {false, true, YTunerDisplay::kStringColumns | YTunerDisplay::kAutoPolyView, true},
        {true, false, 0, false},
        {true, true, 0, true},
        {true, true, YTunerDisplay::kMonoViewOnly, false},
    };
    for (const Case& c : cases) {
        PaintedTuner p({300, 100}, c.tracker, c.analyzer);
        p.display.Flags = c.flags;
        EXPECT_EQ(p.display.ShowsPolyView(), c.poly) << c.tracker << c.analyzer << int(c.flags);
    }
    // Nothing detected: every label faded, no bar.
    PaintedTuner rows({300, 100}, false, true);
    // Clearing the flags also removes the column layout, so the strings are painted as rows.
    rows.display.Flags = 0;
    rows.Paint();
    rows.Save("TunerStringsFaded");
}

TEST(YTunerDisplayTests, TheNeedleAndTheCentreLineShowTheDeviation) {
    struct Case {
        double deviation;
        uint32_t needle;
    } cases[] = {{0.25, 0x3F647Fu}, {-0.25, 0x7F4040u}, {0.0, 0}};
    for (const Case& c : cases) {
        PaintedTuner p({300, 100}, true, false);
        p.display.Flags |= YTunerDisplay::kOwnFonts;
        // Sets the detector's result directly, with no audio processed. A quarter of a semitone
        // above 440 Hz is 440 * 2^(0.25 / 12), about 446.4 Hz.
        p.tracker.detector.pitch = 440.0 * std::exp2(c.deviation / 12);
        p.Paint();
        // lw is the margin between the centre line and the start of the needle, cx the middle
        // column of 300 pixels, (300 - 1) / 2 = 149, and y a row in the lower half.
        const int32_t lw = 5, cx = 149, y = 75;
        EXPECT_EQ(p.At(cx, y), 0x000000u) << c.deviation; // the centre line
        // The needle's signed length: 290 * 0.25 = 72.5, which rint takes to the even 72. The
        // sharp needle is thus probed at 149 + 7 = 156 and must have ended by 149 + 5 + 72 + 3 =
        // 229; the flat one mirrors this at 142 and 69.
        const int32_t length = int32_t(std::rint((300 - 2 * lw) * c.deviation));
        if (length == 0) {
            // In tune there is no needle, so both sides of the centre line keep the grey.
            EXPECT_EQ(p.At(cx + lw + 10, y), 0x808080u);
            EXPECT_EQ(p.At(cx - lw - 10, y), 0x808080u);
            p.Save("TunerInTune");
            continue;
        }
        const int32_t inside = cx + (length > 0 ? lw + 2 : -lw - 2),
                      beyond = cx + (length > 0 ? lw : -lw) + length;
        EXPECT_NE(p.At(inside, y), 0x808080u) << c.deviation;
        // Alpha 240 over grey: close to the needle colour.
        const uint32_t got = p.At(inside, y);
        // Blending moves the colour slightly towards grey: a red of 63 becomes 63 * 240 / 255 +
        // 128 * 15 / 255, about 67, which the tolerance of 10 allows.
        EXPECT_NEAR(double((got >> 16) & 0xFF), double((c.needle >> 16) & 0xFF), 10) << c.deviation;
        EXPECT_NEAR(double(got & 0xFF), double(c.needle & 0xFF), 10) << c.deviation;
        EXPECT_EQ(p.At(beyond + (length > 0 ? 3 : -3), y), 0x808080u) << c.deviation;
        if (c.deviation > 0) p.Save("TunerSharp");
    }
    // A tuner of no size paints nothing and asks for no font.
    PaintedTuner none({0, 0}, true, true);
    // A pitch is present, so it is the empty size that keeps the paint from loading a font.
    none.tracker.detector.pitch = 440.0;
    none.Paint();
    EXPECT_TRUE(none.display.NoteFont.GetFace() == nullptr);
}

namespace YTunerDisplayTestsDetail {

// Searches depth first, starting with the control itself, and returns the first match in child
// order. The result is null when no control has the id, so callers check it before use or rely on
// the control being there.
YControl* FindById(YControl& control, const char* id) {
    if (control.GetId() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

} // namespace YTunerDisplayTestsDetail

TEST(YTunerSettingsWindowTests, TheRightClickOpensOneWindowThatClampsAndAppliesTheSettings) {
    struct Case {
        double base, clamped;
    } cases[] = {{500, 480}, {380, 400}, {442, 442}};
    for (const Case& c : cases) {
        PaintedTuner p({300, 100}, true, false);
        // Both values are put out of range before the window exists. Opening it writes the
        // corrected values back into Settings: the base frequency is held to 400 to 480 Hz and a
        // note to at most 127.
        p.display.Settings->BaseFrequency = c.base;
        p.display.Settings->Note[3] = 300;
        YInputEvent right;
        right.Type = kRightDown;
        EXPECT_EQ(p.display.OnEvent(right), 1);
        ASSERT_NE(p.display.SettingsWindow, nullptr);
        YTunerSettingsWindow* window = p.display.SettingsWindow.get();
        p.display.OnEvent(right);
        EXPECT_EQ(p.display.SettingsWindow.get(), window) << "the same window again";
        EXPECT_EQ(p.display.Settings->BaseFrequency, c.clamped) << c.base;
        EXPECT_EQ(p.display.Settings->Note[3], 127);

        // The mode switcher lists the three modes and stops at the last one.
        auto* switcher = dynamic_cast<YSwitcher*>(FindById(*window, "PitchDetectionMode"));
        ASSERT_NE(switcher, nullptr);
        EXPECT_EQ(switcher->GetValue()->GetDisplayText().ToUtf8(), "Robust");
        // Starts at the first of three modes, so the third step has nowhere to go and the index
        // stays at 2.
        for (int32_t i = 0; i < 3; ++i) switcher->Step(1);
        EXPECT_EQ(switcher->GetValue()->GetDisplayText().ToUtf8(), "Loudest frequency");
        EXPECT_EQ(p.display.Settings->PitchDetectionMode, 2);

        // Notes read "Off" or the number and its name; the string panel is
        // disabled without an analyser.
        auto* note = dynamic_cast<YValueButton*>(FindById(*window, "Note1"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetValue()->GetDisplayText().ToUtf8(), "Off");
        EXPECT_EQ(
            dynamic_cast<YValueButton&>(*FindById(*window, "Note7")).GetValue()->GetDisplayText().ToUtf8(),
            "64 (E4)");
        // Step 0 is "Off", so a step is one more than its note number: step 41 stands for note 40.
        EXPECT_EQ(note->GetValue()->GetStepLabel(0).GetText().ToUtf8(), "Off");
        EXPECT_EQ(note->GetValue()->GetStepLabel(41).GetText().ToUtf8(), "40 (E2)");
        EXPECT_FALSE(note->IsEffectivelyEnabled());
        EXPECT_TRUE(FindById(*window, "PitchDetectionMode")->IsEffectivelyEnabled());
    }
}

TEST(YTunerSettingsWindowTests, TheWindowShowsItsThreeParts) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // Declared after the host, so the display and its settings window are destroyed while the host
    // still exists.
    PaintedTuner p({300, 100}, true, true);
    YInputEvent right;
    right.Type = kRightDown;
    p.display.OnEvent(right);
    YTunerSettingsWindow& window = *p.display.SettingsWindow;
    // Waits until the window is mapped and has been laid out to more than 100 pixels high; reading
    // its size earlier could give a bitmap of the wrong size.
    host.Pump(2000, [&] { return window.IsWindowVisible() && window.size.y > 100; });
    host.Pump(300);
    window.RepaintNow();
    YBitmap shot;
    shot.Create(window.size.x, window.size.y);
    // Reads from the root window at the window's screen position, so the picture holds what is
    // really on the screen there.
    X11Window::ReadPixels(host.Display(), host.Display().Root(), window.position.x, window.position.y,
                          window.size.x, window.size.y, shot.GetPixels());
    host.SaveScreenshot(shot, "TunerSettings");
    EXPECT_NE(FindById(window, "HighAccuracy"), nullptr);
    EXPECT_NE(FindById(window, "BaseFrequency"), nullptr);
    EXPECT_NE(FindById(window, "Note8"), nullptr);
}

// The Base frequency knob's default is the concert pitch: Ctrl and a right
// click on it (XTest) put 440 Hz back, whatever the window opened with.
TEST(YTunerSettingsWindowTests, TheBaseFrequencyDefaultIs440Hz) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    PaintedTuner p({300, 100}, true, true);
    // 452 lies within the permitted range, so opening the window leaves it alone and the later
    // change to 440 can be put down to the click.
    p.display.Settings->BaseFrequency = 452;
    YInputEvent right;
    right.Type = kRightDown;
    p.display.OnEvent(right);
    YTunerSettingsWindow& window = *p.display.SettingsWindow;
    host.Pump(2000, [&] { return window.IsWindowVisible() && window.size.y > 100; });
    host.Pump(300);
    YControl* knob = FindById(window, "BaseFrequency");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(p.display.Settings->BaseFrequency, 452);
    // The pointer is placed in root coordinates: the window's position, plus the knob's position
    // inside it, plus half the knob's size.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                         window.position.x + knob->totalPosition.x + knob->size.x / 2,
                         window.position.y + knob->totalPosition.y + knob->size.y / 2);
    host.Pump(100);
    X11TestInput::Key(host.Display(), 0xffe3, true);
    host.Pump(50);
    host.Button(3, true);
    host.Button(3, false);
    host.Pump(2000, [&] { return p.display.Settings->BaseFrequency != 452; });
    // The key state belongs to the X server, so Ctrl is released even if the wait timed out;
    // otherwise it would stay held for later input.
    X11TestInput::Key(host.Display(), 0xffe3, false);
    host.Pump(50);
    EXPECT_EQ(p.display.Settings->BaseFrequency, 440);
}

// Painted through an offset drawer, as in a window where the display sits
// somewhere inside, its texts move with the rest.
TEST(YTunerDisplayTests, TextsMoveWithTheDrawersOffset) {
    PaintedTuner p({300, 100}, true, true);
    YInputEvent press;
    press.Type = kLeftDown;
    p.display.OnEvent(press);
    ASSERT_FALSE(p.display.IsSwitchedOn());
    YBitmap bitmap(600, 300);
    const uint32_t grey = 0xFF808080u;
    bitmap.Fill(&grey);
    YDrawerToYBitmap inner(&bitmap);
    inner.SetClipRect({0, 0, 599, 299});
    YOffsetDrawer moved(&inner, {250, 150});
    p.display.Paint(moved);
    int32_t outside = 0, inside = 0;
    // The display's origin moves to (250, 150). Text that ignored the offset would land around
    // (150, 50), the middle of an unmoved 300 by 100 display, and be counted as outside.
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 600; ++x)
            (x >= 250 && y >= 150 ? inside : outside) += bitmap.At(x, y) != grey;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 20) << "the disabled text";
}

// The polyphonic view's own label font is Roboto at the row's size, shifted
// two pixels down to the rows' centres.
TEST(YTunerDisplayTests, TheOwnStringFontSitsTwoPixelsLow) {
    PaintedTuner rows({300, 100}, false, true);
    rows.display.Flags = YTunerDisplay::kOwnFonts;
    ASSERT_TRUE(rows.display.ShowsPolyView());
    // The font is inspected after a paint, since painting is what sets it up.
    rows.Paint();
    EXPECT_EQ(rows.display.StringFont.verticalShift, 2);
    EXPECT_GT(rows.display.StringFont.height, 0);
}

// In columns drawn with the style's font a string's bar starts beyond its
// label, one and a half font heights around the column's middle, so that it
// never covers the label: an A2 string played 30 cents sharp.
TEST(YTunerDisplayTests, AColumnsBarLeavesItsLabelFree) {
    PaintedTuner p({300, 100}, false, true);
    p.display.Flags = YTunerDisplay::kStringColumns;
    p.analyzer.SetSampleRate(48000);
    p.analyzer.ApplySettings();
    const double f = 110.0 * std::exp2(0.3 / 12.0);
    std::vector<float> block(512);
    int64_t at = 0;
    // Integer arithmetic gives 57600 / 512 = 112 blocks, just under 1.2 seconds of sound. The
    // counter runs on across blocks, so the sine waves have no jumps at the block borders.
    for (int32_t b = 0; b < 48000 * 12 / 10 / 512; ++b) {
        for (float& x : block) {
            double v = 0.0;
            // Six harmonics with amplitudes falling as 1 / h peak below 0.2 * 2.45 = 0.49, well
            // inside full scale.
            for (int32_t h = 1; h <= 6; h++) v += 0.2 / h * std::sin(2.0 * M_PI * f * h * double(at) / 48000);
            x = float(v);
            ++at;
        }
        p.analyzer.Process(block.data(), int32_t(block.size()));
    }
    // String 0 is off by default and takes no column, so string 2 is the second one shown. These
    // checks come before the paint so that a failed detection is not mistaken for a drawing error.
    ASSERT_TRUE(p.analyzer.IsDetected(2));
    ASSERT_GT(p.analyzer.GetShownDeviation(2), 0.2);
    ASSERT_GT(p.display.GetFont()->height, 4) << "a style font with a size";
    p.Paint();
    p.Save("TunerStringColumns");
    // A2 is the second of six used strings: the column 50..99.
    const int32_t x = 55;
    EXPECT_NE(p.At(x, 5), 0x808080u) << "the bar near the top";
    EXPECT_EQ(p.At(x, 46), 0x808080u) << "the bar covers the label's band";
}
