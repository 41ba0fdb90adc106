/*
 * Tests the popup menu that edits a selection of envelope points, together with the step sequence
 * editor it opens. A fixture supplies an X host, the GUI, a graph and its editor; a test then
 * builds a menu from a list of point pointers and calls its handlers directly, without showing it.
 * Where a modal loop is involved the call blocks, so a timer started beforehand acts from inside
 * the loop and also ends it if the test gets stuck. The point lists refer to points inside the
 * envelope, so they are collected again after a command has added or removed points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YSelector.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YSwitchItem.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/richtext/YRichTextDocument.h"
#include "testing/YTestDeadline.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YEnvelopeGraphMenuTestsDetail {

namespace pf = YEnvelopePointFlags;

// The members are built in the order host, gui, graph and destroyed in reverse, so the X host is
// there for as long as the GUI is. The constructor body runs after all of them exist, which is why
// the editor is created there.
struct MenuFixture {
    explicit MenuFixture(int32_t points) {
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        // The size is set before LayoutPlotArea so that the plot gets a real rectangle although
        // the editor is never shown. The Insert test takes its click position from that rectangle.
        editor->size = {447, 323};
        editor->LayoutPlotArea();
        // Spreads the points evenly over 0 to 1: four points lie at 0, 1/3, 2/3 and 1. The max(1,
        // ...) keeps a single point from dividing by zero and puts it at 0; with a count of 0 the
        // envelope stays empty.
        for (int32_t i = 0; i < points; ++i)
            graph.GetEnvelope()->AddPoint(double(i) / std::max(1, points - 1), 0.5);
        graph.GetEnvelope()->Update();
        editor->AddGraph(&graph, true);
    }
    // Runs before the members are destroyed, so the editor goes while the graph it shows and the
    // GUI it belongs to still exist.
    ~MenuFixture() { delete editor; }
    // Returns addresses of points inside the envelope, in the order of the indices. Treat them as
    // good only until points are added or removed.
    std::vector<YEnvelopePoint*> Points(std::initializer_list<int32_t> indices) {
        std::vector<YEnvelopePoint*> list;
        for (int32_t i : indices) list.push_back(&graph.GetEnvelope()->GetPoint(i));
        return list;
    }
    YX11TestHost host{100, 100};
    YTestGUIFixture gui;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
};

// The captions of the menu's buttons, with whether each is enabled.
std::vector<std::pair<std::string, bool>> Buttons(const YControl& menu) {
    std::vector<std::pair<std::string, bool>> found;
    std::vector<const YControl*> open{&menu};
    while (!open.empty()) {
        const YControl* c = open.back();
        open.pop_back();
        // Children are pushed from last to first, so they are popped from first to last and the
        // captions come out in the order of the control tree. An explicit stack takes the place of
        // recursion.
        for (int32_t i = c->GetChildCount() - 1; i >= 0; --i) open.push_back(c->GetChild(i));
        if (const auto* button = dynamic_cast<const YButton*>(c))
            found.push_back({button->GetLabel().GetText().ToUtf8(), button->Has(YControlFlag::Enabled)});
    }
    return found;
}

bool Has(const std::vector<std::pair<std::string, bool>>& buttons, const std::string& caption) {
    for (const auto& b : buttons)
        if (b.first == caption) return true;
    return false;
}

// Gives the state of the first button with that caption, and false if there is none. A false
// result alone does not show that the button exists, so pair it with Has.
bool Enabled(const std::vector<std::pair<std::string, bool>>& buttons, const std::string& caption) {
    for (const auto& b : buttons)
        if (b.first == caption) return b.second;
    return false;
}

} // namespace YEnvelopeGraphMenuTestsDetail

using namespace YEnvelopeGraphMenuTestsDetail;

// The menu for each kind of selection: caption, rows present or disabled.
TEST(YEnvelopeGraphMenuTests, TheRowsFollowTheSelection) {
    {
        // With no points at all the empty selection still counts as "all points". The rows that
        // need points are left out, while those that can create some, such as Insert points or
        // Import CSV, remain.
        MenuFixture f(0);
        ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        std::vector<YEnvelopePoint*> none;
        YEnvelopeGraphMenu menu(f.editor, f.graph, {10, 10}, none, true);
        EXPECT_EQ(menu.GetCaption().ToUtf8(), "Properties of all points");
        EXPECT_EQ(menu.lockedBox->GetState(), 1);
        EXPECT_EQ(menu.curvatureSelector, nullptr);
        const auto buttons = Buttons(menu);
        for (const char* present : {"Insert points", "Step sequencer", "Export CSV", "Import CSV",
                                    "Expression evaluator", "Analyse audio"})
            EXPECT_TRUE(Has(buttons, present)) << present;
        for (const char* absent : {"Clear points", "Distribute points", "Randomize", "Mirror X", "Mirror Y"})
            EXPECT_FALSE(Has(buttons, absent)) << absent;
    }
    {
        MenuFixture f(10);
        auto one = f.Points({4});
        // The last argument is false here and true in the other menus. With it false the menu is
        // titled for one point and has no Insert button, so insertButton must be checked for null
        // before use.
        YEnvelopeGraphMenu clicked(f.editor, f.graph, {10, 10}, one, false);
        EXPECT_EQ(clicked.GetCaption().ToUtf8(), "Point properties");
        EXPECT_EQ(clicked.insertButton, nullptr);
        auto two = f.Points({2, 3});
        YEnvelopeGraphMenu some(f.editor, f.graph, {10, 10}, two, true);
        EXPECT_EQ(some.GetCaption().ToUtf8(), "Properties of 2 points");
        const auto buttons = Buttons(some);
        // Two points can be mirrored but not distributed. With all ten selected further down,
        // Distribute is offered.
        EXPECT_FALSE(Has(buttons, "Distribute points"));
        EXPECT_TRUE(Has(buttons, "Mirror X"));
        // At the graph's limits Insert and Clear are shown disabled.
        f.graph.MaxPoints = 10;
        f.graph.MinPoints = 10;
        auto all = f.Points({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        YEnvelopeGraphMenu full(f.editor, f.graph, {10, 10}, all, true);
        EXPECT_EQ(full.GetCaption().ToUtf8(), "Properties of all points");
        const auto limited = Buttons(full);
        // Checked first because Enabled would also return false for a missing row, and the rule
        // here is that the row is shown but disabled.
        EXPECT_TRUE(Has(limited, "Insert points"));
        EXPECT_FALSE(Enabled(limited, "Insert points"));
        EXPECT_FALSE(Enabled(limited, "Clear points"));
        EXPECT_TRUE(Enabled(limited, "Distribute points"));
    }
}

// The selector and the switches take the first point; the controls act on the selection.
TEST(YEnvelopeGraphMenuTests, TheControlsShowAndChangeTheFirstPointsSettings) {
    MenuFixture f(4);
    YEnvelope& e = *f.graph.GetEnvelope();
    // Point 1 gets settings that point 2 does not share. It is the first in the list, so the
    // controls have to show its values: type 9, smoothing on and sides not locked.
    e.GetPoint(1).type = 9;
    e.GetPoint(1).smoothingType = 1;
    e.GetPoint(1).flags &= ~pf::kLockSides;
    ASSERT_TRUE(f.host.IsReady());
    auto list = f.Points({1, 2});
    YEnvelopeGraphMenu menu(f.editor, f.graph, {50, 50}, list, true);
    ASSERT_NE(menu.curvatureSelector, nullptr);
    EXPECT_EQ(menu.curvatureSelector->GetSelected(), 9);
    EXPECT_EQ(menu.curvatureSelector->GetItemCount(), 13);
    EXPECT_TRUE(menu.fasterSmoothingItem->GetState());
    EXPECT_FALSE(menu.lockSidesItem->GetState());
    EXPECT_EQ(menu.lockedBox->GetState(), 0);

    // A switch item writes to the selected points as soon as its state is set. The check boxes and
    // the selector below take two steps, the new state and then the handler, which the test calls
    // itself.
    menu.lockSidesItem->SetState(true);
    EXPECT_TRUE(e.GetPoint(1).flags & pf::kLockSides);
    EXPECT_TRUE(e.GetPoint(2).flags & pf::kLockSides);
    menu.lockedBox->SetState(1);
    menu.OnLockChange();
    EXPECT_TRUE(e.GetPoint(2).flags & pf::kLocked);
    menu.curvatureSelector->SetSelected(3, false);
    menu.OnCurvatureChange();
    // Looks at point 2 because the selector was showing point 1. This proves that a choice is
    // written to the rest of the selection as well.
    EXPECT_EQ(e.GetPoint(2).type, 3);
    menu.drawingModeBox->SetState(1);
    menu.OnGlobalChange();
    // The drawing mode belongs to the envelope's view, not to the points, so it has a handler of
    // its own.
    EXPECT_TRUE(e.view.drawingMode);

    // The closing commands: Clear points keeps the fixed ends; Insert adds at the click.
    e.GetPoint(0).flags |= pf::kFixedX | pf::kFixedY;
    e.GetPoint(3).flags |= pf::kFixedX | pf::kFixedY;
    e.GetPoint(2).flags &= ~pf::kLocked;
    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    YEnvelopeGraphMenu clear(f.editor, f.graph, {0, 0}, all, true);
    // CarryOut runs the command for a result directly, so neither the modal loop nor a real button
    // is needed.
    clear.CarryOut(YEnvelopeGraphMenu::kResultClear);
    EXPECT_EQ(e.GetPointCount(), 2);
    const YRect& plot = f.editor->GetPlotRect();
    // A new list is needed here: the old one still holds the addresses of the points that have
    // just been cleared.
    std::vector<YEnvelopePoint*> rest;
    f.graph.CollectSelection(rest);
    // The click is placed in the middle of the plot, where it can be turned into a point inside
    // the range. The two remaining points become three.
    YEnvelopeGraphMenu insert(f.editor, f.graph, {(plot.x1 + plot.x2) / 2, (plot.y1 + plot.y2) / 2}, rest,
                              true);
    insert.CarryOut(YEnvelopeGraphMenu::kResultInsert);
    EXPECT_EQ(e.GetPointCount(), 3);
}

// The grid-units popup: "Disable" and 3 to 16, the current one checked; a
// cancelled popup keeps the units, a choice below 3 disables the grid.
TEST(YEnvelopeGraphMenuTests, GridUnitsComeFromThePopup) {
    MenuFixture f(3);
    ASSERT_TRUE(f.host.IsReady());
    const auto entries = YEnvelopeGraphMenu::GridUnitsEntries(5);
    // One entry for "Disable" and 14 for the units 3 to 16 make 15. From index 1 on, the id is the
    // index plus 2, so index 14 has the id 16.
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[0].text.ToUtf8(), "Disable");
    EXPECT_EQ(entries[14].id, 16);
    for (const auto& entry : entries) EXPECT_EQ(entry.checked, entry.id == 5) << entry.id;
    // Units of 0 mean that the grid override is off, which checks the "Disable" entry.
    EXPECT_TRUE(YEnvelopeGraphMenu::GridUnitsEntries(0)[0].checked);

    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
    ASSERT_NE(menu.snapXButton, nullptr);
    YEnvelope& e = *f.graph.GetEnvelope();
    struct Case {
        int32_t axis;
        int64_t chosen;
        int32_t units;
    };
    // The cases run in order on one menu and build on each other. The -1 of a cancelled popup
    // expects 8 because the case before it set 8; the 2 on the other axis turns its 16 into 0,
    // being below 3.
    for (const Case& c : {Case{0, 8, 8}, Case{0, -1, 8}, Case{0, 0, 0}, Case{1, 16, 16}, Case{1, 2, 0}}) {
        menu.ApplyGridUnits(c.axis, c.chosen);
        EXPECT_EQ(c.axis ? e.view.overrideUnitsY : e.view.overrideUnitsX, c.units) << c.chosen;
    }
    // The cases left the x axis at 0, so units are set once more before checking that the editor
    // has received marks of its own.
    menu.ApplyGridUnits(0, 8);
    EXPECT_NE(f.editor->marksXOverride, nullptr) << "the editor's grid follows";
}

namespace YEnvelopeGraphMenuTestsDetail {

// Runs one step inside the step sequence editor's modal loop once the
// editor is shown; closes it with 2 after its deadline (8 s).
class StepEditorDriver : public ControlTimer {
public:
    StepEditorDriver(YEnvelopeGraphMenu& menu, std::function<void(YStepSequenceEditor&)> step)
        : menu(menu), step(std::move(step)) {}
    // Runs inside the modal loop, while OnStepSequencer has not yet returned. The deadline is
    // tested first, so the loop is also ended when the step ran but did not close the editor.
    // Until the editor exists and is shown, a tick does nothing.
    void OnTimer() override {
        YStepSequenceEditor* editor = menu.stepEditor;
        if (deadline.Passed()) {
            gaveUp = true;
            if (editor && editor->Has(YControlFlag::ShownAsWindow)) editor->CloseWithResult(2);
            return;
        }
        if (!editor || !editor->Has(YControlFlag::ShownAsWindow)) return;
        if (!done) {
            // Set before the step is called, so that a tick arriving while the step is still
            // running cannot start it a second time.
            done = true;
            step(*editor);
        }
    }
    // Held by reference, so the menu has to outlive the driver.
    YEnvelopeGraphMenu& menu;
    std::function<void(YStepSequenceEditor&)> step;
    YTestDeadline deadline{8.0};
    bool done = false, gaveUp = false;
};

// Runs the menu's step sequencer with step inside the editor's loop.
void RunStepSequencer(YEnvelopeGraphMenu& menu, std::function<void(YStepSequenceEditor&)> step) {
    StepEditorDriver driver(menu, std::move(step));
    // The timer must be running before OnStepSequencer is called, because that call returns only
    // when the editor has closed. Started afterwards, nothing would close it.
    driver.Start(20);
    menu.OnStepSequencer();
    driver.Stop();
    // Catches the case where the call returned without showing an editor; the expectations inside
    // the step would then not have run at all.
    EXPECT_TRUE(driver.done) << "the step sequence editor was not shown";
    EXPECT_FALSE(driver.gaveUp) << "the step sequence editor did not close within 8 s";
}

} // namespace YEnvelopeGraphMenuTestsDetail

// First use: 8 steps at the neutral line in single precision, the editor
// on the envelope's range. Ok: n + 1 "Stairs" points, the last repeating the
// last step, levels held to the range, the ends' fixed-x bits kept, the menu
// ended with 1.
TEST(YEnvelopeGraphMenuTests, TheStepSequencerTurnsStepsIntoStairs) {
    MenuFixture f(3);
    ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEnvelope& e = *f.graph.GetEnvelope();
    e.SetYRange(0, 2);
    e.view.baseY = 0.3;
    e.GetPoint(0).flags |= pf::kFixedX;
    e.GetPoint(2).flags |= pf::kFixedX;
    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
    const uint32_t counter = e.GetChangeCounter();
    RunStepSequencer(menu, [&](YStepSequenceEditor& editor) {
        EXPECT_EQ(f.graph.StepCount, 8);
        // Compared exactly: 0.3f widened to double is not the double 0.3, so this fails if the
        // value was not rounded to single precision. The loop covers the whole array, not just the
        // 8 steps in use. DefaultValue below keeps the full double.
        for (double v : f.graph.StepValues) EXPECT_EQ(v, double(0.3f));
        EXPECT_EQ(editor.Graph.MinValue, 0);
        EXPECT_EQ(editor.Graph.MaxValue, 2);
        EXPECT_EQ(editor.Graph.DefaultValue, 0.3);
        f.graph.StepCount = 4;
        // Two of the levels cannot be kept as they are: 5 lies above the range and becomes 2, and
        // the NaN becomes the lower end, 0.
        const double levels[] = {0.5, 5, std::nan(""), 1.5};
        std::copy(std::begin(levels), std::end(levels), f.graph.StepValues);
        editor.CloseWithResult(1);
    });
    EXPECT_EQ(menu.modalResult, 1);
    EXPECT_NE(e.GetChangeCounter(), counter);
    // Four steps are each a quarter wide, so step i starts at i / 4. The fifth point at x 1
    // repeats 1.5 to close the last step. Quarters are exact in binary, which is why the values
    // may be compared with EXPECT_EQ.
    const double want[5][2] = {{0, 0.5}, {0.25, 2}, {0.5, 0}, {0.75, 1.5}, {1, 1.5}};
    ASSERT_EQ(e.GetPointCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        const YEnvelopePoint& p = e.GetPoint(i);
        EXPECT_EQ(p.x, want[i][0]) << i;
        EXPECT_EQ(p.y, want[i][1]) << i;
        EXPECT_EQ(p.type, 8) << i;
        EXPECT_EQ(p.c, 0) << i;
        // The old last point had index 2, the new one has index 4. Its fixed-x bit has to move to
        // the new end and must not stay at index 2.
        EXPECT_EQ((p.flags & pf::kFixedX) != 0, i == 0 || i == 4) << i;
    }
}

// Cancel keeps the points, and the next opening shows the sequence as it
// was; a single old point gives the new last point a clear fixed-x bit.
TEST(YEnvelopeGraphMenuTests, TheStepSequencerCancelKeepsPointsAndSequence) {
    // With one point the first and the last old point are the same. Its fixed-x bit belongs to the
    // first new point alone.
    MenuFixture f(1);
    ASSERT_TRUE(f.host.IsReady());
    YEnvelope& e = *f.graph.GetEnvelope();
    e.GetPoint(0).flags |= pf::kFixedX;
    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
    f.graph.StepCount = 3;
    for (int32_t i = 0; i < 32; ++i) f.graph.StepValues[i] = 0.1 * i;
    RunStepSequencer(menu, [&](YStepSequenceEditor& editor) {
        // Changes the count and a value in the graph itself, as the editor works directly on the
        // graph's sequence. Cancelling therefore has to put the old sequence back, not merely drop
        // a copy.
        f.graph.StepCount = 6;
        f.graph.StepValues[1] = 0.9;
        editor.OnCancel();
        editor.CloseWithResult(2);
    });
    // Cancelling the sequencer leaves the menu without a result, so the same menu can open it
    // again below.
    EXPECT_EQ(menu.modalResult, 0);
    ASSERT_EQ(e.GetPointCount(), 1);
    EXPECT_EQ(f.graph.StepCount, 3);
    EXPECT_EQ(f.graph.StepValues[1], 0.1);

    RunStepSequencer(menu, [&](YStepSequenceEditor& editor) {
        EXPECT_EQ(f.graph.StepCount, 3);
        editor.CloseWithResult(1);
    });
    // Three steps give four points. The last one repeats step 2, whose level is 0.1 * 2 = 0.2.
    ASSERT_EQ(e.GetPointCount(), 4);
    EXPECT_TRUE(e.GetPoint(0).flags & pf::kFixedX);
    EXPECT_FALSE(e.GetPoint(3).flags & pf::kFixedX);
    EXPECT_EQ(e.GetPoint(3).y, 0.2);
}

// "Expression evaluator" and "Analyse audio" open their windows through the
// hooks, over the menu, for the menu's graph; without hooks they do nothing.
TEST(YEnvelopeGraphMenuTests, TheDialogButtonsRunTheirHooks) {
    MenuFixture f(3);
    ASSERT_TRUE(f.host.IsReady());
    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
    // Finds a button by its caption and returns it non-const so that it can be clicked. The result
    // is null if no caption matches, so it is asserted before use.
    auto find = [&](const char* caption) -> YButton* {
        std::vector<YControl*> open{&menu};
        while (!open.empty()) {
            YControl* c = open.back();
            open.pop_back();
            for (int32_t i = 0; i < c->GetChildCount(); ++i) open.push_back(c->GetChild(i));
            if (auto* button = dynamic_cast<YButton*>(c);
                button && button->GetLabel().GetText().ToUtf8() == caption)
                return button;
        }
        return nullptr;
    };
    YButton* expression = find("Expression evaluator");
    YButton* audio = find("Analyse audio");
    ASSERT_NE(expression, nullptr);
    ASSERT_NE(audio, nullptr);
    // Without hooks: nothing (the click's action runs at the next tick).
    expression->Click();
    // The queue has to run here, before the hooks are set. Otherwise the first click would still
    // be waiting, would reach the new hook and would add a third entry to the calls.
    f.host.Pump(100);
    std::vector<std::string> calls;
    auto& hooks = YEnvelopeGraphMenuHooks::Global();
    // The hook checks that it received this menu and this graph by address. A mismatch is stored
    // as "wrong", so it shows up in the comparison at the end.
    hooks.expressionEvaluator = [&](YControl& parent, YEnvelopeGraph& graph) {
        calls.push_back(&parent == &menu && &graph == &f.graph ? "expression" : "wrong");
    };
    hooks.analyseAudio = [&](YControl& parent, YEnvelopeGraph& graph) {
        calls.push_back(&parent == &menu && &graph == &f.graph ? "audio" : "wrong");
    };
    expression->Click();
    audio->Click();
    f.host.Pump(3000, [&] { return calls.size() >= 2; });
    // The hooks are global and their lambdas refer to local variables of this test. They have to
    // be reset before it returns, or a later test could call into variables that no longer exist.
    hooks.expressionEvaluator = nullptr;
    hooks.analyseAudio = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"expression", "audio"}));
}

// The two Clear buttons are described buttons: a bold title over the line
// that says what they do, one rich-text caption; a click still clears.
TEST(YEnvelopeGraphMenuTests, TheClearButtonsShowTheirTitleOverTheirDescription) {
    MenuFixture f(3);
    ASSERT_TRUE(f.host.IsReady());
    YEnvelope& e = *f.graph.GetEnvelope();
    // Gives the point a type and a value of c that are not 0, so that the reset after the click
    // can be seen.
    e.GetPoint(1).type = 9;
    e.GetPoint(1).c = 0.7;
    auto list = f.Points({1});
    YEnvelopeGraphMenu menu(f.editor, f.graph, {50, 50}, list, true);
    std::vector<YButton*> clears;
    std::vector<YControl*> open{&menu};
    while (!open.empty()) {
        YControl* c = open.back();
        open.pop_back();
        for (int32_t i = c->GetChildCount() - 1; i >= 0; --i) open.push_back(c->GetChild(i));
        // Searched by id and not by caption, because the caption is a rich-text document. Both
        // buttons share the id "Clear", and the walk keeps their order in the control tree, so
        // clears[0] is the first of them.
        if (auto* button = dynamic_cast<YButton*>(c); button && button->GetId() == YString::Static("Clear"))
            clears.push_back(button);
    }
    ASSERT_EQ(clears.size(), 2u);
    for (YButton* button : clears) {
        const YLabelContent& content = YLabelContent::Of(*button->GetLabelRef());
        // Asserted before the document is looked at, since richText is of use here only for a
        // label that holds rich text.
        ASSERT_TRUE(content.contentFlags & YLabelContent::kRichText);
        auto* document = dynamic_cast<YRichTextDocument*>(content.richText.get());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->children.size(), 2u) << "title and description";
    }
    clears[0]->Click();
    // Click only queues the button's action; this runs it, so that the point has been changed
    // before the check.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(e.GetPoint(1).c, 0);
}

namespace YEnvelopeGraphMenuTestsDetail {

// An envelope lock that fails as no framework code does, once armed.
class FailingLock final : public YLock {
public:
    // Throws before the inner lock is taken, so a failed call leaves nothing to release. While not
    // armed it behaves like the inner lock, which lets a test set up normally and fail at a chosen
    // moment.
    bool Acquire(bool wait, int32_t mode, bool spin) override {
        if (armed) throw std::runtime_error("lock broke");
        return inner.Acquire(wait, mode, spin);
    }
    void Release(int32_t mode) override { inner.Release(mode); }
    bool armed = false;
    YCriticalSection inner;
};

// Static storage, because the exception hook is a lambda without captures and cannot reach a local
// list. The list lives on between tests, so it has to be cleared before use.
std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// Closes the menu with a result once it is shown; 2 after 8 s.
class MenuCloser : public ControlTimer {
public:
    MenuCloser(YEnvelopeGraphMenu& menu, int32_t result) : menu(menu), result(result) {}
    void OnTimer() override {
        // Worked out again on each tick, even before the menu is shown. The close itself waits for
        // the menu to be shown as a window, and a late one ends with 2 instead of the wanted
        // result.
        gaveUp = deadline.Passed();
        if (!menu.Has(YControlFlag::ShownAsWindow)) return;
        menu.CloseWithResult(gaveUp ? 2 : result);
    }
    YEnvelopeGraphMenu& menu;
    int32_t result;
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
};

} // namespace YEnvelopeGraphMenuTestsDetail

// A failure other than the framework's own, inside the menu's modal run or
// inside the step sequencer's rebuild, ends that command and is reported
// under its name; the framework's own failures stay quiet.
TEST(YEnvelopeGraphMenuTests, FailuresOfTheMenuAndTheStepSequencerAreReportedByName) {
    MenuFixture f(3);
    ASSERT_TRUE(f.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    FailingLock lock;
    YEnvelope& e = *f.graph.GetEnvelope();
    e.SetLock(&lock);
    Reports().clear();
    // Keeps the earlier hook, which is put back once both failures have been provoked.
    const YSystemExceptionHook previous =
        SetSystemExceptionHook([](const YString& text) { Reports().push_back(text.ToUtf8()); });
    std::vector<YEnvelopePoint*> all;
    f.graph.CollectSelection(all);
    {
        YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
        // The menu is closed with the Clear result, so the command that follows wants to remove
        // points and meets the armed lock.
        MenuCloser closer(menu, YEnvelopeGraphMenu::kResultClear);
        closer.Start(20);
        // Armed after the menu has been built and disarmed as soon as the run returns, so neither
        // building nor destroying the menu meets the failing lock.
        lock.armed = true;
        menu.ExecuteMenu();
        lock.armed = false;
        closer.Stop();
        EXPECT_FALSE(closer.gaveUp);
    }
    {
        YEnvelopeGraphMenu menu(f.editor, f.graph, {0, 0}, all, true);
        RunStepSequencer(menu, [&](YStepSequenceEditor& editor) {
            // Armed inside the step, just before the Ok result. Opening the editor still works,
            // and the failure falls into the rebuild of the points.
            lock.armed = true;
            editor.CloseWithResult(1);
        });
        lock.armed = false;
        // The pointer to the editor must be reset on the failing path too. The driver reads it on
        // its ticks and would otherwise follow a stale address.
        EXPECT_EQ(menu.stepEditor, nullptr);
    }
    SetSystemExceptionHook(previous);
    // The lock is declared after the fixture and so is destroyed before it. Detaching it here
    // keeps the envelope from being left with a dangling pointer.
    e.SetLock(nullptr);
    // One report from each block, in the order they ran. It is an ASSERT because the next lines
    // index both entries.
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_NE(Reports()[0].find("YEnvelopeGraphMenu::ExecuteMenu"), std::string::npos) << Reports()[0];
    EXPECT_NE(Reports()[1].find("YEnvelopeGraphMenu::OnStepSequencer"), std::string::npos) << Reports()[1];
    EXPECT_EQ(e.GetPointCount(), 3) << "nothing was removed";
}
