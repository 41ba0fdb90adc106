/*
 * Sends synthetic pointer input to a real X server and checks that an envelope point can be
 * dragged and that one can be inserted through the right-click menu. EnvelopeWindow builds the
 * host, the window and the graph; its At turns envelope coordinates into pixels for the pointer
 * calls. Input only takes effect while the host pumps events, so each press or move is followed by
 * a Pump before its result is read. A rising paint count of the marker line is the sign that a
 * frame was drawn. MenuDriver works from a timer because ExecuteMenu blocks its caller until the
 * menu closes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YMarkerLineGraph.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTestDeadline.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YEnvelopeGraphWindowTestsDetail {

namespace pf = YEnvelopePointFlags;

// The later tests of the same process open their windows at scale 1.
struct ServerDPI {
    explicit ServerDPI(const char* dpi) { ok = X11TestInput::SetServerDPI(dpi); }
    // Runs also when an ASSERT leaves the test early, and sets 96 whatever the server had before.
    ~ServerDPI() { X11TestInput::SetServerDPI("96"); }
    bool ok = false;
};

// A window with one graph editor showing an envelope over several point
// kinds, with handles and smoothing bars, and a marker line.
struct EnvelopeWindow {
    static constexpr int32_t kWidth = 520, kHeight = 340;
    explicit EnvelopeWindow(int32_t enable) : gui(enable) {
        window = new YControl(gui.module.GetContextControl(), YString::FromUtf8("window"));
        window->size = {kWidth, kHeight};
        editor = new YGraphEditor(window, YString::FromUtf8("graph"));
        editor->position = {0, 0};
        editor->SetSize(kWidth, kHeight);
        editor->flags2 |= YGraphEditor::kCrossHairX | YGraphEditor::kDefaultReadout;
        editor->unitsColour = 0xFF505050u;
        editor->gridColour = 0x60808080u;
        YEnvelope& e = *graph.GetEnvelope();
        e.SetLock(&lock);
        struct Shape {
            double x, y, c, smooth;
            int32_t type;
        };
        // The x values rise, so a row's place here is the point's index in the tests: GetPoint(3)
        // is the one at 0.65, 0.7 that the drag test grabs.
        for (const Shape& s :
             {Shape{0.0, 0.2, 0.4, 0, 3}, Shape{0.2, 0.8, 0.5, 0.6, 1}, Shape{0.45, 0.3, 0.35, 0, 8},
              Shape{0.65, 0.7, -0.5, 0.4, 11}, Shape{0.85, 0.45, 0, 0, 6}, Shape{1.0, 0.6, 0, 0, 1}}) {
            YEnvelopePoint& p = e.AddPoint(s.x, s.y);
            p.c = s.c;
            p.type = s.type;
            p.smoothX1 = p.smoothX2 = s.smooth;
        }
        e.GetPoint(0).flags |= pf::kFixedX | pf::kFixedY;
        e.GetPoint(2).flags |= pf::kSelected;
        // The points were written through references after AddPoint returned, so Update comes
        // last, once fields and flags are final.
        e.Update();
        graph.ownColour = 0xFFE0A030u;
        editor->AddGraph(&graph, true);
        marker.ownColour = 0xFF40E040u;
        marker.Count = 1;
        marker.Position = 0.55;
        marker.LeftGlow = marker.RightGlow = 4;
        editor->AddGraph(&marker, false);
        window->CreateNativeWindow(YString::FromUtf8("Envelope"), false, {}, window->size, nullptr, true);
        ready = window->SetHostParent(host.Window());
        window->ShowWindow();
        window->Relayout();
        // A constructor can't use ASSERT, so a timeout here only shows later, as a paint count
        // still at 0.
        host.Pump(3000, [&] { return marker.paints() > 0; });
    }
    // The body runs before the members are destroyed: the window goes while the graphs, whose
    // addresses the editor was given, still exist.
    ~EnvelopeWindow() { delete window; }
    // Rounds to the nearest pixel; on a plot some hundred pixels wide that shifts a coordinate by
    // a few thousandths at most, well within the 0.02 and 0.01 the tests allow.
    YPoint At(double x, double y) const {
        return {int32_t(std::lround(graph.PixelOfX(x))), int32_t(std::lround(graph.PixelOfY(y)))};
    }
    // Notes the paint count before asking for the repaint and captures once it has risen; without
    // the wait the picture could show the previous frame.
    void Shot(const std::string& name) {
        const int32_t before = marker.paints();
        editor->InvalidateControl();
        host.Pump(2000, [&] { return marker.paints() > before; });
        host.SaveScreenshot(host.Capture(), name);
    }

    // Counts its paints, so that a test waits for a repaint.
    struct CountingMarker : YMarkerLineGraph {
        void Paint(YGraphEditor& e, YDrawer& d) override {
            ++count;
            YMarkerLineGraph::Paint(e, d);
        }
        int32_t paints() const { return count; }
        int32_t count = 0;
    };

    // Members are built in this order, whatever the constructor lists: the X host comes before the
    // GUI fixture, and the lock before the graph whose envelope keeps its address.
    YX11TestHost host{kWidth, kHeight};
    YTestGUIFixture gui;
    YRWLock lock;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YEnvelopeGraph graph;
    CountingMarker marker;
    bool ready = false;
};

// Runs steps inside the menu's modal loop, one a tick once the menu has the
// focus; cancels the menu after its deadline (8 s).
class MenuDriver : public ControlTimer {
public:
    MenuDriver(YControl& menu, std::vector<std::function<void()>> steps)
        : menu(menu), steps(std::move(steps)) {}
    // A tick does one thing: give up, ask for the focus, or run a step. A tick that had to ask for
    // the focus runs no step, and after the last step ticks do nothing until the deadline.
    void OnTimer() override {
        if (deadline.Passed()) {
            // Set before closing, so that the test can tell this way out from a step that closed
            // the menu.
            gaveUp = true;
            menu.CloseWithResult(2);
            return;
        }
        if (!YX11TestHost::HasFocus(menu)) {
            YGUIBasics::InstalledWindowSystem()->Focus(menu);
            return;
        }
        // The index moves on before the step is called, so a tick arriving while a step is still
        // running takes the following step, not the same one again.
        if (next < steps.size()) steps[next++]();
    }
    // A reference: the driver must not outlive the menu, which the test ensures by declaring it
    // second.
    YControl& menu;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
};

} // namespace YEnvelopeGraphWindowTestsDetail

using namespace YEnvelopeGraphWindowTestsDetail;

// XTest drags a point on the software path and on GL, at scale 1 and 1.5;
// a screenshot of each, before and after.
TEST(YEnvelopeGraphWindowTests, XTestDragsAPointAtBothScales) {
    for (const char* dpi : {"96", "144"}) {
        // Declared outside the inner loop and ahead of the window: both windows open at this scale
        // and are gone before it is reset.
        ServerDPI scale(dpi);
        ASSERT_TRUE(scale.ok) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        for (int32_t enable : {0, 2}) {
            EnvelopeWindow f(enable);
            ASSERT_TRUE(f.host.IsReady());
            ASSERT_TRUE(f.ready);
            ASSERT_GT(f.marker.paints(), 0);
            // Names run from "EnvelopeGraphSoftware" (0 at "96") to "EnvelopeGraphGLScale150" (2
            // at "144").
            const std::string name = std::string("EnvelopeGraph") + (enable ? "GL" : "Software") +
                                     (dpi[0] == '9' ? "" : "Scale150");
            // The pointer rests on point 2, the selected one, while the first picture is taken.
            const YPoint hover = f.At(0.45, 0.3);
            f.host.MoveTo(hover.x, hover.y);
            f.Shot(name);

            YEnvelope& e = *f.graph.GetEnvelope();
            // Both pixels are worked out before the press. The target x of 0.7 stays between the
            // neighbours at 0.45 and 0.85, so the point keeps index 3.
            const YPoint from = f.At(0.65, 0.7), to = f.At(0.7, 0.9);
            f.host.MoveTo(from.x, from.y);
            f.host.Pump(100);
            f.host.Button(1, true);
            f.host.Pump(100);
            f.host.MoveTo(to.x, to.y);
            f.host.Pump(100);
            f.host.Button(1, false);
            f.host.Pump(2000, [&] { return std::fabs(e.GetPoint(3).y - 0.9) < 0.02; });
            EXPECT_NEAR(e.GetPoint(3).x, 0.7, 0.02) << name;
            EXPECT_NEAR(e.GetPoint(3).y, 0.9, 0.02) << name;
            EXPECT_EQ(f.graph.GetPointerState(0).index, -1) << name;
            f.Shot(name + "Dragged");
        }
    }
}

// An XTest right click in empty space opens the menu for the selection (one
// point is selected) with Insert offered; choosing Insert puts a point at
// the click.
TEST(YEnvelopeGraphWindowTests, ARightClickOpensTheMenuAndInsertAddsAPoint) {
    EnvelopeWindow f(0);
    ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(f.ready);
    YEnvelope& e = *f.graph.GetEnvelope();
    const int32_t before = e.GetPointCount();
    std::string caption;
    bool insertOffered = false, gaveUp = false;
    // Stands in for the code that would show the menu: it builds the menu from the same arguments
    // and runs it under a driver. It captures locals of the test by reference.
    YEnvelopeGraphMenuHooks::Global().showMenu = [&](YEnvelopeGraph& graph, YGraphEditor& editor, YPoint at,
                                                     std::vector<YEnvelopePoint*>& list, bool insert) {
        YEnvelopeGraphMenu menu(&editor, graph, at, list, insert);
        caption = menu.GetCaption().ToUtf8();
        insertOffered = menu.insertButton != nullptr;
        // The empty first step lets one tick pass with the menu focused before the screenshot is
        // taken.
        MenuDriver driver(menu, {[&] {},
                                 [&] {
                                     menu.RepaintNow();
                                     YBitmap shot;
                                     shot.Create(900, 900);
                                     X11Window::ReadPixels(f.host.Display(), f.host.Display().Root(), 0, 0,
                                                           900, 900, shot.GetPixels());
                                     f.host.SaveScreenshot(shot, "EnvelopeGraphMenu");
                                 },
                                 [&] { menu.CloseWithResult(YEnvelopeGraphMenu::kResultInsert); }});
        driver.Start(20);
        // Returns only after CloseWithResult, so the driver has to be started before it.
        menu.ExecuteMenu();
        driver.Stop();
        gaveUp = driver.gaveUp;
    };
    const YPoint empty = f.At(0.3, 0.05);
    f.host.MoveTo(empty.x, empty.y);
    f.host.Pump(100);
    f.host.Button(3, true);
    f.host.Pump(50);
    f.host.Button(3, false);
    // The hook and its modal loop run inside this Pump. Its limit is longer than the driver's 8 s,
    // so a stuck menu ends through gaveUp.
    f.host.Pump(9000, [&] { return e.GetPointCount() > before || gaveUp; });
    // The hook is global and refers to locals, so it is cleared before the first ASSERT that could
    // leave the test.
    YEnvelopeGraphMenuHooks::Global().showMenu = nullptr;
    EXPECT_FALSE(gaveUp) << "the menu did not close within 8 s";
    EXPECT_EQ(caption, "Point properties");
    EXPECT_TRUE(insertOffered);
    ASSERT_EQ(e.GetPointCount(), before + 1);
    bool found = false;
    // Searches by position, since a point added at x 0.3 shifts the indices of those to its right.
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        found =
            found || (std::fabs(e.GetPoint(i).x - 0.3) < 0.01 && std::fabs(e.GetPoint(i).y - 0.05) < 0.01);
    EXPECT_TRUE(found);
}
