#include <gtest/gtest.h>

#include "gui/controls/YSelector.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YRecordingWindowSystem.h"

namespace SelectorTests {

class Changes : public YEventReceiver {
public:
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

class YSelectorTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
    }
    void TearDown() override {
        delete window;
        YPendingEventQueue::Global().ExecuteAll();
    }
    YSelector* Selector(int32_t items, YRect client) {
        auto* s = new YSelector(window, YString::Static("s"), nullptr, false, true);
        for (int32_t i = 0; i < items; ++i) s->AddItem(YLabelRef(YString::FromInteger(i), 24));
        s->position = {0, 0};
        s->size = {client.x2 + 1, client.y2 + 1};
        s->clientRect = client;
        s->Clear(YControlFlag::GrowToMinimal);
        s->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
        return s;
    }
    int32_t Posted() {
        YPendingEventQueue::Global().ExecuteAll();
        return changes.count;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Changes changes;
};

TEST_F(YSelectorTests, TheItemsFillAUniformGrid) {
    YSelector* strip = Selector(5, {0, 0, 100, 19});
    strip->Arrange();
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(strip->GetItem(k).rect.x1, 20 * k) << k;
    YSelector* grid = Selector(5, {0, 0, 99, 59});
    grid->selectorFlags |= YSelector::kVertical;
    grid->columns = 2;
    grid->Arrange();
    // Three rows; the last holds one item in the left column.
    EXPECT_EQ(grid->GetItem(4).rect.x1, 0);
    EXPECT_EQ(grid->GetItem(4).rect.y1, 40);
    EXPECT_EQ(grid->GetItem(1).rect.x1, 50);
    // Columns of 0 or below count as one, never as a division by zero.
    for (int32_t columns : {0, -3}) {
        grid->columns = columns;
        grid->Arrange();
        EXPECT_EQ(grid->GetItem(4).rect.y1, 48) << columns;
        EXPECT_GT(grid->GetPreferredSize().y, 0);
    }
}

TEST_F(YSelectorTests, AClickSelectsOnceAndTheArrowsStopAtTheEnds) {
    YSelector* s = Selector(3, {0, 0, 89, 19});
    window->ShowWindow();
    s->Arrange();
    YInputEvent press;
    press.Type = kLeftDown;
    press.X = 45;
    press.Y = 10;
    s->OnEvent(press);
    EXPECT_EQ(s->GetSelected(), 1);
    EXPECT_EQ(Posted(), 1);
    s->OnEvent(press);
    EXPECT_EQ(Posted(), 1);
    YInputEvent key;
    key.Type = kKeyDown;
    key.KeyCode = 39;
    s->OnEvent(key);
    s->OnEvent(key);
    EXPECT_EQ(s->GetSelected(), 2);
    key.KeyCode = 37;
    s->SetSelected(0, false);
    s->OnEvent(key);
    EXPECT_EQ(s->GetSelected(), 0);
}

TEST_F(YSelectorTests, ARestoredSelectionIsHeldToTheItemsEvenUnclamped) {
    for (bool unclamped : {false, true}) {
        YSelector* s = Selector(4, {0, 0, 79, 19});
        if (unclamped) s->selectorFlags |= YSelector::kUnclamped;
        YXMLItem state(YString("state"));
        YVariant v;
        v.SetInt(9);
        state.SetAttribute(YHashedString("selected"), v);
        s->RestoreWindowState(state);
        EXPECT_EQ(s->GetSelected(), 3) << unclamped;
        v.SetInt(-5);
        state.SetAttribute(YHashedString("selected"), v);
        s->RestoreWindowState(state);
        EXPECT_EQ(s->GetSelected(), 0) << unclamped;
        delete s;
    }
    // A value with five steps at 0.5 selects index 2.
    int32_t index = 2;
    auto* valued = new YSelector(window, YString::Static("v"),
                                 new YIntValue(YValueCell<int32_t>::Refer(index), 0, 4), true, true);
    EXPECT_EQ(valued->GetItemCount(), 5);
    EXPECT_EQ(valued->GetSelected(), 2);
    delete valued;
}

} // namespace SelectorTests

namespace SelectorTests {

// Loading the steps of a value into a window that is laid out already: while
// the items are fewer than the value's step, the selection is held to the
// last item, which is no change to lay out again.
TEST_F(YSelectorTests, AValuesStepsLoadIntoALaidOutWindow) {
    window->ShowWindow();
    window->Relayout();
    ASSERT_TRUE(window->Has(YControlFlag::LaidOut));
    static const char* const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    static const char* const* names = kNames;
    int32_t index = 6;
    YChoiceValue choice(YValueCell<int32_t>::Refer(index), &names, 8);
    auto* s = new YSelector(window, YString::Static("choice"), &choice, false, true);
    EXPECT_EQ(s->GetItemCount(), 8);
    EXPECT_EQ(s->GetSelected(), 6);
    delete s;
}

} // namespace SelectorTests

namespace SelectorTests {

// A value beyond the items a refresh finds goes to the last item shown.
TEST_F(YSelectorTests, ARefreshTakesAValueBeyondTheItemsToTheLastItem) {
    int32_t index = 7;
    // Bound without loading the value's steps: three items of its own.
    auto* s = new YSelector(window, YString::Static("short"),
                            new YIntValue(YValueCell<int32_t>::Refer(index), 0, 9), true, false);
    for (const char* name : {"a", "b", "c"}) s->AddItem(YLabelRef(YString::FromUtf8(name), 24));
    s->Refresh();
    EXPECT_EQ(s->GetSelected(), 2);
    EXPECT_EQ(index, 2);
    delete s;
}

} // namespace SelectorTests
