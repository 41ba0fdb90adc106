/*
 * Checks knobs, switchers and value buttons on a recording window system, with events handed
 * straight to the control. The switcher test binds the control to a plain integer, so the effect
 * of wheel, keys and arrows can be read from that variable. Wheel and key steps are visible on
 * return, while arrow clicks are followed by a run of the pending event queue before the result is
 * checked. The remaining tests cover how knobs are arranged in a grid and what the controls write
 * into a help entry.
 */
#include <gtest/gtest.h>

#include "gui/controls/YKnob.h"
#include "gui/layouts/YGridLayout.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YRecordingWindowSystem.h"

namespace KnobTests {

class Changes : public YEventReceiver {
public:
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

class YKnobTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
    }
    void TearDown() override { delete window; }
    // Fills in a whole event from a few arguments. The mouse position lies 20 right of and 5 below
    // the target's corner, in the same coordinates as its total position. The event queue is not
    // run here.
    int32_t Send(YControl& target, int32_t type, uint8_t modifiers = 0, int32_t key = 0, int32_t wheel = 0) {
        YInputEvent e;
        e.Control = &target;
        e.Type = type;
        e.X = target.totalPosition.x + 20;
        e.Y = target.totalPosition.y + 5;
        e.Modifiers = modifiers;
        e.KeyCode = key;
        e.WheelDelta = wheel;
        return target.OnEvent(e);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Changes changes;
};

TEST_F(YKnobTests, KnobsAddedToALayoutlessControlTakeOneRowEachOfOneTwoColumnGrid) {
    auto* panel = new YControl(window, YString::Static("panel"));
    YKnob* knobs[3];
    // The loop variable refers to the array's element, so the new knob is stored there. The first
    // call finds no layout on the panel and the next two must reuse the grid made for it, which is
    // why one layout with three controls is expected.
    for (YKnob*& k : knobs)
        k = AddKnob(*panel, YLabelRef(YString::Static("Gain"), 24), YString::Static("k"),
                    new YValue(YValueCell<double>(0.5), 0, 1), true);
    ASSERT_EQ(panel->GetLayoutCount(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(panel->GetLayout(0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetControlCount(), 3);
    for (YKnob* k : knobs) EXPECT_EQ(k->GetCaptionLabel().GetContent().GetTextFormat(), 25);
    // The caption is a private content: changing one knob's leaves the others.
    knobs[0]->GetCaptionLabelRef()->SetText(YString::Static("Drive"));
    EXPECT_EQ(knobs[1]->GetCaptionText().ToUtf8(), "Gain");
    // Right of the knob's square a press asks for text entry.
    knobs[0]->size = {120, 40};
    EXPECT_FALSE(knobs[0]->IsTextEntryPoint({20, 20}));
    EXPECT_TRUE(knobs[0]->IsTextEntryPoint({60, 20}));
}

TEST_F(YKnobTests, ASwitcherStepsByOneIncAndDoesNothingAtItsEndOrWithoutAValue) {
    int32_t index = 0;
    // The value refers to the local variable instead of holding a number of its own, with a range
    // of 0 to 9. The test can therefore read and set it behind the switcher's back.
    auto* switcher = new YSwitcher(window, YString::Static("s"),
                                   new YIntValue(YValueCell<int32_t>::Refer(index), 0, 9), true, true);
    switcher->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    ASSERT_NE(switcher->GetRightArrow(), nullptr);
    ASSERT_NE(switcher->GetLeftArrow(), nullptr);
    struct Case {
        int32_t wheel;
        int32_t index;
    };
    // The cases build on each other, starting from 0. A turn of 60 already makes a full step, 240
    // makes two and 0 makes none: 1, 0, 2, 2, 1.
    for (const Case& c : {Case{60, 1}, Case{-60, 0}, Case{240, 2}, Case{0, 2}, Case{-120, 1}}) {
        Send(*switcher, kMouseWheel, 0, 0, c.wheel);
        EXPECT_EQ(index, c.index) << c.wheel;
    }
    Send(*switcher, kKeyDown, 0, 38);
    EXPECT_EQ(index, 2);
    switcher->GetLeftArrow()->Click();
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(index, 1);
    // At the end: no change, no event.
    index = 9;
    // The variable was set directly, so the switcher has to be told to take up the new number.
    switcher->Refresh();
    changes.count = 0;
    switcher->GetRightArrow()->Click();
    YPendingEventQueue::Global().ExecuteAll();
    Send(*switcher, kKeyDown, 0, 38);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(changes.count, 0);
    // The switcher's value refers to a local variable, so it has to go before the test's end; the
    // window is deleted only after that variable is gone.
    delete switcher;
    // Without a value its arrows, keys and wheel do nothing.
    auto* empty = new YSwitcher(window, YString::Static("e"), nullptr, false, true);
    empty->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    empty->GetRightArrow()->Click();
    YPendingEventQueue::Global().ExecuteAll();
    Send(*empty, kKeyDown, 0, 40);
    Send(*empty, kMouseWheel, 0, 0, 120);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(YKnobTests, HelpNamesTheControls) {
    struct Case {
        YControl* control;
        const char* name;
        int32_t items;
    };
    // The controls have neither a value nor an identifying text, so the help must not depend on
    // either. They are children of the window and are deleted with it.
    for (const Case& c : {Case{new YKnob(window, YString(), nullptr, false), "Knob", 7},
                          Case{new YValueButton(window, YString(), nullptr, false), "Value button", 7},
                          Case{new YSwitcher(window, YString(), nullptr, false, false), "Switcher", 3}}) {
        YXMLItem help(YString("help"));
        c.control->GetHelpEntry(help);
        EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), {}).ToUtf8(), c.name);
        EXPECT_EQ(help.CountSubItems(YString("controlitem")), c.items) << c.name;
    }
}

} // namespace KnobTests
