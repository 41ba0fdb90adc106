/*
 * The tests check how a value control edits, labels, saves and paints its value, and how errors in
 * change handlers are treated. Most build a control in the fixture's window, call its methods
 * directly and read the result from a referenced int, the label or the counted events. The paint
 * test draws into a bitmap and compares it pixel by pixel. The last test runs ExecuteOnChange on a
 * control of its own, with a hook that collects the reports.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/core/YExecuteOnChange.h"

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YRecordingWindowSystem.h"

namespace ValueControlTests {

const char* const kModes[] = {"Clean", "Warm", "Hard"};
// The choice value takes the address of the list pointer, so the list needs a named pointer with a
// lasting address.
const char* const* const kModeList = kModes;

class Counter : public YEventReceiver {
public:
    void OnChange(YControlRecord*) { ++changes; }
    // State events are counted apart from changes, so a restore can be told from an edit.
    void OnState(YControlRecord*) { ++states; }
    int32_t changes = 0, states = 0;
};

class YValueControlTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        // Some controls live until TearDown while the index they refer to was local to the test.
        // Without state saving, closing the window need not read it.
        window->Clear(YControlFlag::AutoSaveState);
    }
    void TearDown() override { delete window; }
    // A control over a three-entry list at the index.
    YValueControl* ListControl(int32_t& index) {
        auto* control =
            new YValueControl(window, YString::Static("mode"),
                              new YChoiceValue(YValueCell<int32_t>::Refer(index), &kModeList, 3), true);
        control->controlEvents[YControl::kChangeEvent].ConnectMethod(&counter, &Counter::OnChange);
        control->controlEvents[YControl::kStateEvent].ConnectMethod(&counter, &Counter::OnState);
        return control;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Counter counter;
};

TEST_F(YValueControlTests, CyclingAListWrapsAroundAtBothEnds) {
    int32_t index = 2;
    YValueControl* control = ListControl(index);
    EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), "Hard");
    // From 2, the last of three steps, one step on leads to 0; one step back from there leads to 2
    // again.
    control->CycleStep(1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), "Clean");
    control->CycleStep(-1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(counter.changes, 2);
    // A continuous value is no list: nothing cycles.
    auto* plain =
        new YValueControl(window, YString::Static("gain"), new YValue(YValueCell<double>(0.5), 0, 1), true);
    // The value has no steps to go through, so the call returns with 0.5 unchanged.
    plain->CycleStep(1);
    EXPECT_DOUBLE_EQ(plain->GetValue()->GetNormalized(), 0.5);
}

TEST_F(YValueControlTests, ARestoredSelectionIsHeldToTheValuesSteps) {
    struct Case {
        const char* selected;
        int32_t index;
    };
    // Saved by a longer list, or damaged: the nearest step of this one.
    for (const Case& c : {Case{"1", 1}, Case{"7", 2}, Case{"-4", 0}, Case{"2147483647", 2}}) {
        int32_t index = 1;
        YValueControl* control = ListControl(index);
        YXMLItem state(YString("state"));
        YVariant v;
        // The number is stored as text here and as an int in the second half of the test.
        v.SetText(YString::FromUtf8(c.selected));
        state.SetAttribute(YHashedString("selected"), v);
        control->RestoreWindowState(state);
        EXPECT_EQ(index, c.index) << c.selected;
        // The index ends with this pass of the loop, so the control must not outlive it.
        delete control;
    }
    // A value without steps ignores a selection and keeps its value.
    auto* plain =
        new YValueControl(window, YString::Static("gain"), new YValue(YValueCell<double>(0.5), 0, 1), true);
    YXMLItem state(YString("state"));
    YVariant v;
    v.SetInt(3);
    state.SetAttribute(YHashedString("selected"), v);
    plain->RestoreWindowState(state);
    EXPECT_DOUBLE_EQ(plain->GetValue()->GetNormalized(), 0.5);
}

TEST_F(YValueControlTests, TheValueGoesIntoTheWindowStateAndComesBackWithTheStateEvent) {
    int32_t index = 0;
    YValueControl* control = ListControl(index);
    // Wraps from 0 to 2, so the saved step differs from the default one.
    control->CycleStep(-1);
    YXMLItem state(YString("state"));
    EXPECT_TRUE(control->WriteWindowState(state));
    // Changes the value behind the control's back, so the 2 below must come from the saved state.
    index = 0;
    control->RestoreWindowState(state);
    EXPECT_EQ(index, 2);
    // The cycling before gave no state event; the single one is from the restore.
    EXPECT_EQ(counter.states, 1);
    control->RestoreDefaultState();
    // Back to 0, which the index held when the value was made.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(counter.states, 2);
}

TEST_F(YValueControlTests, AnInvertedIntervalIsSwappedUnlessTheFlagKeepsIt) {
    for (bool keep : {false, true}) {
        auto* high = new YValue(YValueCell<double>(0.2), 0, 1, YSmallString());
        auto* control = new YValueControl(window, YString::Static("range"), nullptr, false, high, true);
        // The flag is set before the value arrives, since the two ends first meet in
        // SetValueObject.
        if (keep) control->valueFlags |= YValueControl::kKeepInverted;
        control->SetValueObject(new YValue(YValueCell<double>(0.8), 0, 1, YSmallString()), true);
        // The value is 0.8 and the maximum 0.2. They are shown in rising order by default and in
        // the given order with the flag.
        EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), keep ? "0.8000 .. 0.2000" : "0.2000 .. 0.8000")
            << keep;
        delete control;
    }
}

TEST_F(YValueControlTests, WithoutAValueTheEditsDoNothingAndTheResetTakesOnlyTheMaximum) {
    auto* high = new YValue(YValueCell<double>(0.3), 0, 1);
    // Moves the maximum away from the 0.3 it was made with, so that the reset has something to
    // undo.
    high->SetValue(0.9);
    auto* control = new YValueControl(window, YString::Static("empty"), nullptr, false, high, true);
    control->controlEvents[YControl::kChangeEvent].ConnectMethod(&counter, &Counter::OnChange);
    control->StepBy(4);
    control->SetNormalized(1);
    control->CycleStep(1);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), "");
    // The click counts as handled although there is no value: the reset still brings the maximum
    // from 0.9 back to 0.3.
    EXPECT_TRUE(control->HandleValueClick(nullptr));
    EXPECT_DOUBLE_EQ(high->GetValue(), 0.3);
}

TEST_F(YValueControlTests, TheValueBarCoversTheRangeFromTheOriginToTheValue) {
    // Both edges of the bar belong to it, so a value of 0 still paints the column x = 0. The
    // vertical bar grows from the bottom: 0.25 of a height of 20 is 5, so it starts at y = 20 - 5
    // = 15.
    struct Case {
        bool horizontal;
        double value;
        YRect bar;
    };
    // Client rectangle 0..100 by 0..20 (101 by 21 pixels).
    for (const Case& c : {Case{true, 0.5, {0, 0, 50, 20}}, Case{true, 0.0, {0, 0, 0, 20}},
                          Case{true, 1.0, {0, 0, 100, 20}}, Case{false, 0.25, {0, 15, 100, 20}}}) {
        auto* control = new YValueControl(window, YString::Static("bar"),
                                          new YValue(YValueCell<double>(c.value), 0, 1), true);
        control->size = {101, 21};
        control->clientRect = {0, 0, 100, 20};
        control->valueBarAlpha = 128;
        if (!c.horizontal) control->valueFlags &= uint8_t(~YValueControl::kHorizontal);
        // Text would change pixels of its own, and the comparison below takes any pixel that is
        // not white for the bar.
        control->textAlphaDefault = 0;
        YBitmap image(101, 21);
        const uint32_t white = 0xFFFFFFFFu;
        image.Fill(&white);
        YDrawerToYBitmap target(&image);
        PaintContextDrawer drawer(&target, control, {}, 101, 21);
        drawer.SetClipRect({0, 0, 100, 20});
        control->Paint(drawer);
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 101; ++x) {
                const bool inside = x >= c.bar.x1 && x <= c.bar.x2 && y >= c.bar.y1 && y <= c.bar.y2;
                // Testing for "not white" leaves the colour and strength of the bar open; just its
                // outline is fixed.
                ASSERT_EQ(image.At(x, y) != 0xFFFFFFFFu, inside) << c.value << " at " << x << "," << y;
            }
        delete control;
    }
}

} // namespace ValueControlTests

namespace ValueControlTests {

// The hook is a plain function without an object, so what it collects has to live outside the
// test.
std::vector<std::string> reports;
void Record(const YString& text) {
    reports.push_back(text.ToUtf8());
}

// Handlers of the change event that throw: a YException goes quietly, any
// other is reported with the context of the immediate change notice.
TEST(YExecuteOnChangeTests, AHandlersYExceptionIsDroppedAndAnyOtherReported) {
    // Declared before the control that is connected to it, so the control is destroyed first.
    struct Thrower : YEventReceiver {
        bool framework = true;
        int32_t calls = 0;
        void OnChange(YControlRecord*) {
            ++calls;
            // This call throws, so the line after it is reached only when framework is false.
            if (framework) ThrowYException(YString("gone"));
            throw std::runtime_error("broken");
        }
    } thrower;
    YControl control(nullptr, YString::Static("control"));
    control.controlEvents[YControl::kChangeEvent].ConnectMethod(&thrower, &Thrower::OnChange);
    // The hook holds for the whole program; the former one is put back before the expectations at
    // the end.
    const YSystemExceptionHook saved = SetSystemExceptionHook(&Record);
    reports.clear();
    ExecuteOnChange(control);
    EXPECT_TRUE(reports.empty());
    thrower.framework = false;
    ExecuteOnChange(control);
    SetSystemExceptionHook(saved);
    // Both calls reached the handler, so the empty list after the first was not due to a handler
    // that never ran.
    EXPECT_EQ(thrower.calls, 2);
    // The report names the place that caught the exception and does not include the text "broken".
    EXPECT_EQ(reports, (std::vector<std::string>{"SYSTEM EXCEPTION! ExecuteOnChange"}));
}

} // namespace ValueControlTests
