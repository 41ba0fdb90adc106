/*
 * Tests how OpenGLWindowPainter collects invalid areas, paints a control and hands out drawers for
 * measuring. The first group works on a root and child placed by hand, with the painter called
 * directly and, where pixels matter, a software bitmap as target. The later tests open a window
 * through a recording window system, to check the notices a painter gets and the scaling its
 * drawers apply. Rectangles include their right and bottom edges throughout.
 */
#include "gui/core/OpenGLWindowPainter.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YStyleBase.h"
#include "testing/YGUITestControls.h"
#include "testing/YRecordingWindowSystem.h"

namespace OpenGLWindowPainterTests {

// Counts its decoration and content paints.
class CountingControl : public YControl {
public:
    CountingControl(YControl* parent, const char* id) : YControl(parent, YString::Static(id)) {}
    // Paints a single green pixel at the control's origin, which the red content then covers; a
    // pixel still green there would mean the decoration came last.
    bool PaintDecoration(YDrawer& drawer) override {
        ++decorations;
        drawer.FillRectangle({0, 0, 0, 0}, 0xFF00FF00u, YMixingMode::Copy);
        return true;
    }
    void Paint(YDrawer& drawer) override {
        ++contents;
        drawer.FillRectangle({0, 0, 1000, 1000}, 0xFFFF0000u, YMixingMode::Copy);
    }
    int32_t decorations = 0, contents = 0;
};

class OpenGLWindowPainterTest : public ::testing::Test {
protected:
    // Places the controls by hand, with no layout run: the root covers 300 by 120 pixels, the
    // child 40 by 30 at (100, 50). The tests' expected window coordinates rest on these numbers.
    void SetUp() override {
        root = new CountingControl(gui.module.GetContextControl(), "root");
        root->visibleRect = {0, 0, 299, 119};
        child = new CountingControl(root, "child");
        child->totalPosition = {100, 50};
        child->size = {40, 30};
    }
    // Runs before the fixture's members are destroyed, so the context control that is the root's
    // parent still exists when the root goes.
    void TearDown() override { delete root; }

    YGUIModuleFixture gui;
    OpenGLWindowPainter painter;
    CountingControl* root = nullptr;
    CountingControl* child = nullptr;
};

TEST_F(OpenGLWindowPainterTest, InvalidRectanglesGrowOnlyWithNewArea) {
    EXPECT_TRUE(painter.AddInvalidRect(*child, {10, 10, 20, 20}));
    EXPECT_FALSE(painter.AddInvalidRect(*child, {10, 10, 20, 20}));
    // Lies wholly inside the pending area, so nothing grows and the answer is false.
    EXPECT_FALSE(painter.AddInvalidRect(*child, {12, 12, 15, 15}));
    EXPECT_EQ(child->pendingInvalidRect, (YRect{10, 10, 20, 20}));
    EXPECT_TRUE(painter.AddInvalidRect(*child, {0, 0, 5, 5}));
    // The pending area is one bounding rectangle, not a list: {10, 10, 20, 20} with {0, 0, 5, 5}
    // gives {0, 0, 20, 20}, and {30, 0, 32, 3} widens it to {0, 0, 32, 20}, gaps included.
    EXPECT_TRUE(painter.AddInvalidRect(*child, {30, 0, 32, 3}));
    EXPECT_EQ(child->pendingInvalidRect, (YRect{0, 0, 32, 20}));
    EXPECT_TRUE(child->invalidPending);
}

// The root learns the area in window coordinates, cut to its own, so that
// its background there is painted again with the control.
TEST_F(OpenGLWindowPainterTest, TheRootTakesTheAreaInWindowCoordinates) {
    ASSERT_TRUE(painter.AddInvalidRect(*child, {0, 0, 9, 9}));
    EXPECT_EQ(root->pendingInvalidRect, (YRect{100, 50, 109, 59}));
    EXPECT_TRUE(root->invalidPending);
    // Moved here, the new area is {290, 110, 309, 129} in the window; cut to the root it ends at
    // (299, 119), and joined with the earlier {100, 50, 109, 59} it gives {100, 50, 299, 119}.
    child->totalPosition = {290, 110};
    ASSERT_TRUE(painter.AddInvalidRect(*child, {0, 0, 19, 19}));
    EXPECT_EQ(root->pendingInvalidRect, (YRect{100, 50, 299, 119}));

    OpenGLWindowPainter quiet;
    // With propagate off the control still takes the area, but the root hears nothing. The root's
    // pending state is cleared first because it is kept in the control and would otherwise remain
    // from the first painter.
    quiet.propagate = false;
    root->pendingInvalidRect = YRect{};
    root->invalidPending = false;
    EXPECT_TRUE(quiet.AddInvalidRect(*child, {200, 200, 210, 210}));
    EXPECT_FALSE(root->invalidPending);
}

TEST_F(OpenGLWindowPainterTest, PaintsClippedDecorationFirstAndNoContentWhenCollapsed) {
    YBitmap window(300, 120);
    const uint32_t black = 0xFF000000u;
    window.Fill(&black);
    YDrawerToYBitmap drawer(&window);
    painter.SetDrawer(&drawer);
    painter.PaintControl(*child, {0, 0, 9, 4});
    EXPECT_EQ(child->decorations, 1);
    EXPECT_EQ(child->contents, 1);
    // The content fills far beyond the control; the clip keeps it inside.
    EXPECT_EQ(window.At(100, 50), 0xFFFF0000u);
    // The area {0, 0, 9, 4} of a child at (100, 50) covers columns 100 to 109 and rows 50 to 54,
    // so (109, 54) is the last painted pixel and its neighbours to the right and below stay black.
    EXPECT_EQ(window.At(109, 54), 0xFFFF0000u);
    EXPECT_EQ(window.At(110, 54), black);
    EXPECT_EQ(window.At(109, 55), black);
    // A collapsed control still paints its decoration, but not its content.
    child->collapsed.own = true;
    painter.PaintControl(*child, {0, 0, 9, 4});
    EXPECT_EQ(child->decorations, 2);
    EXPECT_EQ(child->contents, 1);
    child->collapsed.own = false;
    // With a control type of 0 the decoration is left out as well, so the count stays at 2.
    child->controlType = 0;
    painter.PaintControl(*child, {0, 0, 9, 4});
    EXPECT_EQ(child->decorations, 2);
    // The drawer and its bitmap are locals that end with this test, while the painter is a fixture
    // member and outlives them.
    painter.SetDrawer(nullptr);
}

TEST_F(OpenGLWindowPainterTest, AMeasuringDrawerCarriesTheControlsState) {
    YDrawer* measuring = painter.CreatePaintContextDrawer(*child);
    ASSERT_NE(measuring, nullptr);
    EXPECT_EQ(measuring->GetState(), child->GetEffectiveEnabled());
    // The control's state is only the starting value; a state set later on the drawer replaces it.
    measuring->SetState(0x0F);
    EXPECT_EQ(measuring->GetState(), 0x0F);
    // The control's font, from its window's style.
    EXPECT_EQ(measuring->GetFont(-1), child->GetFont());
    EXPECT_EQ(measuring->ScaleX(17), 17);
    painter.DestroyPaintContextDrawer(*child, measuring);
}

// Records the controls it is told about.
class NotingPainter : public OpenGLWindowPainter {
public:
    void ControlArranged(YControl& control) override { arranged.push_back(&control); }
    void ArrangementDropped(YControl* control) override { dropped.push_back(control); }
    std::vector<const YControl*> arranged, dropped;
};

TEST(OpenGLWindowPainterNotices, ArrangingAndApplyingAStyleAgainTellThePainter) {
    // Declared before the fixture, so it is destroyed after it and outlasts the GUI objects.
    YStyleBase other;
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    auto* child = new YControl(window, YString::Static("child"));
    auto owned = std::make_unique<NotingPainter>();
    // Ownership moves to the window below; this reference stays usable until the window is
    // deleted, so the checks come before that.
    NotingPainter& painter = *owned;
    window->SetWindowPainter(std::move(owned));
    gui.OpenWindow(window, {100, 100}, {200, 100});
    window->Relayout();
    // Comparing whole vectors fixes the order and the number of notices: parent before child, one
    // for each.
    EXPECT_EQ(painter.arranged, (std::vector<const YControl*>{window, child}));
    EXPECT_TRUE(painter.dropped.empty());
    window->SetStyle(&other);
    EXPECT_EQ(painter.dropped, (std::vector<const YControl*>{window, child}));
    delete window;
}

// The drawers answer metrics and scaling with the style instance of the
// control's window, whichever drawer lies behind them.
TEST(OpenGLWindowPainterStyle, MetricsAndScalingComeFromTheWindowsStyleInstance) {
    YRecordingGUIFixture gui;
    // Set before the window is made and opened, so that it starts out at double scale.
    gui.system->scale = 2.0;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    auto* child = new YControl(window, YString::Static("child"));
    gui.OpenWindow(window, {100, 100}, {200, 100});
    auto* painter = dynamic_cast<OpenGLWindowPainter*>(window->GetWindowPainter());
    ASSERT_NE(painter, nullptr) << "every native window paints through the OpenGL window painter";
    YDrawer* measuring = painter->CreatePaintContextDrawer(*child);
    YBitmap target(200, 100);
    YDrawerToYBitmap software(&target);
    PaintContextDrawer painting(&software, child, {10, 10}, 50, 20);
    // One drawer only measures, the other paints onto a software bitmap; both must give the same
    // answers, with negative lengths scaled too (-3 becomes -6).
    for (YDrawer* drawer : {measuring, static_cast<YDrawer*>(&painting)}) {
        EXPECT_EQ(drawer->ScaleX(10), 20);
        EXPECT_EQ(drawer->ScaleY(-3), -6);
        EXPECT_EQ(drawer->GetMetric(YStyleBase::kDefLayoutSpace), 2 * YStyleBase::kNeutralGap);
        EXPECT_EQ(drawer->GetMetric(1000), 0);
    }
    painter->DestroyPaintContextDrawer(*child, measuring);
    delete window;
}

} // namespace OpenGLWindowPainterTests
