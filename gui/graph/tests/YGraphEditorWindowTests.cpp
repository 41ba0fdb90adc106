/*
 * Drives a graph editor in an X11 window and checks how its view and its label bands respond. The
 * first test sends mouse and key events, pumps until the view changes, then compares the view's
 * ends with what the gesture should give. The second builds a window per label function and
 * measures the room beside the plot. Both wait on SweepGraph's paint counter to know that a frame
 * was drawn, and both delete the window before the graphs it shows go away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindows.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YMarkerLineGraph.h"
#include "gui/graph/YSampleGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "platform/X11TestInput.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YGraphEditorWindowTestsDetail {

constexpr unsigned long kAltKey = 0xffe9, kCtrlKey = 0xffe3;

// A sine sweep drawn through the editor's mapping.
class SweepGraph : public YGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer& drawer) override {
        const YRect& plot = editor.GetPlotRect();
        const YLinePen pen{GetColor(editor, drawer) | 0xFF000000u, 1, YMixingMode::AlphaBlend};
        YPointF last{};
        for (int32_t x = plot.x1; x <= plot.x2; ++x) {
            const double u = editor.FractionOfColumn(x);
            const double value = 0.5 + 0.4 * std::sin(2 * M_PI * (2 * u + 6 * u * u));
            const YPointF point{double(x), editor.RowOfFraction(value)};
            if (x > plot.x1) drawer.LineF(last, point, pen);
            last = point;
        }
        // Raised after the last segment, so a pump that sees the count grow knows the whole curve
        // was drawn.
        ++paints;
    }
    int32_t paints = 0;
};

// Builds the window, editor and three graphs and shows them inside the X host. The editor gets the
// addresses of members (marks, sweep, sampled, marker), so the destructor body deletes the window
// first, while those members are still alive. The members then go in reverse order, which leaves
// the GUI and last of all the host.
struct WindowFixture {
    static constexpr int32_t kWidth = 520, kHeight = 340;
    explicit WindowFixture(int32_t enable) : gui(enable) {
        window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
        window->size = {kWidth, kHeight};
        editor = new YGraphEditor(window, YString::FromUtf8("graph"));
        editor->position = {0, 0};
        editor->SetSize(kWidth, kHeight);
        editor->flags2 |= YGraphEditor::kCrossHairX | YGraphEditor::kDefaultReadout;
        editor->flags3 |= YGraphEditor::kCrossHairY;
        // The GUI's stand-in style has no alphas for graph colours.
        editor->unitsColour = 0xFF505050u;
        editor->gridColour = 0x60808080u;
        marks.SetIntegerRange(0, 100, 20);
        editor->marksY = &marks;
        sweep.ownColour = 0xFFE07020u;
        editor->AddGraph(&sweep, false);
        // Under the curve, a sampled sweep as a waveform.
        for (int32_t i = 0; i < kFrames; ++i) {
            const double t = double(i) / kFrames;
            frames[i] = float(0.6 * std::sin(2 * M_PI * (40 * t + 200 * t * t)));
        }
        channelPointer = frames;
        // One channel of kFrames frames. The struct takes the address of channelPointer, not of
        // the samples, so both that pointer and frames are members that last as long as the graph.
        channels = {&channelPointer, kFrames, 1};
        sampled.ownColour = 0xFF3070E0u;
        sampled.SetSample(&channels, 48000);
        editor->AddGraph(&sampled, false);
        marker.ownColour = 0xFF40E040u;
        marker.Count = 1;
        marker.Position = 0.3;
        marker.LeftGlow = marker.RightGlow = 4;
        marker.Thick = true;
        editor->AddGraph(&marker, false);
        window->CreateNativeWindow(YString::FromUtf8("Graph"), false, {}, window->size, nullptr, true);
        // Kept for the test to check, since gtest's ASSERT macros return from the function and
        // can't be used in a constructor.
        ready = window->SetHostParent(host.Window());
        window->ShowWindow();
        window->Relayout();
        host.Pump(3000, [&] { return sweep.paints > 0; });
    }
    ~WindowFixture() { delete window; }
    // Window pixel of a view fraction.
    YPoint At(double u, double v) const {
        // The editor lies at {0, 0} in the window, so its pixels need no offset. Rounding picks
        // the nearest pixel; a plain cast would cut 199.9 to 199.
        return {int32_t(std::lround(editor->ColumnOfFraction(u))),
                int32_t(std::lround(editor->RowOfFraction(v)))};
    }
    void Shot(const std::string& name) {
        // Taken before the invalidation, so the wait ends on a paint newer than those already
        // counted. When the time limit passes instead, the capture is saved all the same.
        const int32_t before = sweep.paints;
        editor->InvalidateControl();
        host.Pump(2000, [&] { return sweep.paints > before; });
        host.SaveScreenshot(host.Capture(), name);
    }

    YX11TestHost host{kWidth, kHeight};
    YTestGUIFixture gui;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YScaleMarks marks;
    SweepGraph sweep;
    static constexpr int32_t kFrames = 20000;
    float frames[kFrames] = {};
    const float* channelPointer = nullptr;
    YSampleChannels channels;
    YSampleGraph sampled;
    YMarkerLineGraph marker;
    bool ready = false;
};

} // namespace YGraphEditorWindowTestsDetail

using namespace YGraphEditorWindowTestsDetail;

// The software path and GL: the same gestures, a screenshot of each.
TEST(YGraphEditorWindowTests, AltDragWheelAndKeysMoveTheViewUnderXTest) {
    for (int32_t enable : {0, 2}) {
        WindowFixture f(enable);
        ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        ASSERT_TRUE(f.ready);
        ASSERT_GT(f.sweep.paints, 0) << enable;
        YGraphEditor& e = *f.editor;
        X11Display& display = f.host.Display();
        const std::string path = enable ? "GL" : "Software";
        f.host.MoveTo(f.At(0.5, 0.5).x, f.At(0.5, 0.5).y);
        f.Shot("GraphEditor" + path);

        // Alt drag from the upper-left corner to the middle.
        const YPoint corner = f.At(0, 1), middle = f.At(0.5, 0.5);
        f.host.MoveTo(corner.x, corner.y);
        // The pumps between inputs give the window time to take each one, so the press is handled
        // at the corner and the release at the middle.
        f.host.Pump(100);
        X11TestInput::Key(display, kAltKey, true);
        f.host.Button(1, true);
        f.host.Pump(100);
        f.host.MoveTo(middle.x, middle.y);
        f.host.Pump(100);
        f.host.Button(1, false);
        X11TestInput::Key(display, kAltKey, false);
        // An end below 0.9 shows that the zoom arrived. The drag covers x 0 to 0.5 and, as
        // fraction 1 is the top row, y 0.5 to 1; the 0.01 tolerance absorbs the rounding to whole
        // pixels.
        f.host.Pump(2000, [&] { return e.ViewEndX() < 0.9; });
        EXPECT_NEAR(e.ViewStartX(), 0, 0.01) << path;
        EXPECT_NEAR(e.ViewEndX(), 0.5, 0.01) << path;
        EXPECT_NEAR(e.ViewStartY(), 0.5, 0.01) << path;
        EXPECT_NEAR(e.ViewEndY(), 1, 0.01) << path;
        f.Shot("GraphEditorZoomed" + path);

        // Alt+Ctrl drag scrolls: dragging left shows more of the right.
        const YPoint grab = f.At(0.25, 0.75);
        const double zoomedSpan = e.ViewEndX() - e.ViewStartX();
        f.host.MoveTo(grab.x, grab.y);
        f.host.Pump(100);
        X11TestInput::Key(display, kAltKey, true);
        X11TestInput::Key(display, kCtrlKey, true);
        f.host.Button(1, true);
        f.host.Pump(100);
        f.host.MoveTo(grab.x - 100, grab.y);
        f.host.Pump(100);
        f.host.Button(1, false);
        X11TestInput::Key(display, kCtrlKey, false);
        X11TestInput::Key(display, kAltKey, false);
        // If the view follows the pointer one to one, 100 pixels are at least 100 / 520 of the 0.5
        // span, about 0.096, so 0.05 leaves room.
        f.host.Pump(2000, [&] { return e.ViewStartX() > 0.05; });
        EXPECT_GT(e.ViewStartX(), 0.05) << path;
        EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), zoomedSpan, 1e-9) << path;

        // A wheel notch up zooms in at the pointer.
        const double span = e.ViewEndX() - e.ViewStartX();
        f.host.MoveTo(middle.x, middle.y);
        f.host.Pump(100);
        // X11 reports the wheel as buttons: 4 is up, and one notch is a press and a release.
        f.host.Button(4, true);
        f.host.Button(4, false);
        // Waits for a shrinking beyond rounding error; the check after it tests the factor, which
        // takes the span of about 0.5 to 0.4.
        f.host.Pump(2000, [&] { return e.ViewEndX() - e.ViewStartX() < span - 1e-6; });
        EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), span * 0.8, 1e-6) << path;
    }
}

// The y labels keep to one line (the painter wraps a text wider than its
// band): the band takes the widest end label when the usual 36 pixels are
// too few, on both sides, and a label that fails takes no room.
TEST(YGraphEditorWindowTests, TheWidestYLabelFitsItsBandOnOneLine) {
    YX11TestHost host{400, 240};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui(0);
    auto spaced = [](YString& text, YGraphEditor&, double value) {
        text = YString::FromReal(100 * value, 1);
        text.Append(YString::Static(" %"));
    };
    auto failing = [](YString&, YGraphEditor&, double) { ThrowYException(YString::FromUtf8("no label")); };
    struct Case {
        const char* name;
        YGraphEditor::LabelFunction label;
        const char* widest; // null: the usual band
    };
    for (const Case& c : {Case{"GraphEditorPercentLabels", nullptr, "100.0%"},
                          Case{"GraphEditorSpacedLabels", spaced, "100.0 %"},
                          Case{"GraphEditorFailingLabels", failing, nullptr}}) {
        auto* window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
        window->size = {400, 240};
        auto* editor = new YGraphEditor(window, YString::FromUtf8("graph"));
        editor->position = {0, 0};
        editor->SetSize(400, 240);
        editor->unitsColour = 0xFFC0C0C0u;
        editor->gridColour = 0x60808080u;
        editor->flags |= YGraphEditor::kLabelsY | YGraphEditor::kLabelsY2;
        editor->SetYLabelFunction(c.label);
        editor->SetY2LabelFunction(c.label);
        // Local to the pass, so the window that shows it is deleted at the end of the body, before
        // sweep goes out of scope.
        SweepGraph sweep;
        sweep.ownColour = 0xFFE07020u;
        editor->AddGraph(&sweep, false);
        window->CreateNativeWindow(YString::FromUtf8("Graph"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        window->Relayout();
        host.Pump(3000, [&] { return sweep.paints > 0; });
        host.SaveScreenshot(host.Capture(), c.name);
        const YRect plot = editor->GetPlotRect();
        const YRect area = editor->GetAxesArea();
        // The bands: from the control's edge to 4 pixels off the plot.
        const int32_t left = plot.x1 - 4 - area.x1 + 1, right = area.x2 - (plot.x2 + 4) + 1;
        // The same band for a plot that starts at 5 plus the scaled 36: where ScaleX(36) is 36,
        // that is column 41, and 41 - 4 + 1 = 38 pixels, counting both ends.
        const int32_t usual = 5 + editor->GetStyle()->ScaleX(36) - 4 + 1;
        if (c.widest) {
            YFont* font = editor->GetStyleInstance().GetControlFont(YGraphEditor::kLabelFont, *editor, 0);
            ASSERT_NE(font, nullptr) << "the style's label font has a face whatever ran before";
            const int32_t widest = font->GetTextWidth(YString::FromUtf8(c.widest));
            // Guards the case itself: a text that fits the usual band would pass the next two
            // checks without any widening.
            EXPECT_GT(widest, usual) << c.name << ": wider than the usual band";
            EXPECT_GE(left, widest) << c.name;
            EXPECT_GE(right, widest) << c.name;
        } else {
            EXPECT_EQ(left, usual) << c.name;
            EXPECT_EQ(right, usual) << c.name;
        }
        delete window;
    }
}
