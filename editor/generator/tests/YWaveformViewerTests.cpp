/*
 * Drives a waveform viewer that sits in a recorded window and shows a signal generator's edited
 * wave. Painting goes straight into a bitmap whose pixels are compared with a reference or probed
 * at known columns, and input goes straight to the viewer's event handler. The fixture's change
 * counter shows how many change events an edit raised. The viewer keeps the size of the last
 * paint, so later events and mark checks work against that width.
 */
#include "editor/generator/YWaveformViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YInputEvent.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"

namespace YWaveformViewerTestsDetail {

// The count is not reset between steps, so a test compares it with a value taken just before.
struct Changes : YEventReceiver {
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

class YWaveformViewerTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {500, 300});
        window->Clear(YControlFlag::AutoSaveState);
        viewer = new YWaveformViewer(window, &generator);
        viewer->position = {0, 0};
        viewer->Clear(YControlFlag::GrowToMinimal);
        viewer->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    }
    // Runs before the fixture's members are destroyed, so the generator and the change counter,
    // which the viewer is wired to, are still alive while the window goes.
    void TearDown() override { delete window; }
    YBitmap Paint(YPoint extent, uint32_t clear = 0) {
        viewer->size = extent;
        YBitmap bitmap(extent.x, extent.y);
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        viewer->Paint(drawer);
        return bitmap;
    }
    // Y stays at 20 because the tests vary only the horizontal position. The event skips the
    // window's own dispatch.
    void Send(int32_t type, int32_t x, int32_t wheel = 0, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = x;
        e.Y = 20;
        e.WheelDelta = wheel;
        e.Modifiers = modifiers;
        viewer->OnEvent(e);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YWaveformViewer* viewer = nullptr;
    YSignalGenerator generator;
    Changes changes;
};

} // namespace YWaveformViewerTestsDetail

using namespace YWaveformViewerTestsDetail;

TEST(YWaveformViewerColours, TheAlphasFollowColourOnesAlpha) {
    EXPECT_EQ(YWaveformViewer::CentreAlpha(255), 80u);
    EXPECT_EQ(YWaveformViewer::FillAlpha(255), 100u);
    EXPECT_EQ(YWaveformViewer::MarkAlpha(255), 78u);
    EXPECT_EQ(YWaveformViewer::FillAlpha(0), 0u);
    for (uint32_t a = 0; a < 256; ++a) {
        // The paint test shifts these alphas into the top byte of a colour; a value of at most 127
        // keeps bit 31 clear.
        EXPECT_LE(YWaveformViewer::CentreAlpha(a), 127u);
        EXPECT_LE(YWaveformViewer::FillAlpha(a), 127u);
        EXPECT_LE(YWaveformViewer::MarkAlpha(a), 127u);
    }
    // A depth of 5 percent is written with one decimal, one below 1 percent with two, and a
    // vanishing depth gives an empty text.
    EXPECT_EQ(YWaveformViewer::DepthText(0.05).ToUtf8(), "Custom sample depth: 5.0%");
    EXPECT_EQ(YWaveformViewer::DepthText(0.005).ToUtf8(), "Custom sample depth: 0.50%");
    EXPECT_TRUE(YWaveformViewer::DepthText(1e-8).IsEmpty());
}

// Too small for the curve (9 wide, 10 high): exactly the centre line and
// the mark, the mark at each position of the table.
TEST_F(YWaveformViewerTests, ASmallViewerDrawsOnlyTheCentreLineAndTheMark) {
    const uint32_t colour = YTextStyle::Colour(1);
    const uint32_t a = colour >> 24;
    std::atomic<double> position{0};
    viewer->playPosition = &position;
    viewer->showPosition = true;
    // The mark's column is 5 + position * 10, rounded: 0.5 gives 10, and 1 stays at the right end,
    // 15. Past 1 the position wraps, so 1.25 counts as 0.25 and 5 + 2.5 rounds to 8. A negative
    // position shows no mark.
    struct Case {
        double position;
        int32_t column; // -1: no mark
    };
    // right - left - 9 = 10 on a 20-pixel viewer.
    for (const Case c : {Case{0, 5}, Case{1, 15}, Case{1.25, 8}, Case{0.5, 10}, Case{-0.1, -1}}) {
        position = c.position;
        const YBitmap got = Paint({20, 10});
        YBitmap want(20, 10);
        const uint32_t clear = 0;
        want.Fill(&clear);
        YTextStyleDrawer reference(&want);
        // At height 10 the amplitude is (9 - 9) / 2 = 0, which puts the centre at row 9 - 5 - 0 =
        // 4. Rectangles include both ends: the line ends at column 14, while the mark may stand
        // one further, at 15.
        reference.FillRectangle({5, 4, 14, 4}, (colour & 0xFFFFFF) | YWaveformViewer::CentreAlpha(a) << 24,
                                YMixingMode::AlphaBlend);
        if (c.column >= 0)
            reference.FillRectangle({c.column, 1, c.column, 8},
                                    (colour & 0xFFFFFF) | YWaveformViewer::MarkAlpha(a) << 24,
                                    YMixingMode::AlphaBlend);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(got.At(x, y), want.At(x, y)) << c.position << " at " << x << "," << y;
    }
}

// The default sine: one period from left + 5, its crest at the quarter,
// A = (h - 9) / 2 above the centre c = bottom - 5 - A.
TEST_F(YWaveformViewerTests, TheCurveIsOnePeriodOfTheEditedWave) {
    const YBitmap got = Paint({209, 109});
    // The amplitude is 99 / 2 = 49 and the centre 108 - 5 - 49 = 54, so the crest lies at row 5
    // and the trough at row 103.
    const int32_t amplitude = (108 - 0 - 9) / 2, centre = 108 - 5 - amplitude;
    ASSERT_EQ(viewer->points.Count(), 199);
    EXPECT_EQ(viewer->points[0].x, 5);
    // Half of 199 columns is 99.5, so point 100 is already slightly past the zero crossing, by
    // about 0.8 of a row at this amplitude. The tolerance of one row absorbs that.
    for (const auto& [i, level] :
         {std::pair{0, 0.0}, std::pair{50, 1.0}, std::pair{100, 0.0}, std::pair{150, -1.0}})
        EXPECT_NEAR(viewer->points[i].y, centre - level * amplitude, 1.0) << i;
    int32_t crest = -1;
    // Column 55 is point 50, the quarter period. The scan runs down from the top and ignores the
    // alpha byte; if nothing is drawn, crest stays -1 and fails the check below.
    for (int32_t y = 0; y < 109 && crest < 0; ++y)
        if (got.At(55, y) & 0xFFFFFF) crest = y;
    EXPECT_NEAR(crest, centre - amplitude, 2) << "the crest is drawn";
    EXPECT_EQ(got.At(55, centre + amplitude) & 0xFFFFFF, 0u) << "nothing below the centre at the crest";

    // On a backdrop, with a mark and the sample depth, for the eye.
    std::atomic<double> at{0.3};
    viewer->playPosition = &at;
    viewer->showPosition = true;
    generator.edited.sampleDepth = 0.05;
    const YBitmap shot = Paint({400, 170}, 0xFF283040);
    SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath("WaveformViewer.png")));
}

// The wheel, a drag and a double click change the phase, each with one
// change event; the phase stays in -1..1; no phase, no editing.
TEST_F(YWaveformViewerTests, TheMouseEditsThePhase) {
    viewer->size = {200, 100};
    double& phase = generator.edited.phase;
    struct Case {
        int32_t delta;
        double from, to;
    };
    // Each full 120 of wheel delta moves the phase by 0.01, and a smaller delta still counts as
    // one step, so 30 gives 0.01 and 240 gives 0.02. The last two cases would reach 1.02 and
    // -1.015 and stop at the limits.
    for (const Case c : {Case{240, 0, 0.02}, Case{30, 0, 0.01}, Case{-30, 0, -0.01}, Case{-120, 0, -0.01},
                         Case{360, 0.99, 1}, Case{-240, -0.995, -1}}) {
        phase = c.from;
        const int32_t before = changes.count;
        Send(kMouseWheel, 10, c.delta);
        EXPECT_DOUBLE_EQ(phase, c.to) << c.delta;
        EXPECT_EQ(changes.count, before + 1);
    }
    phase = 0.3;
    Send(kMouseWheel, 10, 120, kModifierCtrl);
    EXPECT_EQ(phase, 0.3) << "a modifier leaves the wheel to others";

    Send(kLeftDown, 50);
    EXPECT_TRUE(viewer->dragging);
    const YBitmap* custom = nullptr;
    EXPECT_EQ(viewer->GetMouseCursor({50, 20}, custom), 13);
    Send(kMouseMove, 100);
    // The drag is measured against the viewer's full width, not the narrower curve: 50 of 200
    // pixels add 0.25, giving 0.55.
    EXPECT_DOUBLE_EQ(phase, 0.3 + 50.0 / 200);
    Send(kLeftUp, 100);
    EXPECT_FALSE(viewer->dragging);
    EXPECT_EQ(viewer->GetMouseCursor({50, 20}, custom), 12);

    // Taken after the drag, so the drag's own change events are not counted.
    const int32_t before = changes.count;
    Send(kLeftDoubleClick, 10);
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(changes.count, before + 1);

    // The phase is already 0, so a double click that still worked would show only in the event
    // count, a wheel step in both.
    viewer->phase = nullptr;
    Send(kMouseWheel, 10, 120);
    Send(kLeftDoubleClick, 10);
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(changes.count, before + 1);
}

// A followed position repaints the viewer only when the shown mark moves to
// another column, appears or goes; the viewer's own switch and the shared
// "Show position" flag both show it.
TEST_F(YWaveformViewerTests, AFollowedPositionRepaintsWhenTheMarkMoves) {
    std::atomic<double> at{0.5};
    viewer->FollowPlayPosition(&at);
    viewer->showPosition = true;
    // This is a reference to a flag shared beyond this viewer, so its old value is put back at the
    // end for the tests that follow.
    bool& shared = YSignalGenerator::ShowHighlightPosition();
    const bool before = shared;
    shared = true;
    Paint({109, 40}); // 100 columns from 5 to 104
    struct Case {
        double position;
        bool show, shared, repaint;
    };
    // The cases run in order, each starting from the mark the previous one left. The columns span
    // 99 steps: 0.5 and 0.502 both round to column 55, 0.52 gives 56, and 1.52 wraps to the same
    // 56. The mark shows only while both switches are on, so moving it while either is off needs
    // no repaint.
    for (const Case c :
         {Case{0.5, true, true, false}, Case{0.502, true, true, false}, Case{0.52, true, true, true},
          Case{1.52, true, true, false}, Case{-1, true, true, true}, Case{0.3, true, true, true},
          Case{0.3, false, true, true}, Case{0.9, false, true, false}, Case{0.9, true, true, true},
          Case{0.9, true, false, true}, Case{0.2, true, false, false}, Case{0.2, true, true, true}}) {
        at = c.position;
        viewer->showPosition = c.show;
        shared = c.shared;
        EXPECT_EQ(viewer->CheckPlayMark(), c.repaint) << c.position << " " << c.show << " " << c.shared;
        // Painting brings the drawn mark up to date, so a second check must find nothing to do.
        Paint({109, 40});
        EXPECT_FALSE(viewer->CheckPlayMark()) << "painted: " << c.position;
    }
    shared = before;
}
