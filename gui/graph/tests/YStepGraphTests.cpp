#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepGraph.h"
#include "gui/graph/YValueGraphMenu.h"
#include "gui/graph/tests/YStepSequenceTestSource.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace YStepGraphTestsDetail {

struct Changes : YEventReceiver {
    void OnStep(YStepRecord* record) { steps.push_back(record->step); }
    std::vector<int32_t> steps;
};

// A plain editor whose plot is its whole 401 x 201 pixels: x 0..1 on columns
// 0..400, y 0..1 on rows 200..0.
class YStepGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {500, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("graph"));
        editor->position = {0, 0};
        editor->size = {401, 201};
        editor->SetPlain();
        editor->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        std::fill(std::begin(values), std::end(values), 0.0);
        graph.Values = values;
        graph.Count = &count;
        editor->AddGraph(&graph, true);
        graph.Refresh(*editor);
        graph.StepChanged.ConnectMethod(&changes, &Changes::OnStep);
    }
    void TearDown() override { delete window; }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        gui.system->pointer = at;
        gui.system->modifiers = modifiers;
        window->DispatchEvent(e);
    }
    // Straight to the graph, also where the window would give the event to
    // no control.
    void ClickGraph(YPoint at) {
        YInputEvent e;
        e.X = at.x;
        e.Y = at.y;
        for (int32_t type : {kLeftDown, kLeftUp}) {
            e.Type = type;
            graph.OnEvent(*editor, e);
        }
    }
    void Click(YPoint at, uint8_t modifiers = 0) {
        Send(kLeftDown, at, modifiers);
        Send(kLeftUp, at, modifiers);
    }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
        return bitmap;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    double values[YStepSequenceSource::kMaxSteps];
    int32_t count = 8;
    YStepSequenceGraph graph;
    Changes changes;
};

TEST_F(YStepGraphTests, AClickSetsTheStepUnderThePointerToItsSnappedHeight) {
    struct Case {
        int32_t column, row, quantization, step;
        double value;
    };
    // Column 400 is x = 1: on no step; column -10 is less than a step left of
    // 0 and still on step 0. Rows: y = 0.55 is 0.1 (single precision); with 3
    // levels the upper quarter is 1, the middle half 0, the lower quarter -1.
    for (const Case& c :
         {Case{396, 100, 1, 7, 0}, Case{400, 10, 1, -1, 0}, Case{-10, 0, 1, 0, 1},
          Case{60, 90, 1, 1, 0.10000000149011612}, Case{60, 45, 3, 1, 1}, Case{60, 55, 3, 1, 0},
          Case{60, 145, 3, 1, 0}, Case{60, 155, 3, 1, -1}, Case{60, 60, 5, 1, 0.5}}) {
        std::fill(std::begin(values), std::end(values), 0.25);
        changes.steps.clear();
        graph.Quantization = c.quantization;
        ClickGraph({c.column, c.row});
        for (int32_t i = 0; i < 32; ++i)
            EXPECT_EQ(values[i], i == c.step ? c.value : 0.25) << c.column << "," << c.row << " step " << i;
        EXPECT_EQ(changes.steps, c.step < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.step})
            << c.column;
    }
}

TEST_F(YStepGraphTests, ADragDrawsEveryStepItCrosses) {
    Send(kLeftDown, {10, 0});
    for (int32_t x = 10; x <= 310; x += 50) Send(kMouseMove, {x, 0});
    // Below the plot the value stops at the minimum.
    Send(kMouseMove, {360, 5000});
    Send(kLeftUp, {360, 5000});
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(values[i], 1) << i;
    EXPECT_EQ(values[7], -1);
    EXPECT_EQ(values[8], 0);
}

TEST_F(YStepGraphTests, ACtrlDragNudgesOnlyTheFirstStepAndKeepsThePointerStill) {
    YStepSequenceTestSource sequence;
    graph.Generator = &sequence;
    graph.PaintShape = 1;
    // A Ctrl click without movement changes nothing, not even the shape.
    Click({60, 100}, kModifierCtrl);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(sequence.types[1], 0);
    EXPECT_TRUE(changes.steps.empty());

    // 100 pixels up across other steps: +0.2 on step 1 only; the pointer is
    // put back each time.
    Send(kLeftDown, {60, 100}, kModifierCtrl);
    Send(kMouseMove, {110, 50}, kModifierCtrl);
    EXPECT_EQ(gui.system->pointer, (YPoint{60, 100}));
    Send(kMouseMove, {160, 50}, kModifierCtrl);
    EXPECT_EQ(values[1], double(float(0.2)));
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 0);
    EXPECT_EQ(sequence.types[1], 1);
    // Far beyond the range it stops at the maximum.
    Send(kMouseMove, {60, -5000}, kModifierCtrl);
    EXPECT_EQ(values[1], 1);
    Send(kLeftUp, {60, 100});

    // When the pointer cannot be warped the moves count from where it is.
    gui.system->refuseWarps = true;
    values[1] = 0;
    Send(kLeftDown, {60, 100}, kModifierCtrl);
    Send(kMouseMove, {60, 90}, kModifierCtrl);
    Send(kMouseMove, {60, 80}, kModifierCtrl);
    Send(kLeftUp, {60, 80});
    EXPECT_NEAR(values[1], 0.04, 1e-7);
}

TEST_F(YStepGraphTests, TheRightButtonResetsWithCtrlAndOtherwiseOnlyOpensTheMenu) {
    YStepSequenceTestSource sequence;
    graph.Generator = &sequence;
    graph.PaintShape = 2;
    std::fill(std::begin(values), std::end(values), 0.5);
    // A plain right click runs the menu (closed without a choice here).
    Send(kRightDown, {60, 100});
    Send(kRightUp, {60, 100});
    EXPECT_EQ(values[1], 0.5);
    EXPECT_EQ(sequence.types[1], 0);
    // Ctrl: reset at once, with the selected shape; Ctrl+Shift is no reset.
    Send(kRightDown, {60, 100}, kModifierCtrl | kModifierShift);
    Send(kRightUp, {60, 100});
    EXPECT_EQ(values[1], 0.5);
    // A Ctrl right drag resets every step it passes.
    Send(kRightDown, {60, 100}, kModifierCtrl);
    Send(kMouseMove, {110, 100}, kModifierCtrl);
    Send(kRightUp, {110, 100}, kModifierCtrl);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 0.5);
    EXPECT_EQ(sequence.types[1], 2);
    EXPECT_EQ(sequence.types[2], 2);
    EXPECT_EQ(sequence.shapeEvents, (std::vector<int32_t>{1, 2}));
    // After the release a move does nothing.
    Send(kMouseMove, {160, 100}, kModifierCtrl);
    EXPECT_EQ(values[3], 0.5);
}

TEST(YValueGraphMenuTests, HelpIsOfferedOnlyWithAHelpText) {
    YRecordingGUIFixture gui;
    for (bool help : {false, true}) {
        YMenu menu(gui.Context(), YString("menu"));
        AddValueGraphMenuItems(menu, help);
        ASSERT_EQ(menu.Count(), help ? 2 : 1);
        EXPECT_EQ(menu.GetItem(0)->value, kValueGraphMenuDefault);
        if (help) {
            EXPECT_EQ(menu.GetItem(1)->value, kValueGraphMenuHelp);
        }
    }
}

TEST_F(YStepGraphTests, StoredCountsAndRangesStayInsideTheArrays) {
    // A preset's count of 40 shows and edits the 32 steps there are.
    count = 40;
    Click({399, 0});
    EXPECT_EQ(values[31], 1);
    EXPECT_EQ(changes.steps, std::vector<int32_t>{31});
    YBitmap bitmap = Paint();
    EXPECT_NE(bitmap.At(396, 50), 0u);
    // An empty value range gives its one value, never NaN.
    count = 8;
    graph.MinValue = graph.MaxValue = 0.5;
    graph.Quantization = 4;
    Click({60, 30});
    EXPECT_EQ(values[1], 0.5);
    Paint();
    // A negative count shows and takes nothing.
    count = -3;
    changes.steps.clear();
    Click({60, 30});
    EXPECT_TRUE(changes.steps.empty());
}

// 8 steps over 399 pixels: a step is 49.875 pixels, each bar one column
// narrower on each side; the base row of 0 is 100, value 1 reaches the
// inner top row 1 and -1 the inner bottom row 199.
TEST_F(YStepGraphTests, BarsFillFromTheDefaultRowToTheValueRow) {
    for (int32_t i = 0; i < 8; ++i) values[i] = i % 2 == 0 ? 1 : -1;
    // 0.5: row 199 - trunc(0.75 * 199) = 50.
    values[2] = 0.5;
    const YBitmap bitmap = Paint();
    const auto painted = [&](int32_t x, int32_t y) { return bitmap.At(x, y) != 0; };
    struct Case {
        int32_t step, top, bottom;
    };
    for (const Case& c : {Case{0, 1, 100}, Case{1, 100, 199}, Case{2, 50, 100}}) {
        const int32_t left = 1 + int32_t(c.step * 49.875) + 1, right = int32_t((c.step + 1) * 49.875) - 1;
        for (int32_t x : {left, right}) {
            EXPECT_TRUE(painted(x, c.top) && painted(x, c.bottom)) << c.step << " at " << x;
            EXPECT_FALSE(painted(x, c.top - 1) || painted(x, c.bottom + 1)) << c.step << " at " << x;
        }
        EXPECT_FALSE(painted(left - 1, (c.top + c.bottom) / 2)) << c.step;
        EXPECT_FALSE(painted(right + 1, (c.top + c.bottom) / 2)) << c.step;
    }
    // The bar colour is colour 1 at alpha (255 + 1) * 220 / 256.
    YBitmap reference(1, 1);
    const uint32_t clear = 0;
    reference.Fill(&clear);
    YDrawerToYBitmap(&reference)
        .FillRectangle({0, 0, 0, 0}, 220u << 24 | (YTextStyle::Colour(1) & 0xFFFFFF),
                       YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(10, 50), reference.At(0, 0));
    // Steps narrower than a pixel paint nothing.
    editor->size = {20, 201};
    editor->SetPlain();
    count = 32;
    const YBitmap narrow = Paint();
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(narrow.At(x, 50), 0u) << x;
}

TEST_F(YStepGraphTests, WithASourceThePreviewOutlinesItsRendering) {
    YStepSequenceTestSource sequence;
    graph.Generator = &sequence;
    // Step 0 at 1 (top), step 1 at -1 (bottom), the rest 0: the fill runs
    // from the outline to the base row 100.
    values[0] = 1;
    values[1] = -1;
    const YBitmap bitmap = Paint();
    const auto painted = [&](int32_t x, int32_t y) { return bitmap.At(x, y) != 0; };
    EXPECT_TRUE(painted(25, 20) && painted(25, 80));
    EXPECT_FALSE(painted(25, 120));
    EXPECT_TRUE(painted(75, 120) && painted(75, 180));
    EXPECT_FALSE(painted(75, 80));
    EXPECT_FALSE(painted(200, 50) || painted(200, 150));
    EXPECT_EQ(graph.PreviewPoints.Count(), 401);
    EXPECT_DOUBLE_EQ(graph.PreviewPoints[25].y, 0);
    EXPECT_DOUBLE_EQ(graph.PreviewPoints[75].y, 200);
    EXPECT_DOUBLE_EQ(graph.PreviewPoints[200].y, 100);
    // A rising shape: the outline climbs across the step.
    sequence.types[0] = 1;
    Paint();
    EXPECT_GT(graph.PreviewPoints[10].y, graph.PreviewPoints[40].y);
}

} // namespace YStepGraphTestsDetail
