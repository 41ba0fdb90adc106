/*
 * Drives a DynamicsProcessorGraph over a bench's equaliser with made-up input events and checks
 * the band values, the reported band numbers and the painted pixels. Send passes an event straight
 * to the graph and Paint draws the graph on a blank bitmap. The expected numbers rest on a fixed
 * geometry of 200 columns per decade and 5 rows per dB, so +6 dB stands 30 rows above row 120. Two
 * further tests need no window: they check how the graphs are handed to the equaliser and taken
 * back, and the help list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "editor/dynamics/DynamicsEqualizerGraphs.h"
#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "editor/dynamics/EqShapeResponseGraph.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "testing/EqualizerTestBands.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"

namespace DynamicsProcessorGraphTestsDetail {

// The style's band and guide opacities as the product's style has them.
class PointStyle : public YStyleBase {
public:
    int32_t GetMetric(int32_t index) override { return index == 41 ? 230 : index == 42 ? 25 : 0; }
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<PointStyle>(); }
};

// Keeps the band numbers of each event in order of arrival. Pressed is connected to
// WidthDragStarted alone, so presses on points or dynamic-gain handles leave no entry in it.
struct Events : YEventReceiver {
    void Changed(DynamicsGraphRecord* r) { changed.push_back(r->band); }
    void Selected(DynamicsGraphRecord* r) { selected.push_back(r->band); }
    void Enabled(DynamicsGraphRecord* r) { enabled.push_back(r->band); }
    void Menu(DynamicsGraphRecord* r) { menu.push_back(r->band); }
    void Pressed(DynamicsGraphPress* r) { pressed.push_back(r->band); }
    std::vector<int32_t> changed, selected, enabled, menu, pressed;
};

// The engine's five bands in a plain editor of 601 x 241 pixels (20 Hz..20
// kHz on columns 0..600, -24..24 dB on rows 240..0): band i an enabled Peak
// with dynamics on at column 100 + 100 i, row 120, width 0.5.
class DynamicsProcessorGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->SetStyle(&style);
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        window->ShowWindow();
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 241};
        editor->SetPlain();
        graph.ownColour = 0xFFFFFFFFu;
        editor->AddGraph(&graph, false);
        // The graph joins the editor and is refreshed before the loop below calls XOf, because
        // turning a column into a frequency depends on the plot's size and axes.
        graph.Refresh(*editor);
        graph.BandChanged.ConnectMethod(&events, &Events::Changed);
        graph.SelectionChanged.ConnectMethod(&events, &Events::Selected);
        graph.BandEnabled.ConnectMethod(&events, &Events::Enabled);
        graph.PointRightClicked.ConnectMethod(&events, &Events::Menu);
        graph.WidthDragStarted.ConnectMethod(&events, &Events::Pressed);
        for (int32_t i = 0; i < BandCount(); ++i) {
            EqBandItem& band = b.eq.Band(i);
            band.enabled = true;
            band.type = EqBandItem::kPeak;
            band.q = 0.5;
            band.dynamics.Enabled = true;
            band.x = graph.XOf(100 + 100 * i);
            band.y = 0;
        }
    }
    // TearDown runs before the fixture's members are destroyed, so the window goes while the
    // graph, the style and the gui it refers to still exist.
    void TearDown() override { delete window; }
    int32_t BandCount() const { return graph.BandCount(); }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t pointer = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        e.WheelDelta = wheel;
        e.TouchPoint = pointer;
        // The system pointer is placed before the event is handled. If it stands elsewhere
        // afterwards, the graph itself has moved it, which PointDragsFollowTheModifiers checks.
        gui.system->pointer = at;
        return graph.OnEvent(*editor, e);
    }
    // Only band i is shown: the others are switched off and moved away.
    void Only(int32_t i) {
        for (int32_t k = 0; k < BandCount(); ++k)
            if (k != i) {
                b.eq.Band(k).enabled = false;
                // Column 10 and row 230 lie clear of the pixels read around band 2, which stay
                // within columns 240 to 360 and rows 60 to 180.
                b.eq.Band(k).x = graph.XOf(10);
                b.eq.Band(k).y = graph.YOf(230);
            }
    }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        // On a bitmap cleared to 0, a pixel that is not 0 was painted by the graph.
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
        return bitmap;
    }
    double Column(int32_t i) { return graph.ColumnOf(b.eq.Band(i).x); }
    double Row(int32_t i) { return graph.RowOf(b.eq.Band(i).y); }

    YRecordingGUIFixture gui;
    PointStyle style;
    EqualizerTestBands::Bench b;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    // Declared after b, whose equaliser it points to: it is constructed later and destroyed
    // earlier.
    DynamicsProcessorGraph graph{&b.eq};
    Events events;
};

} // namespace DynamicsProcessorGraphTestsDetail

using namespace DynamicsProcessorGraphTestsDetail;

// At scale 1 with radius 8: Dmin 18, Dmax 58, bar half-thickness 1, tick
// half-length 3. Band 2 stands at column 300, row 120.
TEST_F(DynamicsProcessorGraphTests, HandlesStandAtTheirExactDistances) {
    Only(2);
    EqBandItem& band = b.eq.Band(2);
    // Finds the lower edge of a horizontal tick: this pixel is painted and the one below it is
    // blank.
    const auto tick = [](const YBitmap& bitmap, int32_t x, int32_t y) {
        return bitmap.At(x, y) != 0 && bitmap.At(x, y + 1) == 0;
    };
    struct WidthCase {
        double q;
        int32_t distance;
    };
    graph.handleFlags = DynamicsProcessorGraph::kShowWidthHandles;
    // The distance grows linearly from 18 to 58 pixels, as 18 + 40 * q, so a q of 0.5 gives 38 and
    // puts the handles at columns 262 and 338.
    for (const WidthCase& c : {WidthCase{0.0, 18}, WidthCase{1.0, 58}, WidthCase{0.5, 38}}) {
        band.q = c.q;
        const YBitmap bitmap = Paint();
        for (int32_t side : {-1, 1}) {
            const int32_t x = 300 + side * c.distance;
            // The tick reaches 3 rows above the bar; 2 columns beyond it nothing.
            EXPECT_TRUE(bitmap.At(x, 117) != 0 && bitmap.At(x, 116) == 0) << c.q << " " << side;
            // Together with the next check this limits the tick to three columns: at row 117 both
            // pixels two columns away from its centre are blank.
            EXPECT_EQ(bitmap.At(x + 2 * side, 117), 0u) << c.q << " " << side;
            EXPECT_EQ(bitmap.At(x - 2 * side, 117), 0u) << c.q << " " << side;
        }
    }
    // One-sided dynamic handles (0x7f): a depth near 0 draws both at Dmin,
    // +6 dB only the upper one at 28 pixels, -6 dB only the lower one at 28.
    graph.handleFlags = 0x7F;
    struct DepthCase {
        double depth;
        int32_t upper, lower;
    };
    // The distance is 18 + 40 * |depth| / 24, so 6 dB gives 18 + 10 = 28. A 0 in upper or lower
    // means that no handle is expected on that side.
    for (const DepthCase& c : {DepthCase{0.0005, 18, 18}, DepthCase{6.0, 28, 0}, DepthCase{-6.0, 0, 28},
                               DepthCase{24.0, 58, 0}, DepthCase{-24.0, 0, 58}}) {
        band.dynamics.Depth = c.depth;
        const YBitmap bitmap = Paint();
        // For +6 dB the handle is centred on row 120 - 28 = 92, so its lower edge is row 93. With
        // upper 0 both sides of the comparison are false, and the next line looks for a stray
        // handle at the near row 103.
        EXPECT_EQ(c.upper > 0 && tick(bitmap, 303, 120 - c.upper + 1), c.upper > 0) << c.depth;
        EXPECT_EQ(bitmap.At(303, 120 - 18 + 1) != 0, c.upper == 18) << c.depth;
        if (c.lower > 0) {
            EXPECT_TRUE(tick(bitmap, 303, 120 + c.lower + 1)) << c.depth;
        }
        EXPECT_EQ(bitmap.At(303, 120 + 18 + 1) != 0, c.lower == 18) << c.depth;
        // The width handles stay on both sides.
        EXPECT_NE(bitmap.At(262, 117), 0u);
        EXPECT_NE(bitmap.At(338, 117), 0u);
    }
    // LowSlope and HighSlope have no width handles; the pass types no dynamic ones.
    for (int32_t type : {int32_t(EqBandItem::kLowSlope), int32_t(EqBandItem::kHighSlope)}) {
        band.type = type;
        // Column 262 is where the left width handle stood for q 0.5. The cursor check after it
        // shows that a handle which is not drawn cannot be grabbed either.
        EXPECT_EQ(Paint().At(262, 117), 0u) << type;
        EXPECT_EQ(graph.GetMouseCursor(*editor, {262, 120}, nullptr), -1) << type;
    }
    band.type = EqBandItem::kNotch;
    // The band's dynamics are still enabled and a depth of 6 would put a handle on row 92, so it
    // is the type alone that hides it.
    band.dynamics.Depth = 6;
    EXPECT_EQ(Paint().At(303, 92), 0u);
}

TEST_F(DynamicsProcessorGraphTests, BandsBeyondTheTenColoursTakeThemAgain) {
    b.eq.bandCount = 12;
    // The graph cuts its count to the number of band items, so there must be 12 items as well
    // before it can report 12 bands.
    b.eq.UpdateBandList(false);
    ASSERT_EQ(graph.BandCount(), 12);
    for (int32_t i = 0; i < 12; ++i) {
        b.eq.Band(i).enabled = false;
        b.eq.Band(i).x = graph.XOf(10);
        b.eq.Band(i).y = graph.YOf(230);
    }
    for (const auto& [i, column] : {std::pair{1, 100}, std::pair{2, 300}, std::pair{11, 500}}) {
        b.eq.Band(i).enabled = true;
        b.eq.Band(i).x = graph.XOf(column);
        b.eq.Band(i).y = 0;
    }
    // With markers as the sole display option and no handles, the pixels read at the band centres
    // show the marker colours. Band 11 must look like band 1, since 11 - 10 = 1, and band 2 must
    // differ from both.
    graph.behaviourFlags = DynamicsProcessorGraph::kShowMarkers;
    graph.handleFlags = 0;
    const YBitmap bitmap = Paint();
    EXPECT_NE(bitmap.At(100, 120), 0u);
    EXPECT_EQ(bitmap.At(500, 120), bitmap.At(100, 120));
    EXPECT_NE(bitmap.At(300, 120), bitmap.At(100, 120));
}

TEST_F(DynamicsProcessorGraphTests, AnEmptyBandListPaintsNothing) {
    // The five band items still exist; the count alone has to keep them from being painted.
    // Looking at every 7th pixel is enough, since a marker of radius 8 would cover some of those.
    b.eq.bandCount = 0;
    const YBitmap bitmap = Paint();
    for (int32_t y = 0; y < bitmap.GetHeight(); y += 7)
        for (int32_t x = 0; x < bitmap.GetWidth(); x += 7) ASSERT_EQ(bitmap.At(x, y), 0u) << x << " " << y;
}

TEST_F(DynamicsProcessorGraphTests, ALoadFillsTheBandsInPlaceAndNeverAddsOne) {
    // Other objects may hold plain pointers to a band, as EqShapeResponseGraph::singleBand does,
    // so a load has to keep the items at their addresses.
    std::vector<const EqBandItem*> before;
    for (int32_t i = 0; i < BandCount(); ++i) before.push_back(&b.eq.Band(i));
    YXMLItem item(YString("Graph"));
    // Far more points than bands: the first five fill the bands and the other 35 must be dropped.
    for (int32_t i = 0; i < 40; ++i) item.AddSubItem(YString("point"));
    YXMLItem& first = *item.GetFirstSubItem();
    YVariant x, y;
    // Both values lie outside the axes, 5 being the logarithm of 100 kHz and -30 being below -24
    // dB, so the load has to clamp them.
    x.SetDouble(5);
    y.SetDouble(-30);
    first.SetAttribute(YHashedString("X"), x);
    first.SetAttribute(YHashedString("Y"), y);
    // Cleared beforehand, so that the flag found set afterwards comes from the load.
    b.eq.updatePending = false;
    graph.LoadFromXML(item);
    ASSERT_EQ(b.eq.BandItemCount(), 5);
    EXPECT_EQ(graph.BandCount(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(&b.eq.Band(i), before[size_t(i)]) << i;
    EXPECT_DOUBLE_EQ(b.eq.Band(0).x, DynamicsProcessorBase::kMaxFrequencyLog);
    EXPECT_DOUBLE_EQ(b.eq.Band(0).y, -24.0);
    // The copy must be taken after the clamp; one taken earlier would still hold -30.
    EXPECT_DOUBLE_EQ(b.eq.Band(0).yCopy, -24.0);
    EXPECT_TRUE(b.eq.updatePending.load());
    YXMLItem saved(YString("Graph"));
    EXPECT_TRUE(graph.SaveToXML(saved));
    EXPECT_EQ(saved.CountSubItems(YString("point")), 5);
}

TEST_F(DynamicsProcessorGraphTests, PointerNumbersOutsideTheRecordsAreIgnored) {
    // Pointers 0 to 14 have a record, so 15 is the first number past the end and -1 the last one
    // before the start. Pointer 14 must still drag, as the lines after the loop show.
    for (int32_t pointer : {-1, 15, 1000}) {
        EXPECT_EQ(Send(kLeftDown, {300, 120}, 0, 0, pointer), 0) << pointer;
        EXPECT_EQ(Send(kMouseMove, {320, 100}, 0, 0, pointer), 0) << pointer;
        EXPECT_NEAR(Column(2), 300, 1e-9) << pointer;
    }
    EXPECT_EQ(Send(kLeftDown, {300, 120}, 0, 0, 14), 1);
    Send(kMouseMove, {320, 100}, 0, 0, 14);
    EXPECT_NEAR(Column(2), 320, 1e-9);
}

TEST_F(DynamicsProcessorGraphTests, PointDragsFollowTheModifiers) {
    graph.behaviourFlags |= DynamicsProcessorGraph::kImmediateNotify;
    struct Case {
        uint8_t modifiers;
        YPoint to;
        double column, row;
        bool warped;
    };
    // The pointer goes 20 columns right and 20 rows up. Shift keeps the column and Alt the row.
    // With Ctrl each pixel counts 0.0005 of the axis, so the point moves 600 * 0.01 = 6 columns
    // and 240 * 0.01 = 2.4 rows, to 306 and 117.6.
    for (const Case& c :
         {Case{0, {320, 100}, 320, 100, false}, Case{kModifierShift, {320, 100}, 300, 100, false},
          Case{kModifierAlt, {320, 100}, 320, 120, false},
          Case{kModifierCtrl, {320, 100}, 300 + 600 * 0.0005 * 20, 120 - 240 * 0.0005 * 20, true}}) {
        b.eq.Band(2).x = graph.XOf(300);
        b.eq.Band(2).y = 0;
        Send(kLeftDown, {300, 120}, c.modifiers);
        // The dragged band is soloed through the equaliser's listen state from the press until the
        // release, which sets it back to -1.
        EXPECT_EQ(b.eq.listenState.listenedItem, 2);
        EXPECT_EQ(graph.GetMouseCursor(*editor, {300, 120}, nullptr), 13) << "hidden while dragging";
        Send(kMouseMove, c.to, c.modifiers);
        EXPECT_NEAR(Column(2), c.column, 1e-9) << int(c.modifiers);
        EXPECT_NEAR(Row(2), c.row, 1e-9) << int(c.modifiers);
        // Send has just put the pointer at (320, 100). Finding it at (300, 120) again means that
        // the graph has sent it back to where the press was, as it does for Ctrl drags alone.
        EXPECT_EQ(gui.system->pointer == (YPoint{300, 120}), c.warped) << int(c.modifiers);
        Send(kLeftUp, c.to);
        EXPECT_EQ(b.eq.listenState.listenedItem, -1);
    }
    // Alt+Shift: x follows the pointer and rows change the width; on a
    // LowSlope band (no width) the point stays.
    b.eq.Band(2).x = graph.XOf(300);
    Send(kLeftDown, {300, 120}, kModifierAlt | kModifierShift);
    Send(kMouseMove, {330, 110}, kModifierAlt | kModifierShift);
    EXPECT_TRUE(b.eq.listenState.temporaryListen);
    EXPECT_NEAR(Column(2), 330, 1e-9);
    // Ten rows up at 0.005 a row narrow the band from 0.5 to 0.45, the direction that
    // altShiftUpWidens = false selects.
    EXPECT_NEAR(b.eq.Band(2).q, 0.5 - 10 * 0.005, 1e-12);
    Send(kLeftUp, {330, 110});
    EXPECT_FALSE(b.eq.listenState.temporaryListen);
    b.eq.Band(1).type = EqBandItem::kLowSlope;
    Send(kLeftDown, {200, 120}, kModifierAlt | kModifierShift);
    Send(kMouseMove, {230, 110}, kModifierAlt | kModifierShift);
    Send(kLeftUp, {230, 110});
    EXPECT_NEAR(Column(1), 200, 1e-9);
    EXPECT_NEAR(Row(1), 120, 1e-9);
}

TEST_F(DynamicsProcessorGraphTests, HandleDragsStopAtTheirLimits) {
    // Right width handle (38 pixels right of band 2): far right q 1, far left q 0.
    for (const auto& [to, q] : {std::pair{YPoint{600, 120}, 1.0}, std::pair{YPoint{0, 120}, 0.0}}) {
        b.eq.Band(2).q = 0.5;
        Send(kLeftDown, {338, 120});
        ASSERT_EQ(graph.pointers[0].widthHandleBand, 2);
        EXPECT_EQ(graph.GetMouseCursor(*editor, {338, 120}, nullptr), 13);
        // The left drag passes the band's centre and ends 300 columns beyond it. There q has to
        // stay 0 instead of growing again on the other side.
        for (int32_t step = 0; step < 30; ++step)
            Send(kMouseMove, {338 + (to.x - 338) * (step + 1) / 30, 120});
        Send(kLeftUp, to);
        EXPECT_DOUBLE_EQ(b.eq.Band(2).q, q);
    }
    // One press for each of the two drags; the moves between them add none.
    EXPECT_EQ(events.pressed, (std::vector<int32_t>{2, 2}));
    // The dynamic-gain handle above band 2: up to +24 dB, down to -24 dB.
    graph.handleFlags = 0x3F;
    for (const auto& [dy, depth] : {std::pair{-2000, 24.0}, std::pair{2000, -24.0}}) {
        // The press on row 90 takes a handle above the band that serves both signs. The moves then
        // run 2000 rows up or down, far outside the 241 rows of the editor, so the depth has to
        // stop at its limit.
        b.eq.Band(2).dynamics.Depth = 0;
        Send(kLeftDown, {300, 90});
        ASSERT_EQ(graph.pointers[0].dynamicHandleBand, 2);
        Send(kMouseMove, {300, 90 + dy / 2});
        Send(kMouseMove, {300, 90 + dy});
        Send(kLeftUp, {300, 90 + dy});
        EXPECT_DOUBLE_EQ(b.eq.Band(2).dynamics.Depth, depth);
    }
}

TEST_F(DynamicsProcessorGraphTests, ASelectionOfThreeMovesTogetherEachStoppingAtTheEdges) {
    graph.behaviourFlags &= uint8_t(~DynamicsProcessorGraph::kImmediateNotify);
    // Chosen so that the 20 rows of the drag, 4 dB, bring this band exactly to the top edge.
    b.eq.Band(0).y = 20;
    for (int32_t i : {0, 2, 4}) b.eq.Band(i).selected = true;
    Send(kLeftDown, {300, 120});
    Send(kMouseMove, {350, 100});
    Send(kLeftUp, {350, 100});
    // 20 rows up are +4 dB: band 0 stops at +24.
    EXPECT_NEAR(Column(2), 350, 1e-9);
    EXPECT_NEAR(Column(0), 150, 1e-9);
    EXPECT_NEAR(Column(4), 550, 1e-9);
    EXPECT_NEAR(b.eq.Band(2).y, 4, 1e-9);
    EXPECT_NEAR(b.eq.Band(4).y, 4, 1e-9);
    EXPECT_DOUBLE_EQ(b.eq.Band(0).y, 24);
    EXPECT_NEAR(Column(1), 200, 1e-9) << "not selected";
    // Changes collected during the drag come at release, once per band.
    EXPECT_EQ(events.changed, (std::vector<int32_t>{2, 0, 2, 4}));
}

TEST_F(DynamicsProcessorGraphTests, TheRubberBandSelectsTheEnabledPointsInside) {
    b.eq.Band(3).enabled = false;
    // Press and release frame columns 150 to 450 and rows 60 to 180. Bands 0 and 4 lie outside at
    // columns 100 and 500, and band 3 lies inside but is switched off. The press itself returns 0,
    // and the first move returns 1.
    EXPECT_EQ(Send(kLeftDown, {150, 60}), 0);
    EXPECT_EQ(Send(kMouseMove, {450, 180}), 1);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(b.eq.Band(i).selected, i == 1 || i == 2) << i;
    const YBitmap bitmap = Paint();
    EXPECT_NE(bitmap.At(150, 60), 0u);
    Send(kLeftUp, {450, 180});
    // With a modifier no rubber band starts.
    EXPECT_EQ(Send(kLeftDown, {150, 60}, kModifierCtrl), 0);
    // The return value cannot tell the two cases apart, because a press that does start a rubber
    // band returns 0 as well.
    EXPECT_FALSE(graph.pointers[0].rubberBand);
}

TEST_F(DynamicsProcessorGraphTests, DoubleClicksToggleResetOrPlace) {
    // On a point: off, and on again.
    EXPECT_EQ(Send(kLeftDoubleClick, {300, 120}), 1);
    EXPECT_FALSE(b.eq.Band(2).enabled);
    // On a width handle: the default width.
    b.eq.Band(3).q = 0.1;
    // A q of 0.1 puts the handle 18 + 40 * 0.1 = 22 pixels from the band at column 400.
    Send(kLeftDoubleClick, {400 + 22, 120});
    EXPECT_DOUBLE_EQ(b.eq.Band(3).q, 0.8746168546108438);
    // In empty space: the nearest disabled band comes, reset.
    b.eq.Band(2).type = EqBandItem::kNotch;
    // Band 2 is still off from the first double click and is the one disabled band, so it is the
    // one placed here. It was turned into a notch before, so finding a peak shows that it was
    // reset.
    EXPECT_EQ(Send(kLeftDoubleClick, {250, 40}), 1);
    EXPECT_TRUE(b.eq.Band(2).enabled);
    EXPECT_EQ(b.eq.Band(2).type, EqBandItem::kPeak);
    EXPECT_NEAR(Column(2), 250, 1e-9);
    EXPECT_NEAR(Row(2), 40, 1e-9);
    // Switching the band off and placing it again each report once.
    EXPECT_EQ(events.enabled, (std::vector<int32_t>{2, 2}));
    // Every band enabled: nothing to place.
    EXPECT_EQ(Send(kLeftDoubleClick, {250, 220}), 0);
}

TEST_F(DynamicsProcessorGraphTests, TheWheelStepsTheWidthAndTheRightButtonNeedsOnePoint) {
    struct Case {
        int32_t delta;
        uint8_t modifiers;
        double change;
    };
    // A delta of 120 is one step of 1/40. A delta of 240 makes two, while 40 still makes a whole
    // step instead of a third of one. Ctrl steps by 0.0005, fifty times finer, and Alt leaves the
    // width alone.
    for (const Case& c : {Case{40, 0, 1.0 / 40}, Case{240, 0, 2.0 / 40}, Case{-120, 0, -1.0 / 40},
                          Case{120, kModifierCtrl, 0.0005}, Case{120, kModifierAlt, 0.0}}) {
        b.eq.Band(2).q = 0.5;
        Send(kMouseWheel, {300, 120}, c.modifiers, c.delta);
        EXPECT_NEAR(b.eq.Band(2).q, 0.5 + c.change, 1e-12) << c.delta << " " << int(c.modifiers);
    }
    // Down on band 2, up on band 3: no menu; down and up on band 2: one.
    Send(kRightDown, {300, 120});
    EXPECT_EQ(Send(kRightUp, {400, 120}), 1);
    Send(kRightDown, {300, 120});
    Send(kRightUp, {300, 120});
    // The menu event is looked for after the pending events have run. The list then holds one
    // entry, so the release over band 3 has queued none.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(events.menu, std::vector<int32_t>{2});
    // A right click on a dynamic-gain handle resets the depth.
    b.eq.Band(2).dynamics.Depth = 9;
    graph.handleFlags = 0x3F;
    Send(kRightDown, {300, 80});
    Send(kRightUp, {300, 80});
    EXPECT_DOUBLE_EQ(b.eq.Band(2).dynamics.Depth, 0.0);
}

TEST_F(DynamicsProcessorGraphTests, CursorsTellWhatADragWouldDo) {
    graph.handleFlags = 0x3F;
    struct Case {
        YPoint at;
        int32_t cursor;
    };
    // The cursor is 9 on a point, 12 on a width handle, 11 on a dynamic-gain handle and -1 where
    // nothing can be grabbed. The point (311, 131) is about 15.6 pixels from band 2's centre and
    // still counts as a hit, though the marker's radius is 8.
    for (const Case& c : {Case{{300, 120}, 9}, Case{{311, 131}, 9}, Case{{340, 120}, 12}, Case{{300, 80}, 11},
                          Case{{300, 20}, -1}, Case{{350, 60}, -1}})
        EXPECT_EQ(graph.GetMouseCursor(*editor, c.at, nullptr), c.cursor) << c.at.x << " " << c.at.y;
}

// Five bands over both channels' curves and band 2's own curve, with the
// handles, a selection ring, the rubber band and a drag's readout.
TEST_F(DynamicsProcessorGraphTests, TheScreenshotShowsBandsHandlesSelectionAndCurves) {
    // At 5 rows per dB, band 1's -9 dB stands on row 120 + 45 = 165, where it is clicked below,
    // and band 2's +4 dB on row 100, where the curves are checked at the end.
    const double gains[] = {6, -9, 4, -4, 8};
    for (int32_t i = 0; i < 5; ++i) {
        EqBandItem& band = b.eq.Band(i);
        band.y = gains[i];
        band.q = 0.3 + 0.12 * i;
        band.dynamics.Depth = i % 2 ? -8.0 : 6.0;
        band.R = i != 1;
        band.RefreshCopies();
    }
    b.eq.Band(4).type = EqBandItem::kHighShelf;
    // The curves copy the equaliser's band design, so the values set above have to be built into
    // it before anything is painted.
    b.Rebuild();
    b.Run(64);
    graph.handleFlags = 0x7F;
    // Curves 0 and 1 show the two channels, and curve 2 is band 2 alone as a bare line. Each is
    // painted over the full width, so the entry curve[300] read at the end is column 300, where
    // band 2 stands.
    EqShapeResponseGraph curves[3];
    const uint32_t colours[] = {0xFF30A0FFu, 0xFFFF8030u, 0xFF60E060u};
    for (int32_t k = 0; k < 3; ++k) {
        curves[k].owner = &b.eq;
        curves[k].channel = k == 1 ? 1 : 0;
        curves[k].fillAlpha = k == 2 ? 0.0f : 0.4f;
        curves[k].singleBand = k == 2 ? &b.eq.Band(2) : nullptr;
        curves[k].ownColour = colours[k];
        curves[k].Refresh(*editor);
    }
    // A selection of one (band 1, ringed), then a rubber band being drawn.
    Send(kLeftDown, {200, 165});
    Send(kLeftUp, {200, 165});
    b.eq.Band(3).selected = true;
    graph.pointers[1].rubberBand = false;
    YBitmap bitmap(editor->size.x, editor->size.y);
    const uint32_t dark = 0xFF181C20u;
    bitmap.Fill(&dark);
    YTextStyleDrawer drawer(&bitmap);
    for (EqShapeResponseGraph& curve : curves) curve.Paint(*editor, drawer);
    // The state is set by hand, with a rubber band and a dragged band on one pointer, so that a
    // single paint yields both the outline and the readout.
    graph.pointers[0].rubberBand = true;
    // The corners put the outline's left edge on column 330 from row 30 to row 70, through the
    // pixel (330, 50) read at the end.
    graph.rubberX1 = graph.XOf(330);
    graph.rubberY1 = graph.YOf(30);
    graph.rubberX2 = graph.XOf(470);
    graph.rubberY2 = graph.YOf(70);
    graph.pointers[0].draggedBand = 2;
    graph.Paint(*editor, drawer);
    // Drawn after the graph's paint, which is what leaves the dragged band's text and position in
    // the editor.
    editor->DrawReadout(drawer, editor->readoutText, 0, editor->readoutPosition);
    SaveBitmapAsPNG(bitmap, YString::FromUtf8(YTestScreenshotPath("DynamicsEqualizerGraph.png")));
    EXPECT_NE(editor->readoutText.ToUtf8().find("Q "), std::string::npos);
    EXPECT_NE(editor->readoutText.ToUtf8().find("Dynamic gain +6.00 dB"), std::string::npos);
    // Band 2's own curve peaks at its gain, as the channels' curves do there.
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(curves[k].curve[300].y, 120 - 4 * 5, 1.5) << k;
    // The outline of the rubber band in the colour word 0xff030000.
    EXPECT_EQ(bitmap.At(330, 50) & 0x00FFFFFFu, 0x030000u);
}

TEST(DynamicsProcessorGraphSetupTests, TheEditorHandsTheEqualiserItsBandGraphAndBothChannelsCurves) {
    EqualizerTestBands::Bench b;
    {
        // The inner scope ends this object while the equaliser still exists, the order its
        // destructor needs, since it writes to the equaliser.
        DynamicsEqualizerGraphs graphs(b.eq);
        // EqBandDisplay is a second base class, so its address can differ from that of the graph;
        // the cast compares the same part of the object on both sides.
        ASSERT_EQ(b.eq.pointGraph, static_cast<EqBandDisplay*>(&graphs.pointGraph));
        EXPECT_EQ(graphs.pointGraph.GetProcessor(), &b.eq);
        EXPECT_EQ(graphs.pointGraph.handleFlags, 0x7F);
        EXPECT_EQ(graphs.pointGraph.BandCount(), EqualizerProcessor::kEngineBandCount);
        for (int32_t k = 0; k < 2; ++k) {
            ASSERT_EQ(b.eq.responseGraphs[k], static_cast<EqBandDisplay*>(&graphs.responseGraphs[k]));
            EXPECT_EQ(graphs.responseGraphs[k].owner, &b.eq);
            EXPECT_EQ(graphs.responseGraphs[k].channel, k);
            EXPECT_FLOAT_EQ(graphs.responseGraphs[k].fillAlpha, 0.4f);
            EXPECT_EQ(graphs.responseGraphs[k].singleBand, nullptr);
        }
    }
    // The graphs going take themselves back.
    EXPECT_EQ(b.eq.pointGraph, nullptr);
    EXPECT_EQ(b.eq.responseGraphs[0], nullptr);
    EXPECT_EQ(b.eq.responseGraphs[1], nullptr);
}

// The help is the band point graph's, with the right button's item.
TEST(DynamicsProcessorGraphSetupTests, TheHelpNamesEveryMouseAction) {
    YXMLItem ours(YString("help")), general(YString("help"));
    // Made without a processor: the help has to work for a graph that has no bands.
    DynamicsProcessorGraph graph;
    graph.GetHelp(ours);
    YFilterBandPointGraph reference;
    reference.GetHelp(general);
    // Both counts are asserted first, so a shorter list ends the test before the loop could step
    // past its last item.
    ASSERT_EQ(ours.GetSubItemCount(), 5);
    ASSERT_EQ(general.GetSubItemCount(), 5);
    YXMLItem* a = ours.GetFirstSubItem();
    YXMLItem* b = general.GetFirstSubItem();
    for (int32_t i = 0; i < 5; ++i, a = a->GetNext(), b = b->GetNext())
        EXPECT_EQ(a->Value().GetString(), b->Value().GetString()) << i;
}
