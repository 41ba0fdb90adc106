/*
 * Drives a graph editor without a window, by handing it made-up input events and calling its
 * layout, paint, zoom and state functions directly, then reads back the view, the pixel mapping
 * and what its graphs were asked to do. A fixture builds editors whose plot measures a round 400
 * by 300 pixels, so fractions land on whole pixels, and a recording graph counts calls and plays
 * back prepared answers. Layout has to run before any mapping or event, because pixels are turned
 * into fractions through the plot rectangle. Views are fractions of the whole range, from 0 to 1,
 * with y growing upwards while rows grow downwards. Many steps start from the view the step before
 * left behind, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/YScrollBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/scales/YScaleMarks.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YGraphEditorTestsDetail {

// A graph that records what the editor asks of it.
class RecordingGraph : public YGraph {
public:
    // The four bounds all differ, so a minX of -1 and a maxY of 20 in the editor show that each
    // value reached its own member.
    void GetRange(double& x0, double& x1, double& y0, double& y1) override {
        x0 = -1;
        x1 = 3;
        y0 = 10;
        y1 = 20;
    }
    void Paint(YGraphEditor&, YDrawer&) override { ++paints; }
    // The event is recorded whatever the answer is. takeEvents becomes the return value, which
    // lets a test tell the graph's answer from the editor's own by choosing a number such as 5.
    int32_t OnEvent(YGraphEditor&, YInputEvent& event) override {
        events.push_back(event.Type);
        return takeEvents;
    }
    void OnViewChanged(YGraphEditor&) override { ++viewChanges; }
    // Without writes the item is left untouched and the answer is false, which stands for a graph
    // with nothing to store. The single attribute "seven" is what LoadFromXML looks for later.
    bool SaveToXML(YXMLItem& item) override {
        if (!writes) return false;
        YVariant v;
        v.SetInt(7);
        item.SetAttribute(YHashedString("seven"), v);
        return true;
    }
    void LoadFromXML(YXMLItem& item) override {
        loaded = item.FindAttribute(YHashedString("seven")) != nullptr;
    }
    // A graph without a name adds nothing to the item. With one it supplies both parts the
    // editor's help text is built from: a name attribute and one sub item of text.
    void GetHelp(YXMLItem& item) override {
        if (!helpName) return;
        YVariant v;
        v.SetText(YString::FromUtf8(helpName));
        item.SetAttribute(YHashedString("controlname"), v);
        item.AddSubItem(YString::Static("controlitem")).Value().SetText(YString::FromUtf8("Drag it."));
    }

    int32_t paints = 0, viewChanges = 0, takeEvents = 0;
    std::vector<int32_t> events;
    bool writes = false, loaded = false;
    const char* helpName = nullptr;
};

// An editor of 400 x 300 under the module's context; the plot is laid out.
struct EditorFixture {
    // The plot is 400 x 300 pixels from edge to edge, so that fractions of
    // 1 / 400 and 1 / 300 fall on whole pixels.
    explicit EditorFixture(int32_t enable = 2) : gui(enable) { editor = Another(); }
    // Deletes the editors while gui is still alive, since members are destroyed only after this
    // body has run. Graphs a test declares after the fixture are gone by then, which relies on a
    // dying graph taking itself out of its editor.
    ~EditorFixture() {
        for (YGraphEditor* made : editors) delete made;
    }
    // With labels of 36 pixels the plot starts at column 41 and ends at 447 - 1 - 5 = 441, so x2 -
    // x1 is 400; the rows run from 5 to 305. The fixture keeps ownership of the result, so callers
    // must not delete it.
    YGraphEditor* Another() {
        auto* made = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        made->size = {447, 323};
        made->LayoutPlotArea();
        // Wider by whatever more than 36 pixels the y labels take.
        made->size.x += made->GetPlotRect().x1 - (5 + 36);
        // The second layout is needed because the first placed the right edge for the old width.
        // If the labels push x1 to 47, the width becomes 453, x2 becomes 447 and the difference is
        // 400 again.
        made->LayoutPlotArea();
        editors.push_back(made);
        return made;
    }

    // Calls the editor's handler directly, with no dispatch through a window, and returns its
    // answer. The target is the first editor, never one made later by Another().
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0) {
        YInputEvent event;
        event.Control = editor;
        event.Type = type;
        event.X = at.x;
        event.Y = at.y;
        event.Modifiers = modifiers;
        event.WheelDelta = wheel;
        event.KeyCode = key;
        return editor->OnEvent(event);
    }
    // Takes fractions of the whole range, not of the visible part, and maps them through the
    // current view. The pixel for the same fraction therefore changes after a zoom, so tests call
    // this afresh for each event.
    YPoint At(double u, double v) const {
        return {int32_t(std::lround(editor->ColumnOfFraction(u))),
                int32_t(std::lround(editor->RowOfFraction(v)))};
    }

    YTestGUIFixture gui;
    std::vector<YGraphEditor*> editors;
    YGraphEditor* editor;
};

// The tolerance absorbs the rounding of repeated multiplying and dividing by the zoom factor. The
// text in what names the step that failed, as one test checks several views in a row.
void ExpectView(const YGraphEditor& editor, double x0, double x1, double y0, double y1, const char* what) {
    EXPECT_NEAR(editor.ViewStartX(), x0, 1e-9) << what;
    EXPECT_NEAR(editor.ViewEndX(), x1, 1e-9) << what;
    EXPECT_NEAR(editor.ViewStartY(), y0, 1e-9) << what;
    EXPECT_NEAR(editor.ViewEndY(), y1, 1e-9) << what;
}

} // namespace YGraphEditorTestsDetail

using namespace YGraphEditorTestsDetail;

TEST(YGraphTests, ColourCombinesOwnAndDrawerAlpha) {
    EditorFixture f;
    struct Case {
        uint32_t own;
        float factor;
        uint32_t drawerAlpha;
        uint32_t expected;
    };
    // An own colour with alpha 0 selects the drawer's colour, and the factor then scales that
    // one's alpha: 200 * 0.75 = 150, which is 0x96. Adding 1 to one side before the shift keeps
    // two full alphas full, as 256 * 255 >> 8 is 255.
    const Case cases[] = {
        {0xFF102030u, 1.0f, 255, 0xFF102030u},
        {0xFF102030u, 1.0f, 0, 0x01102030u},    // never fully transparent
        {0xC8102030u, 2.0f, 255, 0xFF102030u},  // 400 is limited to 255 first
        {0x80102030u, 1.0f, 128, 0x40102030u},  // (128 + 1) * 128 >> 8
        {0x00FFFFFFu, 0.75f, 200, 0x96A0A0A0u}, // drawer colour, alpha 150
        {0x00FFFFFFu, 0.0f, 200, 0x01A0A0A0u},
    };
    for (const Case& c : cases) {
        YGraph graph;
        graph.ownColour = c.own;
        graph.alphaFactor = c.factor;
        // Answers every colour index with the same grey, so only the alpha varies between the
        // cases.
        struct Drawer : YTextStyleDrawer {
            uint32_t alpha = 255;
            uint32_t GetColor(int32_t) override { return (alpha << 24) | 0xA0A0A0u; }
        } drawer;
        drawer.alpha = c.drawerAlpha;
        EXPECT_EQ(graph.GetColor(*f.editor, drawer), c.expected) << std::hex << c.own << " " << c.drawerAlpha;
    }
}

// Either side may go first; the survivor forgets the other.
TEST(YGraphTests, GraphAndEditorOutliveEachOther) {
    // Mode 0 selects the path without GL, the one in which a flagged graph gets a child control.
    // The fixture's default of 2 would leave childControl null.
    YTestGUIFixture gui(0);
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    auto first = std::make_unique<RecordingGraph>();
    auto second = std::make_unique<RecordingGraph>();
    second->flags |= YGraph::kOwnChildControl;
    editor->AddGraph(first.get(), true);
    editor->AddGraph(second.get(), true);
    // The first graph's range only; the software path gives the flagged graph a child.
    EXPECT_EQ(editor->minX, -1);
    EXPECT_EQ(editor->maxY, 20);
    EXPECT_EQ(first->childControl, nullptr);
    ASSERT_NE(second->childControl, nullptr);
    // The two zoomers and the child.
    EXPECT_EQ(editor->GetChildCount(), 3);
    EXPECT_EQ(first->viewChanges, 1);
    editor->size = {300, 200};
    editor->LayoutPlotArea();
    // The width equals a span from two pixels left of the plot to the editor's right edge, and the
    // height equals rows 0 to y2 + 2. The child is thus slightly larger than the plot and has to
    // follow each new layout.
    EXPECT_EQ(second->childControl->size.x, 300 - editor->GetPlotRect().x1 + 2);
    EXPECT_EQ(second->childControl->size.y, editor->GetPlotRect().y2 + 3);

    // Destroying the graph also removes its child, so the count drops from three to the two
    // zoomers. The paint below would run into a dead graph if the editor still listed it.
    second.reset();
    EXPECT_EQ(editor->GetGraphCount(), 1);
    EXPECT_EQ(editor->GetChildCount(), 2);
    YBitmap canvas(300, 200);
    YTextStyleDrawer drawer(&canvas);
    editor->Paint(drawer);
    EXPECT_EQ(first->paints, 1);
    // Now the editor goes first. The graph's owner must be cleared here, since the graph's own
    // destruction afterwards would otherwise reach into a deleted editor.
    delete editor;
    EXPECT_EQ(first->owner, nullptr);
    first.reset();

    // With GL no child control is made.
    YWindows::GetGlobalSettings().enable = 2;
    auto* glEditor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    RecordingGraph flagged;
    flagged.flags |= YGraph::kOwnChildControl;
    glEditor->AddGraph(&flagged, false);
    EXPECT_EQ(flagged.childControl, nullptr);
    delete glEditor;
}

TEST(YGraphEditorTests, MappingRoundTripsAndSurvivesTinyPlots) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    const YRect plot = e.GetPlotRect();
    EXPECT_GE(plot.x1, 5 + 36);
    EXPECT_EQ(plot.x2 - plot.x1, 400);
    EXPECT_EQ(plot.x2, e.size.x - 1 - 5);
    EXPECT_EQ(plot.y1, 5);
    EXPECT_EQ(plot.y2, 322 - 5 - 12);
    for (double u : {0.0, 0.25, 0.5, 1.0}) EXPECT_NEAR(e.FractionOfColumn(e.ColumnOfFraction(u)), u, 1e-12);
    for (double v : {0.0, 0.3, 1.0}) EXPECT_NEAR(e.FractionOfRow(e.RowOfFraction(v)), v, 1e-12);
    EXPECT_DOUBLE_EQ(e.RowOfFraction(1), plot.y1);
    EXPECT_DOUBLE_EQ(e.ColumnOfFraction(1), plot.x2);

    // A one-pixel or empty plot maps every pixel to the view start, no NaN.
    for (YPoint size : {YPoint{plot.x1 + 5 + 1, 40}, YPoint{10, 10}, YPoint{0, 0}}) {
        // The first size puts the right edge at x1 + 6 - 1 - 5 = x1, a single column, while the
        // rows still span 5 to 22. At 10 x 10 the right edge would be column 4, left of the
        // labels' end, so nothing is left of the plot.
        e.size = size;
        e.LayoutPlotArea();
        EXPECT_TRUE(std::isfinite(e.FractionOfColumn(100))) << size.x;
        EXPECT_TRUE(std::isfinite(e.FractionOfRow(100))) << size.y;
        EXPECT_TRUE(std::isfinite(e.ColumnOfFraction(0.5)));
        YBitmap canvas(64, 64);
        YTextStyleDrawer drawer(&canvas);
        e.Paint(drawer);
    }
}

TEST(YGraphEditorTests, SnapsToTheNearestGridLine) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    EXPECT_DOUBLE_EQ(e.SnapX(0.8), 0.8) << "an empty list";
    // The editor's paint fills the list from scale marks; fill it the same way.
    YScaleMarks marks;
    marks.SetIntegerRangePlain(0, 4, 1);
    e.marksX = &marks;
    // Without axis lines and subdivisions the marks alone are the targets, at 0, 0.25, 0.5, 0.75
    // and 1, the two ends included.
    e.flags2 &= uint8_t(~YGraphEditor::kAxisLines);
    e.subdivisionsX = 0;
    YBitmap bitmap(400, 300);
    YTextStyleDrawer drawer(&bitmap);
    // Has to come before any SnapX call below: until a paint has filled the list, SnapX returns
    // its argument unchanged.
    e.Paint(drawer);
    struct Case {
        double f, expected;
    };
    for (const Case& c : {Case{0.1, 0}, Case{0.2, 0.25}, Case{0.375, 0.5}, Case{0.8, 0.75}, Case{0.9, 1},
                          Case{-3, 0}, Case{7, 1}}) {
        // 0.375 lies exactly between 0.25 and 0.5 and goes to the upper line. Values outside the
        // plot, such as -3 and 7, end on the outermost lines.
        EXPECT_DOUBLE_EQ(e.SnapX(c.f), c.expected) << c.f;
    }
}

TEST(YGraphEditorTests, ZoomAtPointsOverThePlotAndTheLabels) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    const YRect plot = e.GetPlotRect();
    // Over the plot both axes zoom around the point.
    const YPoint middle = f.At(0.5, 0.5);
    // One step multiplies the span by 0.8 and keeps the fraction under the point in place, so
    // around 0.5 the view runs from 0.5 - 0.5 * 0.8 = 0.1 to 0.9. Zooming out divides by 0.8. The
    // second argument 3 zooms both axes, 1 only x.
    e.ZoomInAt(middle, 3);
    ExpectView(e, 0.1, 0.9, 0.1, 0.9, "in at the middle");
    e.ZoomOutAt(middle, 3);
    ExpectView(e, 0, 1, 0, 1, "out again");
    e.ZoomInAt(f.At(0, 1), 1);
    ExpectView(e, 0, 0.8, 0, 1, "horizontal only, anchored left");

    // Over the x labels only x zooms, even with its zoom off and locked.
    YGraphEditor& h = *f.Another();
    h.flags &= uint8_t(~YGraphEditor::kZoomX);
    *h.zoomX.locked = true;
    h.ZoomInAt({(plot.x1 + plot.x2) / 2, plot.y2 + 5}, 3);
    EXPECT_NEAR(h.ViewEndX() - h.ViewStartX(), 0.8, 1e-9);
    ExpectView(h, h.ViewStartX(), h.ViewEndX(), 0, 1, "y stays");
    // The pixel comes from the first editor's view, which is zoomed by now, so it need not be the
    // middle of this one. That does no harm, as only the spans are compared.
    h.ZoomInAt(f.At(0.5, 0.5), 3);
    EXPECT_NEAR(h.ViewEndX() - h.ViewStartX(), 0.8, 1e-9) << "locked over the plot";
    EXPECT_NEAR(h.ViewEndY() - h.ViewStartY(), 0.8, 1e-9);
    // Over the y labels only y zooms.
    h.ZoomInAt({plot.x1 - 10, (plot.y1 + plot.y2) / 2}, 3);
    // Second step on this axis: 0.8 * 0.8 = 0.64.
    EXPECT_NEAR(h.ViewEndY() - h.ViewStartY(), 0.64, 1e-9);
    EXPECT_NEAR(h.ViewEndX() - h.ViewStartX(), 0.8, 1e-9);
}

TEST(YGraphEditorTests, TheZoomersBelowAndBesideThePlotFollowAndMoveTheView) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    ASSERT_NE(e.zoomerX, nullptr);
    ASSERT_NE(e.zoomerY, nullptr);
    // The fixture lays out the plot alone. The zoomers get their places in this full pass, which
    // also shrinks the plot to make room for them.
    e.ComputeMinimalSize();
    e.size = {447, 323};
    e.Arrange();
    // The plot leaves the zoomers their sides.
    EXPECT_GT(e.zoomerX->size.y, 0);
    EXPECT_LT(e.GetPlotRect().y2, e.zoomerX->position.y);
    EXPECT_LT(e.GetPlotRect().x2, e.zoomerY->position.x);

    // A zoom gesture shows in the bars; a bar moves the view.
    e.ZoomInAt(f.At(0.5, 0.5), 3);
    EXPECT_NEAR(e.zoomerX->GetSpan(), 0.8, 1e-9);
    EXPECT_NEAR(e.zoomerY->GetPosition(), 0.1, 1e-9);
    EXPECT_LT(e.zoomerX->GetScrollBar().GetPageSize(), YZoomer::kBarRange);
    e.zoomerX->GetScrollBar().SetPosition(0, true);
    ExpectView(e, 0, 0.8, 0.1, 0.9, "horizontal bar at its start");
    e.zoomerY->ZoomOut(true, false);
    ExpectView(e, 0, 0.8, 0, 1, "vertical zoomer's zoom out");

    // The zoomers' locks are the linked record's.
    YGraphViewRecord record;
    record.maxX = 0.5;
    record.lockX = true;
    e.LinkView(record);
    EXPECT_TRUE(e.zoomerX->IsLocked());
    EXPECT_FALSE(e.zoomerY->IsLocked());
    // The lock from the record holds, so the span stays at the record's 0.5; an unlocked step
    // would have made it 0.4.
    e.zoomerX->ZoomIn(true, false);
    EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.5, 1e-9);

    e.SetPlain();
    EXPECT_FALSE(e.zoomerX->Has(YControlFlag::Visible));
    EXPECT_FALSE(e.zoomerY->Has(YControlFlag::Visible));
}

// Hostile stored views load as valid ones; defaults are not written.
TEST(YGraphEditorTests, ViewRecordStoresAndLoadsValidViews) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double minX, maxX;
        double loadedMin, loadedMax;
    };
    // Bounds that are not finite, or lie outside 0 to 1, fall back to the nearest usable end. A
    // width of at least 1e-10 is kept: 0.5 with 0.2 loads as 0.5 to 0.5000000001, and a minimum of
    // 2 stops at 0.9999999999 so that a maximum of 1 is still above it. Code that divides by the
    // span depends on this.
    const Case cases[] = {
        {0.5, 0.2, 0.5, 0.5000000001}, {0, 1.5, 0, 1},          {nan, 0.5, 0, 0.5}, {-inf, inf, 0, 1},
        {-3, 0.25, 0, 0.25},           {2, 3, 0.9999999999, 1}, {0.2, nan, 0.2, 1}};
    for (const Case& c : cases) {
        YXMLItem item;
        YVariant v;
        v.SetDouble(c.minX);
        item.SetAttribute(YHashedString("MinX"), v);
        v.SetDouble(c.maxX);
        item.SetAttribute(YHashedString("MaxX"), v);
        YGraphViewRecord record;
        // The same function works both ways: false reads the item into the record, true writes the
        // record into the item.
        record.Store(item, false);
        EXPECT_NEAR(record.minX, c.loadedMin, 1e-15) << c.minX << " " << c.maxX;
        EXPECT_NEAR(record.maxX, c.loadedMax, 1e-15) << c.minX << " " << c.maxX;
        EXPECT_LT(record.minX, record.maxX);
        // The item holds no y attributes, so the y bounds keep their defaults of 0 and 1.
        EXPECT_EQ(record.minY, 0);
        EXPECT_EQ(record.maxY, 1);
    }
    YGraphViewRecord whole;
    YXMLItem empty;
    whole.Store(empty, true);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    YGraphViewRecord zoomed{0.25, 0.75, 0, 0.5, true, false};
    YXMLItem written;
    zoomed.Store(written, true);
    // minX, maxX, maxY and lockX differ from their defaults. minY at 0 and lockY at false do not,
    // so they are left out.
    EXPECT_EQ(written.GetAttributeCount(), 4);
    YGraphViewRecord back;
    back.Store(written, false);
    EXPECT_EQ(back.minX, 0.25);
    EXPECT_EQ(back.maxX, 0.75);
    EXPECT_EQ(back.maxY, 0.5);
    EXPECT_TRUE(back.lockX);

    // After LinkView a zoom is written straight into the record.
    EditorFixture f;
    YGraphViewRecord linked;
    f.editor->LinkView(linked);
    f.editor->ZoomInAt(f.At(0.5, 0.5), 3);
    EXPECT_NEAR(linked.minX, 0.1, 1e-12);
    EXPECT_NEAR(linked.maxY, 0.9, 1e-12);
    // Set in the record without telling the editor, which must therefore consult the record at the
    // next zoom. Unlocked, maxY would move to 0.5 + 0.32 = 0.82.
    linked.lockY = true;
    f.editor->ZoomInAt(f.At(0.5, 0.5), 3);
    EXPECT_NEAR(linked.maxY, 0.9, 1e-12) << "the record's lock holds the axis";
}

TEST(YGraphEditorTests, WindowStateHasOneSubItemPerGraph) {
    EditorFixture f;
    RecordingGraph quiet, talking;
    talking.writes = true;
    f.editor->AddGraph(&quiet, false);
    YXMLItem onlyBase;
    f.editor->WriteWindowState(onlyBase);
    EXPECT_EQ(onlyBase.FindSubItem(YString::FromUtf8("graph0"))->GetAttributeCount(), 0)
        << "base graphs write nothing";
    f.editor->AddGraph(&talking, false);
    f.editor->ZoomInAt(f.At(0.5, 0.5), 3);
    YXMLItem state;
    EXPECT_TRUE(f.editor->WriteWindowState(state));
    EXPECT_NE(state.FindSubItem(YString::FromUtf8("graph0")), nullptr);
    ASSERT_NE(state.FindSubItem(YString::FromUtf8("graph1")), nullptr);
    EXPECT_EQ(state.FindSubItem(YString::FromUtf8("graph2")), nullptr);

    struct Restored {
        YGraphEditor* editor;
    } g{f.Another()};
    RecordingGraph a, b;
    g.editor->AddGraph(&a, false);
    g.editor->AddGraph(&b, false);
    // Sub items are matched to graphs by position. The item graph0 exists but is empty, so the
    // first graph finds no "seven", and the second finds it in graph1. Skipping silent graphs when
    // writing would shift the numbers.
    g.editor->RestoreWindowState(state);
    EXPECT_FALSE(a.loaded);
    EXPECT_TRUE(b.loaded);
    ExpectView(*g.editor, 0.1, 0.9, 0.1, 0.9, "the view comes back");
    // A hostile view in the state loads as a valid one.
    YVariant v;
    v.SetDouble(std::numeric_limits<double>::quiet_NaN());
    state.FindSubItem(YString::FromUtf8("view"))->SetAttribute(YHashedString("MinX"), v);
    v.SetDouble(-5);
    state.FindSubItem(YString::FromUtf8("view"))->SetAttribute(YHashedString("MaxY"), v);
    g.editor->RestoreWindowState(state);
    EXPECT_TRUE(std::isfinite(g.editor->FractionOfColumn(100)));
    EXPECT_LT(g.editor->ViewStartY(), g.editor->ViewEndY());
    EXPECT_GE(g.editor->ViewStartX(), 0);
}

TEST(YGraphEditorTests, GesturesZoomAndScrollTheView) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    const YRect plot = e.GetPlotRect();
    RecordingGraph graph;
    e.AddGraph(&graph, false);

    // Alt drag from the top-left corner to the middle zooms to that quarter.
    EXPECT_EQ(f.Send(kLeftDown, {plot.x1, plot.y1}, kModifierAlt | kModifierLeft), 1);
    const YBitmap* custom = nullptr;
    EXPECT_EQ(e.GetMouseCursor({plot.x1, plot.y1}, custom), 2);
    EXPECT_EQ(f.Send(kMouseMove, f.At(0.5, 0.5), kModifierAlt | kModifierLeft), 1);
    // The release carries no modifiers and still completes the zoom, so the gesture is decided at
    // the press and not by the keys held at the end.
    EXPECT_EQ(f.Send(kLeftUp, f.At(0.5, 0.5)), 1);
    ExpectView(e, 0, 0.5, 0.5, 1, "upper-left quarter");
    EXPECT_TRUE(graph.events.empty()) << "the graphs never saw the gesture";

    // An Alt click without moving zooms nothing but is consumed.
    EXPECT_EQ(f.Send(kLeftDown, f.At(0.2, 0.7), kModifierAlt), 1);
    EXPECT_EQ(f.Send(kLeftUp, f.At(0.2, 0.7)), 1);
    ExpectView(e, 0, 0.5, 0.5, 1, "a click");

    // Alt+Ctrl drag scrolls: the content follows the mouse.
    const YPoint grab = f.At(0.25, 0.75);
    EXPECT_EQ(f.Send(kLeftDown, grab, kModifierAlt | kModifierCtrl), 1);
    // A quarter of the plot's width is a quarter of the visible span, 0.25 * 0.5 = 0.125. Moving
    // left brings later content into view, so the start grows by that amount.
    const YPoint moved{grab.x - (plot.x2 - plot.x1) / 4, grab.y};
    EXPECT_EQ(f.Send(kMouseMove, moved, kModifierAlt | kModifierCtrl), 1);
    f.Send(kLeftUp, moved);
    // Looser than the other checks because positions are whole pixels; one column is 0.5 / 400 =
    // 0.00125 here.
    EXPECT_NEAR(e.ViewStartX(), 0.125, 0.01);
    EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.5, 1e-9);

    // Alt double clicks zoom out (left) and in (right).
    f.Send(kLeftDoubleClick, f.At(0.3, 0.7), kModifierAlt);
    EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.625, 1e-9);
    f.Send(kRightDoubleClick, f.At(0.3, 0.7), kModifierAlt);
    EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.5, 1e-9);

    // The wheel zooms; Shift scrolls x, Ctrl scrolls y; Alt leaves it to the base.
    struct Wheel {
        uint8_t modifiers;
        int32_t delta;
        double spanX, startXChange, startYChange;
    };
    // The rows run in order, each from the view the last one left. Zooming takes one step whatever
    // the delta, so 60 gives 0.5 * 0.8 = 0.4 and -240 goes back to 0.5. Scrolling counts notches
    // of 120, each a sixteenth of the span. The start changes are compared only for rows with a
    // modifier, since zooming around the mouse moves the start too.
    const Wheel wheels[] = {
        {0, 60, 0.4, 0, 0},                           // a part notch still zooms in one step
        {0, -240, 0.5, 0, 0},                         // and out one step
        {kModifierShift, -240, 0.5, 2 * 0.5 / 16, 0}, // two steps toward the end
        {kModifierCtrl, 120, 0.5, 0, 0.5 / 16},       // up, toward the maximum
    };
    for (const Wheel& w : wheels) {
        const double startX = e.ViewStartX(), startY = e.ViewStartY();
        // The point is taken relative to the current start so that it stays over the plot while
        // the view moves.
        EXPECT_EQ(f.Send(kMouseWheel, f.At(e.ViewStartX() + 0.1, 0.7), w.modifiers, w.delta), 1);
        EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), w.spanX, 1e-9) << int(w.modifiers) << " " << w.delta;
        if (w.modifiers) {
            EXPECT_NEAR(e.ViewStartX() - startX, w.startXChange, 1e-9) << int(w.modifiers);
            EXPECT_NEAR(e.ViewStartY() - startY, w.startYChange, 1e-9) << int(w.modifiers);
        }
    }
    const double before = e.ViewStartX();
    f.Send(kMouseWheel, f.At(0.3, 0.7), kModifierAlt, 120);
    EXPECT_EQ(e.ViewStartX(), before) << "Alt wheel is not the editor's";

    // The arrow keys move the view by a sixteenth of the span.
    EXPECT_EQ(f.Send(kKeyDown, {}, 0, 0, 39), 1);
    EXPECT_NEAR(e.ViewStartX() - before, 0.5 / 16, 1e-9);
    EXPECT_EQ(f.Send(kKeyUp, {}, 0, 0, 39), 1);
    // Number keys: 0 the whole range, 1 to 9 zoom steps.
    f.Send(kKeyDown, {}, 0, 0, '0');
    ExpectView(e, 0, 1, 0, 1, "key 0");
    f.Send(kKeyDown, {}, 0, 0, '2');
    EXPECT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.64, 1e-9);
    // Two steps from the whole range give 0.8 * 0.8 = 0.64, centred: 0.5 - 0.32 = 0.18.
    EXPECT_NEAR(e.ViewStartX(), 0.18, 1e-9);

    // Other events reach the graphs, and Alt+Shift presses too.
    graph.events.clear();
    // The editor answers 1 for events it uses itself, so a 5 coming back shows that the graph was
    // asked and its answer passed on.
    graph.takeEvents = 5;
    EXPECT_EQ(f.Send(kLeftDown, f.At(0.5, 0.5), kModifierAlt | kModifierShift), 5);
    EXPECT_EQ(f.Send(kMouseMove, f.At(0.5, 0.5)), 5);
    EXPECT_EQ(graph.events.size(), 2u);

    // With both zooms off an Alt drag goes to the graphs.
    graph.events.clear();
    e.flags &= uint8_t(~(YGraphEditor::kZoomX | YGraphEditor::kZoomY));
    f.Send(kLeftDown, f.At(0.5, 0.5), kModifierAlt);
    EXPECT_EQ(graph.events, std::vector<int32_t>{kLeftDown});
}

TEST(YGraphEditorTests, CursorAndHelp) {
    EditorFixture f;
    YGraphEditor& e = *f.editor;
    const YRect plot = e.GetPlotRect();
    const YBitmap* custom = nullptr;
    EXPECT_EQ(e.GetMouseCursor({plot.x1 - 5, plot.y1 + 5}, custom), 11);
    EXPECT_EQ(e.GetMouseCursor({plot.x1 + 5, plot.y2 + 5}, custom), 12);
    f.Send(kLeftDown, f.At(0.5, 0.5), kModifierAlt | kModifierCtrl);
    EXPECT_EQ(e.GetMouseCursor(f.At(0.5, 0.5), custom), 9);
    // Ends the scroll gesture started above, so the rest of the test begins with no drag in
    // progress.
    f.Send(kLeftUp, f.At(0.5, 0.5));

    RecordingGraph envelope, hidden, silent;
    envelope.helpName = "Envelope graph";
    hidden.helpName = "Hidden";
    hidden.flags &= uint8_t(~YGraph::kVisible);
    e.AddGraph(&silent, false);
    e.AddGraph(&envelope, false);
    e.AddGraph(&hidden, false);
    YXMLItem item;
    e.GetHelpEntry(item);
    EXPECT_EQ(item.FindAttribute(YHashedString("controlname"))->GetValue().GetString().ToUtf8(),
              "Graph editor");
    int32_t entries = 0;
    for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) ++entries;
    EXPECT_EQ(entries, 4);
    const std::string info = item.FindAttribute(YHashedString("info"))->GetValue().GetString().ToUtf8();
    // The graph's name turns into the header and its sub item's text into a list entry. The graph
    // without a name and the one that is not visible leave no trace, not even an empty header.
    EXPECT_EQ(info, "<header1>Envelope graph</header1><li>Drag it.</li>");
}
