#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopePointCommands.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YEnvelopeGraphTestsDetail {

namespace pf = YEnvelopePointFlags;

// Every OnPointChanged, with whether the lock was free inside it.
class Announcements : public YEventReceiver {
public:
    void OnChanged(YEnvelopePointChangeRecord* record) {
        indices.push_back(record->pointIndex);
        lockFree.push_back(!lock || lock->ExclusiveCount() == 0);
    }
    std::vector<int32_t> indices;
    std::vector<bool> lockFree;
    YRWLock* lock = nullptr;
};

// An editor whose plot is 400 x 300 pixels edge to edge over an envelope of
// 0..1 in both axes, with the envelope's lock set.
struct GraphFixture {
    GraphFixture() {
        envelope().SetLock(&lock);
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        editor->size = {447, 323};
        editor->LayoutPlotArea();
        // Wider by whatever more than 36 pixels the y labels take.
        editor->size.x += editor->GetPlotRect().x1 - 41;
        editor->LayoutPlotArea();
        editor->AddGraph(&graph, true);
        envelope().OnPointChanged.ConnectMethod(&heard, &Announcements::OnChanged);
        heard.lock = &lock;
    }
    ~GraphFixture() { delete editor; }

    YEnvelope& envelope() { return *graph.GetEnvelope(); }
    // Points at (x, y) pairs, each of type, sorted and updated.
    void SetPoints(std::vector<std::pair<double, double>> points, int32_t type = 6) {
        envelope().RemoveAllPoints();
        for (auto [x, y] : points) {
            YEnvelopePoint& p = envelope().AddPoint(x, y);
            p.type = type;
            p.flags &= ~(pf::kLockSides | pf::kProportional);
        }
        envelope().Sort();
        envelope().Update();
    }
    YPoint Px(double x, double y) const {
        return {int32_t(std::lround(graph.PixelOfX(x))), int32_t(std::lround(graph.PixelOfY(y)))};
    }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0,
                 int32_t touch = 0) {
        YInputEvent event;
        event.Control = editor;
        event.Type = type;
        event.X = at.x;
        event.Y = at.y;
        event.Modifiers = modifiers;
        event.WheelDelta = wheel;
        event.KeyCode = key;
        event.TouchPoint = touch;
        return editor->OnEvent(event);
    }
    void Drag(YPoint from, YPoint to, uint8_t modifiers = 0) {
        Send(kLeftDown, from, modifiers | kModifierLeft);
        Send(kMouseMove, to, modifiers | kModifierLeft);
        Send(kLeftUp, to, modifiers);
    }
    YEnvelopePoint& Point(int32_t i) { return envelope().GetPoint(i); }
    int32_t Count() { return envelope().GetPointCount(); }

    YTestGUIFixture gui{0};
    YRWLock lock;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    Announcements heard;
};

// The line vertices a paint hands to the drawer.
class RecordingDrawer : public YTextStyleDrawer {
public:
    using YTextStyleDrawer::YTextStyleDrawer;
    void LineToF(const YPointF& point, const YLinePen& pen) override {
        if (lines.empty() || closed) lines.emplace_back();
        closed = false;
        lines.back().push_back(point);
        YTextStyleDrawer::LineToF(point, pen);
    }
    void EndLine() override {
        closed = true;
        YTextStyleDrawer::EndLine();
    }
    std::vector<std::vector<YPointF>> lines;
    bool closed = true;
};

} // namespace YEnvelopeGraphTestsDetail

using namespace YEnvelopeGraphTestsDetail;

TEST(YEnvelopeGraphTests, MappingFollowsThePlotAndUnitOverrides) {
    GraphFixture f;
    const YRect& plot = f.editor->GetPlotRect();
    EXPECT_DOUBLE_EQ(f.graph.PixelOfX(0), plot.x1);
    EXPECT_DOUBLE_EQ(f.graph.PixelOfX(1), plot.x2);
    EXPECT_DOUBLE_EQ(f.graph.PixelOfY(0), plot.y2);
    EXPECT_DOUBLE_EQ(f.graph.PixelOfY(1), plot.y1);
    EXPECT_NEAR(f.graph.PixelToX(*f.editor, f.graph.PixelOfX(0.3), false), 0.3, 1e-12);
    EXPECT_NEAR(f.graph.PixelToY(*f.editor, f.graph.PixelOfY(0.7), false), 0.7, 1e-12);

    struct Case {
        int32_t units;
        int32_t marks;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 3}, Case{100, 100}, Case{101, 0}}) {
        f.envelope().view.overrideUnitsX = c.units;
        f.envelope().view.overrideUnitsY = c.units;
        f.graph.OnViewChanged(*f.editor);
        EXPECT_EQ(f.editor->marksXOverride ? f.editor->marksXOverride->GetCount() : 0, c.marks) << c.units;
        EXPECT_EQ(f.editor->marksYOverride ? f.editor->marksYOverride->GetCount() : 0, c.marks) << c.units;
    }
    EXPECT_NE(f.editor->marksLock, nullptr);
}

// An empty x range or a one-pixel plot maps nothing: no NaN, no hit, and a paint draws no point.
TEST(YEnvelopeGraphTests, DegenerateRangesAndPlotsPaintAndHitNothing) {
    for (int32_t which : {0, 1}) {
        GraphFixture f;
        f.SetPoints({{0.5, 0.5}, {0.5, 0.7}});
        if (which == 0) {
            f.envelope().SetXRange(0.5, 0.5);
        } else {
            f.editor->size = {47, 23};
            f.editor->LayoutPlotArea();
        }
        f.graph.OnViewChanged(*f.editor);
        const YEnvelopeGraph::Mapping& m = f.graph.GetMapping();
        for (double v : {m.scaleX, m.invScaleX, m.scaleY, m.invScaleY, m.invRangeX, m.invRangeY})
            EXPECT_TRUE(std::isfinite(v)) << which;
        const YRect& plot = f.editor->GetPlotRect();
        EXPECT_EQ(f.graph.HitTestPoint(*f.editor, true, plot.x1, plot.y2), -1) << which;
        bool left = false;
        EXPECT_EQ(f.graph.HitTestSmoothing(*f.editor, true, plot.x1, plot.y2, left), -1) << which;
        EXPECT_EQ(f.graph.HitTestLine(*f.editor, true, plot.x1, plot.y2), -1) << which;
        YBitmap bitmap(f.editor->size.x, f.editor->size.y);
        YTextStyleDrawer drawer(&bitmap);
        f.graph.Paint(*f.editor, drawer);
        f.Send(kLeftDown, {plot.x1, plot.y2});
        f.Send(kMouseMove, {plot.x1 + 1, plot.y2 - 1}, kModifierLeft);
        f.Send(kLeftUp, {plot.x1 + 1, plot.y2 - 1});
        for (int32_t i = 0; i < f.Count(); ++i)
            EXPECT_TRUE(std::isfinite(f.Point(i).x + f.Point(i).y)) << which;
    }
}

TEST(YEnvelopeGraphTests, HitTestsKeepToleranceOrderAndTouchWidth) {
    GraphFixture f;
    // Points 0 and 1 share a pixel; the lower index wins.
    f.SetPoints({{0.2, 0.5}, {0.2001, 0.5}, {0.8, 0.2}});
    const YPoint a = f.Px(0.2, 0.5);
    EXPECT_EQ(f.graph.HitTestPoint(*f.editor, false, a.x, a.y), 0);
    // 6 pixels for the mouse, 12 for a touch point.
    EXPECT_EQ(f.graph.HitTestPoint(*f.editor, false, a.x + 6, a.y - 6), 0);
    EXPECT_EQ(f.graph.HitTestPoint(*f.editor, false, a.x + 9, a.y), -1);
    EXPECT_EQ(f.graph.HitTestPoint(*f.editor, true, a.x + 9, a.y), 0);

    // The line between 1 and 2 is hit within 2 pixels of the curve.
    const YPoint mid = f.Px(0.5, f.envelope().GetValueAt(0.5));
    EXPECT_EQ(f.graph.HitTestLine(*f.editor, false, mid.x, mid.y + 1), 1);
    EXPECT_EQ(f.graph.HitTestLine(*f.editor, false, mid.x, mid.y + 4), -1);
    EXPECT_EQ(f.graph.HitTestLine(*f.editor, true, mid.x, mid.y + 3), 1);
    EXPECT_EQ(f.graph.HitTestLine(*f.editor, true, mid.x, mid.y + 6), -1);

    // An on-curve handle of an interval narrower than 1e-5 sits at its left x and the mean y.
    f.SetPoints({{0.3, 0.2}, {0.300001, 0.6}, {0.9, 0.6}}, 1);
    double hx = 0, hy = 0;
    f.graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_DOUBLE_EQ(hx, 0.3);
    EXPECT_DOUBLE_EQ(hy, 0.4);

    // Smoothing ranges: the first point mirrors its right half; proportional takes the nearer neighbour.
    f.SetPoints({{0.2, 0.5}, {0.4, 0.5}, {0.9, 0.5}});
    double l = 0, r = 0;
    YEnvelopeGraph::GetSmoothingRange(f.envelope(), 0, l, r);
    EXPECT_DOUBLE_EQ(r, 0.3);
    EXPECT_DOUBLE_EQ(l, 0.1);
    f.Point(1).flags |= pf::kProportional;
    YEnvelopeGraph::GetSmoothingRange(f.envelope(), 1, l, r);
    EXPECT_DOUBLE_EQ(l, 0.3);
    EXPECT_DOUBLE_EQ(r, 0.5);
    // A single point has no smoothing controller.
    f.SetPoints({{0.5, 0.5}});
    bool left = false;
    const YPoint only = f.Px(0.5, 0.5);
    EXPECT_EQ(f.graph.HitTestSmoothing(*f.editor, false, only.x, only.y, left), -1);
}

TEST(YEnvelopeGraphTests, ClickSelectsAndDragsPointsAndSelections) {
    GraphFixture f;
    f.SetPoints({{0.1, 0.5}, {0.3, 0.5}, {0.6, 0.5}, {0.9, 0.5}});
    f.Point(0).flags |= pf::kSelected;
    // A plain point drag deselects the rest and follows the mouse.
    f.Drag(f.Px(0.3, 0.5), f.Px(0.4, 0.75));
    EXPECT_NEAR(f.Point(1).x, 0.4, 1e-9);
    EXPECT_NEAR(f.Point(1).y, 0.75, 1e-9);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(f.envelope()), 0);
    EXPECT_EQ(f.graph.GetPointerState(0).index, -1);

    // A selection moves together; a FixedY member keeps its y.
    f.Point(1).flags |= pf::kSelected;
    f.Point(2).flags |= pf::kSelected | pf::kFixedY;
    f.Drag(f.Px(0.4, 0.75), f.Px(0.45, 0.5));
    EXPECT_NEAR(f.Point(1).x, 0.45, 1e-9);
    EXPECT_NEAR(f.Point(1).y, 0.5, 1e-9);
    EXPECT_NEAR(f.Point(2).x, 0.65, 1e-9);
    EXPECT_NEAR(f.Point(2).y, 0.5, 1e-9);

    // A Shift drag is fine: 1000 pixels move a tenth of the visible range.
    f.SetPoints({{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.5}});
    const YPoint grab = f.Px(0.5, 0.5);
    f.Send(kLeftDown, grab, kModifierLeft);
    f.Send(kMouseMove, {grab.x + 100, grab.y}, kModifierLeft | kModifierShift);
    EXPECT_TRUE(f.graph.GetPointerState(0).Fine);
    EXPECT_EQ(f.graph.GetMouseCursor(*f.editor, grab, nullptr), 13);
    f.Send(kLeftUp, {grab.x + 100, grab.y});
    EXPECT_NEAR(f.Point(1).x, 0.51, 1e-9);
    EXPECT_NEAR(f.Point(1).y, 0.5, 1e-9);
}

TEST(YEnvelopeGraphTests, RubberBandSelectsWithAndWithoutShift) {
    GraphFixture f;
    f.SetPoints({{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.9, 0.9}});
    f.Point(3).flags |= pf::kSelected;
    // From empty space: without Shift the old selection goes.
    f.Drag(f.Px(0.05, 0.1), f.Px(0.35, 0.45));
    EXPECT_TRUE(f.Point(0).flags & pf::kSelected);
    EXPECT_TRUE(f.Point(1).flags & pf::kSelected);
    EXPECT_FALSE(f.Point(2).flags & pf::kSelected);
    EXPECT_FALSE(f.Point(3).flags & pf::kSelected);
    // With Shift it adds; the band may be dragged in any direction.
    f.Drag(f.Px(0.55, 0.7), f.Px(0.45, 0.55), kModifierShift);
    EXPECT_TRUE(f.Point(0).flags & pf::kSelected);
    EXPECT_TRUE(f.Point(2).flags & pf::kSelected);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(f.envelope()), 3);
    EXPECT_TRUE(f.heard.indices.empty());
}

// Curvature, smoothing and line drags, also on flat and zero-width intervals.
TEST(YEnvelopeGraphTests, HandleSmoothingAndLineDragsStayFinite) {
    GraphFixture f;
    f.envelope().view.snapToGridX = false;
    // Free 1 (type 3): the handle follows the mouse in both axes.
    f.SetPoints({{0.2, 0.2}, {0.6, 0.6}, {0.9, 0.6}}, 3);
    double hx = 0, hy = 0;
    f.graph.GetCurvatureHandle(0, hx, hy);
    f.Drag(f.Px(hx, hy), f.Px(0.5, 0.3));
    EXPECT_NEAR(f.Point(0).cx, 2 * (0.5 - 0.2) / 0.4 - 1, 0.01);
    EXPECT_NEAR(f.Point(0).c, 2 * (0.3 - 0.2) / 0.4 - 1, 0.01);
    // The flat interval 1..2: a drag of its handle keeps c and writes no NaN.
    f.Point(1).c = 0.25;
    f.graph.GetCurvatureHandle(1, hx, hy);
    f.Drag(f.Px(hx, hy), f.Px(0.8, 0.3));
    EXPECT_DOUBLE_EQ(f.Point(1).c, 0.25);
    EXPECT_TRUE(std::isfinite(f.Point(1).cx));

    // The right smoothing bar of point 1, dragged to the bound's half.
    f.SetPoints({{0.2, 0.2}, {0.6, 0.6}, {1.0, 0.6}});
    const YPoint p1 = f.Px(0.6, 0.6);
    f.Drag({p1.x + 8, p1.y}, f.Px(0.7, 0.6));
    EXPECT_NEAR(f.Point(1).smoothX2, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(f.Point(1).smoothX1, 0);

    // A line drag moves both ends so that the curve passes through the mouse.
    const YPoint onLine = f.Px(0.4, f.envelope().GetValueAt(0.4));
    f.Drag(onLine, {onLine.x, onLine.y - 30});
    EXPECT_NEAR(f.Point(0).y, 0.3, 0.01);
    EXPECT_NEAR(f.Point(1).y, 0.7, 0.01);
    EXPECT_DOUBLE_EQ(f.Point(2).y, 0.6);
}

TEST(YEnvelopeGraphTests, DoubleClicksInsertOnTheCurveAndDelete) {
    GraphFixture f;
    f.SetPoints({{0.0, 0.2}, {1.0, 0.6}});
    // Within 2 pixels of the line: on the curve.
    const double onCurve = f.envelope().GetValueAt(0.5);
    const YPoint near = f.Px(0.5, onCurve);
    f.Send(kLeftDoubleClick, {near.x, near.y + 2});
    ASSERT_EQ(f.Count(), 3);
    EXPECT_NEAR(f.Point(1).x, 0.5, 1e-9);
    EXPECT_NEAR(f.Point(1).y, onCurve, 1e-9);
    EXPECT_EQ(f.graph.GetPointerState(0).kind, YEnvelopeGraph::kPoint);
    // Away from it: at the mouse.
    f.Send(kLeftDoubleClick, f.Px(0.75, 0.9));
    ASSERT_EQ(f.Count(), 4);
    EXPECT_NEAR(f.Point(2).y, 0.9, 1e-9);
    // On a point: deleted, unless the count is at MinPoints.
    f.graph.MinPoints = 4;
    f.Send(kLeftDoubleClick, f.Px(0.75, 0.9));
    EXPECT_EQ(f.Count(), 4);
    f.graph.MinPoints = 0;
    f.heard.indices.clear();
    f.Send(kLeftDoubleClick, f.Px(0.75, 0.9));
    EXPECT_EQ(f.Count(), 3);
    ASSERT_FALSE(f.heard.indices.empty());
    EXPECT_EQ(f.heard.indices.back(), -1);
    // MaxPoints stops insertion.
    f.graph.MaxPoints = 3;
    f.Send(kLeftDoubleClick, f.Px(0.25, 0.9));
    EXPECT_EQ(f.Count(), 3);
}

TEST(YEnvelopeGraphTests, SweepsDrawAndEraseByColumns) {
    GraphFixture f;
    f.SetPoints({{0.0, 0.2}, {0.5, 0.5}, {0.5025, 0.55}, {0.6, 0.5}, {1.0, 0.2}});
    f.Point(0).flags |= pf::kFixedX;
    f.Point(4).flags |= pf::kFixedX;
    // A Ctrl click without motion removes the points within 3 pixels and inserts one at the mouse.
    const YPoint at = f.Px(0.5, 0.9);
    f.Send(kLeftDown, at, kModifierCtrl | kModifierLeft);
    f.Send(kLeftUp, at, kModifierCtrl);
    ASSERT_EQ(f.Count(), 4);
    EXPECT_NEAR(f.Point(1).x, 0.5, 0.003);
    EXPECT_NEAR(f.Point(1).y, 0.9, 0.004);
    ASSERT_FALSE(f.heard.indices.empty());
    EXPECT_EQ(f.heard.indices.back(), -1);

    // A middle drag draws the sweep; a locked point not FixedY takes the y.
    f.Point(2).flags |= pf::kLocked;
    const YPoint from = f.Px(0.55, 0.3), to = f.Px(0.65, 0.3);
    f.Send(kMiddleDown, from, kModifierMiddle);
    f.Send(kMouseMove, to, kModifierMiddle);
    f.Send(kMiddleUp, to);
    // The press found no point in its columns and inserted one; the motion moved the locked one.
    ASSERT_EQ(f.Count(), 5);
    EXPECT_NEAR(f.Point(2).x, 0.55, 0.003);
    EXPECT_NEAR(f.Point(3).x, 0.6, 1e-9);
    EXPECT_NEAR(f.Point(3).y, 0.3, 0.004);

    // Ctrl+right without motion erases from the click column 3 pixels to the right.
    f.SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.5075, 0.5}, {0.498, 0.5}});
    const YPoint erase = f.Px(0.5, 0.5);
    f.Send(kRightDown, erase, kModifierCtrl | kModifierRight);
    f.Send(kRightUp, erase, kModifierCtrl);
    ASSERT_EQ(f.Count(), 2);
    EXPECT_NEAR(f.Point(1).x, 0.498, 1e-9);

    // With snapping in x drawing never removes points.
    f.envelope().view.snapToGridX = true;
    f.SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.6, 0.5}});
    f.Send(kLeftDown, f.Px(0.5, 0.8), kModifierCtrl | kModifierLeft);
    f.Send(kMouseMove, f.Px(0.6, 0.8), kModifierCtrl | kModifierLeft);
    f.Send(kLeftUp, f.Px(0.6, 0.8), kModifierCtrl);
    ASSERT_EQ(f.Count(), 3);
    EXPECT_NEAR(f.Point(1).y, 0.8, 0.004);
    EXPECT_NEAR(f.Point(2).y, 0.8, 0.004);
}

TEST(YEnvelopeGraphTests, WheelKeysAndFocusLoss) {
    GraphFixture f;
    f.SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
    const YPoint p = f.Px(0.5, 0.5);
    struct Case {
        int32_t delta;
        double expected;
    };
    for (const Case& c : {Case{120, 0.05}, Case{30, 0.10}, Case{250, 0.20}, Case{-360, 0.05}}) {
        EXPECT_EQ(f.Send(kMouseWheel, p, 0, c.delta), 1) << c.delta;
        EXPECT_NEAR(f.Point(1).smoothX1, c.expected, 1e-12) << c.delta;
        EXPECT_NEAR(f.Point(1).smoothX2, c.expected, 1e-12) << c.delta;
    }
    EXPECT_EQ(f.Send(kMouseWheel, p, kModifierShift, 120), 1) << "the editor scrolls instead";
    EXPECT_NEAR(f.Point(1).smoothX1, 0.05, 1e-12);

    // Ctrl+A and Delete act on the release, not the press.
    f.Send(kKeyDown, {}, kModifierCtrl, 0, 0x41);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(f.envelope()), 0);
    EXPECT_EQ(f.Send(kKeyUp, {}, kModifierCtrl, 0, 0x41), 1);
    EXPECT_EQ(YEnvelopeEdits::CountSelected(f.envelope()), 3);
    f.Point(0).flags |= pf::kFixedX;
    f.Send(kKeyDown, {}, 0, 0, 0x2E);
    EXPECT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Send(kKeyUp, {}, 0, 0, 0x2E), 1);
    EXPECT_EQ(f.Count(), 1);

    // Focus loss ends every drag.
    f.SetPoints({{0.2, 0.5}, {0.5, 0.5}});
    f.Send(kLeftDown, f.Px(0.5, 0.5), kModifierLeft);
    f.Send(kLeftDown, f.Px(0.2, 0.5), kModifierLeft, 0, 0, 3);
    EXPECT_GE(f.graph.GetPointerState(0).index, 0);
    EXPECT_GE(f.graph.GetPointerState(3).index, 0);
    YInputEvent focus;
    focus.Type = kFocusOut;
    f.graph.OnEvent(*f.editor, focus);
    for (int32_t i = 0; i < YEnvelopeGraph::kPointers; ++i) EXPECT_EQ(f.graph.GetPointerState(i).index, -1);
}

// Deferred announcements: a whole drag announces once, at the release,
// with the lock free; the counter advances with every step.
TEST(YEnvelopeGraphTests, NotificationFollowsTheCommitOrder) {
    for (bool immediately : {false, true}) {
        GraphFixture f;
        f.graph.envelopeFlags =
            uint8_t(immediately ? f.graph.envelopeFlags | YEnvelopeGraph::kNotifyImmediately
                                : f.graph.envelopeFlags & ~YEnvelopeGraph::kNotifyImmediately);
        f.SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
        const uint32_t before = f.envelope().GetChangeCounter();
        f.Send(kLeftDown, f.Px(0.5, 0.5), kModifierLeft);
        for (int32_t step = 1; step <= 5; ++step)
            f.Send(kMouseMove, f.Px(0.5, 0.5 + step * 0.05), kModifierLeft);
        EXPECT_EQ(f.heard.indices.size(), immediately ? 5u : 0u);
        EXPECT_NE(f.envelope().GetChangeCounter(), before);
        f.Send(kLeftUp, f.Px(0.5, 0.75));
        if (immediately) {
            EXPECT_EQ(f.heard.indices, std::vector<int32_t>(5, 1));
        } else {
            EXPECT_EQ(f.heard.indices, std::vector<int32_t>{-1});
        }
        for (bool free : f.heard.lockFree) EXPECT_TRUE(free);
        EXPECT_NEAR(f.Point(1).y, 0.75, 1e-9);
    }
}

TEST(YEnvelopeGraphTests, CursorsFollowWhatLiesUnderTheMouse) {
    GraphFixture f;
    f.SetPoints({{0.2, 0.2}, {0.6, 0.6}, {0.9, 0.3}}, 3);
    double hx = 0, hy = 0;
    f.graph.GetCurvatureHandle(0, hx, hy);
    const YPoint p1 = f.Px(0.6, 0.6);
    struct Case {
        const char* what;
        YPoint at;
        int32_t cursor;
    };
    for (const Case& c : {Case{"point", f.Px(0.2, 0.2), 9}, Case{"handle", f.Px(hx, hy), 4},
                          Case{"smoothing", {p1.x + 7, p1.y}, 12}, Case{"nothing", f.Px(0.3, 0.95), 0}}) {
        EXPECT_EQ(f.graph.GetMouseCursor(*f.editor, c.at, nullptr), c.cursor) << c.what;
    }
    f.Point(0).flags |= pf::kLocked;
    EXPECT_NE(f.graph.GetMouseCursor(*f.editor, f.Px(0.2, 0.2), nullptr), 9);
    f.envelope().view.drawingMode = true;
    EXPECT_EQ(f.graph.GetMouseCursor(*f.editor, f.Px(0.3, 0.95), nullptr), 6);
}

TEST(YEnvelopeGraphTests, RightClickOffersInsertOnlyOffPoints) {
    GraphFixture f;
    f.SetPoints({{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.2}});
    struct Shown {
        size_t points;
        bool insert;
    };
    std::vector<Shown> shown;
    YEnvelopeGraphMenuHooks::Global().showMenu = [&](YEnvelopeGraph&, YGraphEditor&, YPoint,
                                                     std::vector<YEnvelopePoint*>& list, bool insert) {
        // The menu runs without the envelope's lock.
        EXPECT_EQ(f.lock.ExclusiveCount(), 0);
        shown.push_back({list.size(), insert});
    };
    f.Send(kRightDown, f.Px(0.5, 0.5));
    EXPECT_EQ(f.Send(kRightUp, f.Px(0.5, 0.5)), 1);
    f.Send(kRightUp, f.Px(0.35, 0.9));
    f.Send(kRightUp, f.Px(0.35, f.envelope().GetValueAt(0.35)));
    YEnvelopeGraphMenuHooks::Global().showMenu = nullptr;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].points, 1u);
    EXPECT_FALSE(shown[0].insert);
    EXPECT_EQ(shown[1].points, 3u) << "no selection: every point";
    EXPECT_TRUE(shown[1].insert);
    EXPECT_EQ(shown[2].points, 2u) << "a line: its two ends";
    EXPECT_TRUE(shown[2].insert);
}

// The curve's vertices are the evaluator's values per column; markers and
// handles take their colours from the selection, the lock and the band.
TEST(YEnvelopeGraphTests, PaintsCurveMarkersAndHandlesExactly) {
    GraphFixture f;
    f.editor->SetPlain();
    f.editor->LayoutPlotArea();
    f.graph.OnViewChanged(*f.editor);
    f.SetPoints({{0.1, 0.2}, {0.35, 0.8}, {0.6, 0.3}, {0.9, 0.6}}, 3);
    f.Point(0).c = 0.5;
    f.envelope().Update();
    YBitmap bitmap(f.editor->size.x, f.editor->size.y);
    const uint32_t clear = 0;
    bitmap.Fill(&clear);
    RecordingDrawer drawer(&bitmap);
    const YRect& plot = f.editor->GetPlotRect();
    drawer.SetClipRect({0, 0, f.editor->size.x - 1, f.editor->size.y - 1});

    f.Point(1).flags |= pf::kSelected;
    f.Point(2).flags |= pf::kLocked;
    f.graph.Paint(*f.editor, drawer);
    ASSERT_EQ(drawer.lines.size(), 3u);
    // Inner vertices: one per column, at the evaluator's value.
    YEnvelopeEvaluator check;
    check.Prepare(f.envelope(), true, true);
    const YEnvelopeGraph::Mapping& m = f.graph.GetMapping();
    const int32_t n = plot.x2 - plot.x1 + 1;
    const double x0 = (plot.x1 - m.pixelX) * m.invScaleX - m.offsetX;
    const double step = ((plot.x2 - m.pixelX) * m.invScaleX - (plot.x1 - m.pixelX) * m.invScaleX) / n;
    int32_t checked = 0;
    for (const auto& line : drawer.lines) {
        for (size_t k = 1; k + 1 < line.size(); ++k) {
            const int32_t column = int32_t(line[k].x);
            const double value = check.GetValue(x0 + (column - plot.x1) * step);
            EXPECT_NEAR(line[k].y, f.graph.PixelOfY(value), 1e-6) << column;
            ++checked;
        }
        // The ends lie on the points themselves.
        EXPECT_DOUBLE_EQ(line.back().x, f.graph.PixelOfX(f.Point(&line - &drawer.lines[0] + 1).x));
    }
    EXPECT_GT(checked, 300);

    const uint32_t colour = f.graph.GetColor(*f.editor, drawer);
    const uint32_t curve = (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) * 200) >> 8) << 24;
    struct Case {
        int32_t point;
        uint32_t colour;
    };
    for (const Case& c : {Case{1, 0xFF00FF00u}, Case{2, 0xFFFF0000u}}) {
        const YPoint at = f.Px(f.Point(c.point).x, f.Point(c.point).y);
        // The cleared bitmap keeps its alpha; the colour is exact.
        EXPECT_EQ(bitmap.At(at.x, at.y) & 0x00FFFFFFu, c.colour & 0x00FFFFFFu) << c.point;
    }
    // The handle of interval 0 is filled in the contrast colour.
    double hx = 0, hy = 0;
    f.graph.GetCurvatureHandle(0, hx, hy);
    const uint32_t contrast = ContrastColour(curve);
    const uint32_t centre = bitmap.At(int32_t(f.graph.PixelOfX(hx)), int32_t(f.graph.PixelOfY(hy)));
    EXPECT_EQ(centre & 0x00FFFFFFu, contrast & 0x00FFFFFFu);

    // Inside a rubber band the locked point turns green.
    f.Send(kLeftDown, f.Px(0.5, 0.1), kModifierLeft);
    f.Send(kMouseMove, f.Px(0.7, 0.4), kModifierLeft);
    bitmap.Fill(&clear);
    f.graph.Paint(*f.editor, drawer);
    const YPoint locked = f.Px(0.6, 0.3);
    EXPECT_EQ(bitmap.At(locked.x, locked.y) & 0x00FFFFFFu, 0x0000FF00u);
    f.Send(kLeftUp, f.Px(0.7, 0.4));

    // In drawing mode only the curve is drawn.
    f.envelope().view.drawingMode = true;
    bitmap.Fill(&clear);
    f.graph.Paint(*f.editor, drawer);
    const YPoint selected = f.Px(0.35, 0.8);
    EXPECT_NE(bitmap.At(selected.x + 2, selected.y + 2) & 0x00FFFFFFu, 0x0000FF00u);
}

TEST(YEnvelopeGraphTests, HelpEntryOnlyWhenInteractive) {
    GraphFixture f;
    YXMLItem help;
    f.graph.GetHelp(help);
    ASSERT_NE(help.FindAttribute(YHashedString("controlname")), nullptr);
    EXPECT_EQ(help.FindAttribute(YHashedString("controlname"))->GetValue().GetString().ToUtf8(),
              "Envelope graph");
    int32_t items = 0;
    for (const YXMLItem* sub = help.GetFirstSubItem(); sub; sub = sub->GetNext()) ++items;
    EXPECT_EQ(items, 6);
    // The editor's page ends with the graph's section.
    YXMLItem page;
    f.editor->GetHelpEntry(page);
    const std::string info = page.FindAttribute(YHashedString("info"))->GetValue().GetString().ToUtf8();
    EXPECT_NE(info.find("<header1>Envelope graph</header1>"), std::string::npos);
    EXPECT_NE(info.rfind("deletes all selected points.</li>"), std::string::npos);

    f.graph.flags &= uint8_t(~YGraph::kInteractive);
    YXMLItem none;
    f.graph.GetHelp(none);
    EXPECT_EQ(none.FindAttribute(YHashedString("controlname")), nullptr);
    EXPECT_EQ(none.GetFirstSubItem(), nullptr);
}

// A preset saved over x 0..1 is fitted into a graph of x 0..2 and drawn
// over the whole picture; tiny drawers get no line.
TEST(YEnvelopeGraphTests, PresetPicturesSpanTheGraphsRange) {
    GraphFixture f;
    YEnvelope saved;
    saved.AddPoint(0, 0.2);
    saved.AddPoint(1, 0.8);
    saved.Update();
    YXMLItem preset;
    YXMLStore write{YXMLStore::kWriting, &preset};
    saved.Store(write, true);
    // A preset keeps the ranges it was drawn over.
    for (const char* key : {"MinX", "MaxX", "MinY", "MaxY"}) {
        YVariant v;
        v.SetDouble(key[1] == 'a' ? 1 : 0);
        preset.SetAttribute(YHashedString(key), v);
    }

    f.envelope().SetXRange(0, 2);
    YLabelRef label(YString(), 24);
    ASSERT_TRUE(f.graph.MakePresetLabel(preset, label, *f.editor));
    const YBitmap* picture = YLabelContent::Of(label).image.owned.get();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 48);
    // Some line pixel in the first and in the last inner column.
    auto columnDrawn = [&](int32_t x) {
        for (int32_t y = 1; y < picture->GetHeight() - 1; ++y)
            if ((picture->At(x, y) >> 24) > 0x40) return true;
        return false;
    };
    EXPECT_TRUE(columnDrawn(1));
    EXPECT_TRUE(columnDrawn(46));
    const uint32_t style = f.editor->GetStyleColor(4);
    EXPECT_EQ(picture->At(24, 0) >> 24, (((style >> 24) + 1) << 21 & 0x3F000000u) >> 24);

    struct Recorder : RecordingDrawer {
        using RecordingDrawer::RecordingDrawer;
        int32_t GetWidth() override { return width; }
        int32_t GetHeight() override { return height; }
        int32_t width = 0, height = 0;
    };
    for (auto [w, h, drawn] : {std::tuple{2, 40, false}, std::tuple{40, 2, false}, std::tuple{3, 3, true}}) {
        Recorder recorder;
        recorder.width = w;
        recorder.height = h;
        YEnvelopeGraph::PaintEnvelopePreview(saved, recorder, YMixingMode::Overlay);
        EXPECT_EQ(!recorder.lines.empty(), drawn) << w << "x" << h;
    }
}

TEST(YEnvelopeGraphTests, OwnedAndBorrowedEnvelopesAndStorage) {
    GraphFixture f;
    f.SetPoints({{0.2, 0.3}, {0.7, 0.9}});
    YXMLItem stored;
    EXPECT_TRUE(f.graph.SaveToXML(stored));
    auto* borrowed = new YEnvelope();
    f.graph.SetEnvelope(borrowed, false);
    f.graph.LoadFromXML(stored);
    ASSERT_EQ(borrowed->GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(borrowed->GetPoint(1).y, 0.9);
    f.graph.CreateOwnEnvelope();
    // The borrowed envelope survives its graph.
    EXPECT_EQ(borrowed->GetPointCount(), 2);
    delete borrowed;
}

// The menu's Insert: one point at the click position, announced, and no drag left running.
TEST(YEnvelopeGraphTests, TheMenusInsertAddsAPointAndEndsTheDrag) {
    GraphFixture f;
    f.SetPoints({{0.0, 0.2}, {1.0, 0.6}});
    YEnvelopePointCommands::InsertAt(f.graph, *f.editor, f.Px(0.25, 0.9));
    ASSERT_EQ(f.Count(), 3);
    EXPECT_NEAR(f.Point(1).x, 0.25, 1e-9);
    EXPECT_NEAR(f.Point(1).y, 0.9, 1e-9);
    EXPECT_EQ(f.graph.GetPointerState(0).index, -1);
    EXPECT_FALSE(f.heard.indices.empty());
    f.graph.MaxPoints = 3;
    YEnvelopePointCommands::InsertAt(f.graph, *f.editor, f.Px(0.5, 0.9));
    EXPECT_EQ(f.Count(), 3) << "refused at MaxPoints";
}
