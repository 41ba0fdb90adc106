/*
 * Drives a drag value control with synthetic input and compares the resulting value, label text,
 * pointer position and help entries with figures worked out by hand. Most tests share a fixture
 * that sends events to a parent window on a recording window system, so that a gesture takes the
 * window's dispatch path to the control, while a counter notes what the label said at each change.
 * One test runs on a real X server instead, where the pointer really moves and the painted pixels
 * can be read back. Global settings, the timer clock and the text entry opener are process-wide,
 * so whatever a test changes there has to be put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gui/controls/YDragValueControl.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValue.h"
#include "platform/X11Window.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YRecordingWindowSystem.h"

namespace DragValueTests {

constexpr double kInc = 0.00025;
constexpr uint8_t kCtrl = kModifierCtrl, kShift = kModifierShift, kAlt = kModifierAlt;

// Counts the change events of a control and remembers the value text each
// one saw, so that a test sees the label follow every change.
class ChangeCounter : public YEventReceiver {
public:
    // Reads the label inside the handler, so a label updated only after the event was raised would
    // show up here as an old text. The cast requires that this is connected to value controls
    // only.
    void OnChange(YControlRecord* record) {
        ++changes;
        auto* control = static_cast<YValueControl*>(record->control);
        texts.push_back(control->GetLabel().GetText().ToUtf8());
    }
    int32_t changes = 0;
    std::vector<std::string> texts;
};

// One input event of a gesture, at a point of the window.
struct Input {
    // The order of the fields matters, since the cases fill them by position: a wheel event has to
    // write out zeros for modifiers and key before its delta.
    int32_t type;
    YPoint at;
    uint8_t modifiers = 0;
    int32_t key = 0;
    int32_t wheel = 0;
};

// A window of 300 by 200 with a drag value control at (50, 50), 100 by 40,
// editing a value 0..1 that starts at 0.5 with the default 0.25.
class YDragValueControlTests : public ::testing::Test {
protected:
    // The default of 0.25 differs from the starting value of 0.5 so that a reset to the default
    // can be told from an edit that was undone.
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->size = {300, 200};
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
        auto* made = new YValue(YValueCell<double>(0.25), 0, 1, "{0.0000}");
        made->SetValue(0.5);
        control = new YDragValueControl(window, YString::Static("gain"), made, true);
        control->position = {50, 50};
        control->size = {100, 40};
        control->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        window->Set(YControlFlag::WindowFocused);
        control->SetFocus();
        // Connected last, so that nothing the set-up itself changes is counted.
        control->controlEvents[YControl::kChangeEvent].ConnectMethod(&counter, &ChangeCounter::OnChange);
    }
    void TearDown() override {
        // The control is a child of the window and is not deleted by itself. The window goes here,
        // while the counter its child reports to and the window system still exist.
        delete window;
        // The settings are global: tablet mode or swapped right clicks set by one test would
        // otherwise change the gestures of the next.
        YWindows::GetGlobalSettings().Reset();
    }
    // Dispatches through the window and not to the control, so positions are in window
    // coordinates: (100, 70) is the middle of the control.
    int32_t Send(const Input& in) {
        YInputEvent e;
        e.Control = window;
        e.Type = in.type;
        e.X = in.at.x;
        e.Y = in.at.y;
        e.Modifiers = in.modifiers;
        e.KeyCode = in.key;
        e.WheelDelta = in.wheel;
        // The recorded pointer has to move before the event is dispatched. A control that warps
        // the pointer back while handling the move then has the last word, and a test can see the
        // warp in this field.
        if (in.type <= kMouseWheel) gui.system->pointer = in.at;
        return window->DispatchEvent(e);
    }
    double Value() const { return control->GetValue()->GetNormalized(); }

    // Declared first, so it is built before the other members and destroyed after them.
    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YDragValueControl* control = nullptr;
    ChangeCounter counter;
};

// Runs each gesture on the same control, starting from 0.5 with no drag under way, and compares
// the value it ends on.
TEST_F(YDragValueControlTests, EveryGestureGivesTheValueOfTheDragArithmetic) {
    // 16 increments a pixel, 4 with Ctrl or the middle button, 8 at half
    // speed; the pointer goes back to the anchor after each move, so the
    // second move of a drag again measures from the press.
    struct Case {
        const char* gesture;
        uint8_t dragFlags;
        std::vector<Input> inputs;
        double value;
    };
    // In the second case the moves measure 10 and 5 pixels from the press at y 70, together 15 *
    // 16 = 240 steps. Escape puts back the 0.5 of the press but keeps the anchor, so the move to y
    // 65 then adds 5 * 16 = 80. Backspace gives 0.5 too, not the default. A wheel delta counts in
    // whole notches of 120 but at least one: 30 counts as one, -130 as one down, 240 as two.
    const Case cases[] = {
        {"drag up 10 pixels",
         0,
         {{kLeftDown, {100, 70}}, {kMouseMove, {100, 60}}, {kLeftUp, {100, 60}}},
         0.5 + 160 * kInc},
        {"drag up 10, then 5 more from the anchor",
         0,
         {{kLeftDown, {100, 70}}, {kMouseMove, {100, 60}}, {kMouseMove, {100, 65}}, {kLeftUp, {100, 65}}},
         0.5 + 240 * kInc},
        {"drag down 10 pixels", 0, {{kLeftDown, {100, 70}}, {kMouseMove, {100, 80}}}, 0.5 - 160 * kInc},
        {"fine drag with Ctrl",
         0,
         {{kLeftDown, {100, 70}, kCtrl}, {kMouseMove, {100, 60}, kCtrl}},
         0.5 + 40 * kInc},
        {"fine drag with the middle button",
         0,
         {{kMiddleDown, {100, 70}}, {kMouseMove, {100, 60}, kModifierMiddle}, {kMiddleUp, {100, 60}}},
         0.5 + 40 * kInc},
        {"half speed",
         YDragValueControl::kHalfSpeed,
         {{kLeftDown, {100, 70}}, {kMouseMove, {100, 60}}},
         0.5 + 80 * kInc},
        {"horizontal drag to the right",
         YDragValueControl::kHorizontalDrag,
         {{kLeftDown, {100, 70}}, {kMouseMove, {110, 70}}},
         0.5 + 160 * kInc},
        {"a vertical move of a horizontal drag",
         YDragValueControl::kHorizontalDrag,
         {{kLeftDown, {100, 70}}, {kMouseMove, {100, 60}}},
         0.5},
        {"a wheel notch", 0, {{kMouseWheel, {100, 70}, 0, 0, 120}}, 0.5 + 4 * kInc},
        {"a part of a notch", 0, {{kMouseWheel, {100, 70}, 0, 0, 30}}, 0.5 + 4 * kInc},
        {"two notches", 0, {{kMouseWheel, {100, 70}, 0, 0, 240}}, 0.5 + 8 * kInc},
        {"a notch and a bit down", 0, {{kMouseWheel, {100, 70}, 0, 0, -130}}, 0.5 - 4 * kInc},
        {"the wheel with Shift is not the control's", 0, {{kMouseWheel, {100, 70}, kShift, 0, 120}}, 0.5},
        {"arrow up", 0, {{kKeyDown, {100, 70}, 0, 38}, {kKeyUp, {100, 70}, 0, 38}}, 0.5 + 10 * kInc},
        {"arrow right with Ctrl", 0, {{kKeyDown, {100, 70}, kCtrl, 39}}, 0.5 + kInc},
        {"arrow down", 0, {{kKeyDown, {100, 70}, 0, 40}}, 0.5 - 10 * kInc},
        {"arrow left with Ctrl", 0, {{kKeyDown, {100, 70}, kCtrl, 37}}, 0.5 - kInc},
        {"Home", 0, {{kKeyDown, {100, 70}, 0, 36}}, 0},
        {"End", 0, {{kKeyDown, {100, 70}, 0, 35}}, 1},
        {"Escape in mid-drag, and the drag goes on",
         0,
         {{kLeftDown, {100, 70}},
          {kMouseMove, {100, 60}},
          {kKeyDown, {100, 60}, 0, 27},
          {kMouseMove, {100, 65}},
          {kLeftUp, {100, 65}}},
         0.5 + 80 * kInc},
        {"Backspace in mid-drag",
         0,
         {{kLeftDown, {100, 70}}, {kMouseMove, {100, 60}}, {kKeyDown, {100, 60}, 0, 8}},
         0.5},
        {"Ctrl and a right click", 0, {{kRightDown, {100, 70}, kCtrl}, {kRightUp, {100, 70}, kCtrl}}, 0.25},
        {"Ctrl, Shift and a right click",
         0,
         {{kRightDown, {100, 70}, kCtrl | kShift}, {kRightUp, {100, 70}, kCtrl | kShift}},
         0.5},
        {"a plain right click", 0, {{kRightDown, {100, 70}}, {kRightUp, {100, 70}}}, 0.5},
        {"Shift and a click asks for text entry, no drag",
         0,
         {{kLeftDown, {100, 70}, kShift}, {kMouseMove, {100, 60}, kShift}, {kLeftUp, {100, 60}, kShift}},
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        control->GetValue()->SetNormalized(0.5);
        // The value was set behind the control's back. The refresh lets the label check below hold
        // for gestures that change nothing as well.
        control->Refresh();
        // Overwrites all the flags, including the one that marks a drag in progress, so nothing of
        // the previous case remains.
        control->dragFlags = c.dragFlags;
        control->EndDrag();
        counter.texts.clear();
        for (const Input& in : c.inputs) Send(in);
        EXPECT_NEAR(Value(), c.value, 1e-9);
        // The label shows the value after every change it reported.
        EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), control->GetValue()->GetDisplayText().ToUtf8());
        // Gestures that change nothing report no event, and there is no last text to compare then.
        if (!counter.texts.empty()) {
            EXPECT_EQ(counter.texts.back(), control->GetValue()->GetDisplayText().ToUtf8());
        }
        // Some gestures stop with a button still down. Both buttons are released after the checks
        // so that the next case starts with none pressed.
        Send({kLeftUp, {100, 70}});
        Send({kMiddleUp, {100, 70}});
    }
}

// With warps the two moves count 10 and 15 pixels, 25 * 16 = 400 steps, which gives 0.6. Without
// them the control has to measure from the last pointer position, so they count 10 and 5 and give
// 240 steps, 0.56.
TEST_F(YDragValueControlTests, ADragPutsThePointerBackUnlessTheWarpIsRefusedOrTabletModeIsOn) {
    struct Case {
        const char* what;
        bool refuse, tablet;
        int32_t warps;
        double value;
    };
    // The second move goes 5 pixels further up: from the anchor that is
    // 15 pixels, from where the first move left the pointer 5.
    for (const Case& c : {Case{"warps", false, false, 2, 0.5 + 16 * 15 * kInc + 160 * kInc},
                          Case{"refused warps", true, false, 0, 0.5 + 16 * 15 * kInc},
                          Case{"tablet mode", false, true, 0, 0.5 + 16 * 15 * kInc}}) {
        SCOPED_TRACE(c.what);
        control->GetValue()->SetNormalized(0.5);
        // The window system counts warps over the whole test, so the count starts again for each
        // case.
        gui.system->warps = 0;
        gui.system->refuseWarps = c.refuse;
        YWindows::GetGlobalSettings().tabletMode = c.tablet;
        Send({kLeftDown, {100, 70}});
        Send({kMouseMove, {100, 60}});
        if (!c.refuse && !c.tablet) {
            // Send left the pointer at (100, 60), so finding it on the press proves that the
            // control moved it.
            EXPECT_EQ(gui.system->pointer, (YPoint{100, 70}));
        }
        Send({kMouseMove, {100, 55}});
        Send({kLeftUp, {100, 55}});
        EXPECT_EQ(gui.system->warps, c.warps);
        EXPECT_NEAR(Value(), c.value, 1e-9);
    }
}

// A host that hands the plug-in's edits back a block late puts an older
// value back between two moves: the next move goes on from where the drag
// left the value, so that every move counts once.
TEST_F(YDragValueControlTests, ADragGoesOnFromItsOwnValueWhateverWasPutBackBetweenMoves) {
    Send({kLeftDown, {100, 70}});
    Send({kMouseMove, {100, 60}});
    // Plays the host's part by writing the older value straight into the value object during the
    // drag.
    control->GetValue()->SetNormalized(0.5);
    // Again 10 pixels from the anchor, so the drag's own total is 160 + 160 = 320 steps, although
    // the value object said 0.5 just before.
    Send({kMouseMove, {100, 60}});
    EXPECT_NEAR(Value(), 0.5 + 320 * kInc, 1e-9);
    control->GetValue()->SetNormalized(0.5 + 160 * kInc);
    // 5 pixels below the anchor take off 80 steps: 320 - 80 = 240, whatever was written in
    // between.
    Send({kMouseMove, {100, 75}});
    EXPECT_NEAR(Value(), 0.5 + 240 * kInc, 1e-9);
    Send({kLeftUp, {100, 75}});
    // Between two drags the same write does count, because the remembered value must not outlive
    // the release.
    control->GetValue()->SetNormalized(0.5);
    Send({kLeftDown, {100, 70}});
    Send({kMouseMove, {100, 60}});
    EXPECT_NEAR(Value(), 0.5 + 160 * kInc, 1e-9) << "a new drag starts from the value as it is";
    Send({kLeftUp, {100, 60}});

    // Input between the moves that leaves the value alone keeps the drag's
    // own value: Ctrl going fine mid-drag must not lose the first move.
    constexpr int32_t kCtrlKey = 17;
    struct Case {
        const char* between;
        Input input;
        uint8_t moveModifiers;
        double value;
    };
    // The first move is always worth 160 steps. The second adds 40 with Ctrl held, giving 200, and
    // 160 without it, giving 320. Had the control taken up the 0.5 put back in between, the
    // results would be 40 and 160.
    const Case cases[] = {
        {"Ctrl pressed", {kKeyDown, {100, 60}, kCtrl, kCtrlKey}, kCtrl, 0.5 + 200 * kInc},
        {"Ctrl released", {kKeyUp, {100, 60}, 0, kCtrlKey}, 0, 0.5 + 320 * kInc},
        {"pointer entered", {kMouseEnter, {100, 60}}, 0, 0.5 + 320 * kInc},
    };
    for (const Case& c : cases) {
        control->GetValue()->SetNormalized(0.5);
        Send({kLeftDown, {100, 70}});
        Send({kMouseMove, {100, 60}});
        // Written before the extra input, so that an input which makes the control read its value
        // again would lose the first move.
        control->GetValue()->SetNormalized(0.5);
        Send(c.input);
        Send({kMouseMove, {100, 60}, c.moveModifiers});
        EXPECT_NEAR(Value(), c.value, 1e-9) << c.between;
        Send({kLeftUp, {100, 60}});
    }
}

TEST_F(YDragValueControlTests, AStepRemainderCarriesOverAndTheWindowScaleDividesTheMove) {
    // Four steps: 250 drag units a step, 4 units a pixel.
    int32_t index = 0;
    // The value refers to the local index, so the test can read the chosen step directly.
    control->SetValueObject(new YIntValue(YValueCell<int32_t>::Refer(index), 0, 3), true);
    EXPECT_EQ(control->unitsPerStep, 250);
    // Pressed on the bottom row of the control to leave room for a long move up. Each later move
    // is measured from y 89 again, because the pointer is put back there.
    Send({kLeftDown, {100, 89}});
    Send({kMouseMove, {100, 27}}); // 62 pixels: 248 units, no step yet
    EXPECT_EQ(index, 0);
    // From 89 to 88 is one pixel, 4 units: 248 + 4 = 252, which is one step of 250 with 2 left
    // over.
    Send({kMouseMove, {100, 88}}); // one more: 252 units, one step
    EXPECT_EQ(index, 1);
    EXPECT_EQ(control->remainder, 2);
    // One pixel down is -4 units: 2 - 4 = -2. The index stays at 1, as the remainder takes up the
    // move without reaching a full step back.
    Send({kMouseMove, {100, 90}}); // down 1: the remainder goes first
    EXPECT_EQ(index, 1);
    EXPECT_EQ(control->remainder, -2);
    Send({kLeftUp, {100, 90}});

    // At a window scale of 2 a pixel is half as far.
    control->SetValueObject(new YValue(YValueCell<double>(0.5), 0, 1), true);
    // 10 window pixels count as 10 / 2 = 5, and 5 * 16 = 80 steps. The scale belongs to this
    // test's own window system and needs no reset.
    gui.system->scale = 2.0;
    Send({kLeftDown, {100, 70}});
    Send({kMouseMove, {100, 60}});
    EXPECT_NEAR(Value(), 0.5 + 80 * kInc, 1e-9);
    Send({kLeftUp, {100, 60}});
}

TEST_F(YDragValueControlTests, TheSwapSettingMakesAPlainRightClickTheReset) {
    YWindows::GetGlobalSettings().swapRightClick = true;
    Send({kRightDown, {100, 70}, kCtrl});
    Send({kRightUp, {100, 70}, kCtrl});
    EXPECT_NEAR(Value(), 0.5, 1e-9);
    Send({kRightDown, {100, 70}});
    Send({kRightUp, {100, 70}});
    EXPECT_NEAR(Value(), 0.25, 1e-9);
}

TEST_F(YDragValueControlTests, WithoutAValueNothingMovesAndTheCursorShowsWhatAPressDoes) {
    // The control has to take every kind of input with no value object at all, and its label
    // becomes empty.
    control->SetValueObject(nullptr, false);
    for (const Input& in :
         {Input{kLeftDown, {100, 70}}, Input{kMouseMove, {100, 50}}, Input{kLeftUp, {100, 50}},
          Input{kMouseWheel, {100, 70}, 0, 0, 120}, Input{kKeyDown, {100, 70}, 0, 38}})
        Send(in);
    EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), "");
    const YBitmap* custom = nullptr;
    EXPECT_EQ(control->GetMouseCursor({10, 10}, custom), 11);
    control->dragFlags = YDragValueControl::kHorizontalDrag;
    EXPECT_EQ(control->GetMouseCursor({10, 10}, custom), 12);
    // Added to the horizontal flag, not put in its place: the cursor of a running drag wins over
    // the one for the direction.
    control->dragFlags |= YDragValueControl::kDragging;
    EXPECT_EQ(control->GetMouseCursor({10, 10}, custom), 13);
    // A plain assignment, which also clears the dragging flag set just before.
    control->dragFlags = YDragValueControl::kClickSteps;
    EXPECT_EQ(control->GetMouseCursor({10, 10}, custom), 4);
}

TEST_F(YDragValueControlTests, HelpListsTheGesturesAndTextEntryOnlyWhenEnabled) {
    for (bool entry : {true, false}) {
        // Changes just the text entry bit. The casts are needed because the bit operations give an
        // int while the flags are a byte.
        control->valueFlags = entry ? uint8_t(control->valueFlags | YValueControl::kTextEntry)
                                    : uint8_t(control->valueFlags & ~YValueControl::kTextEntry);
        YXMLItem help(YString("help"));
        control->GetHelpEntry(help);
        EXPECT_EQ(help.CountSubItems(YString("controlitem")), entry ? 7 : 6) << entry;
    }
}

// The tap clock wraps with its 32 bits: the difference still counts.
TEST_F(YDragValueControlTests, AnAltTapOnOneControlAndItsReleaseOnAnotherApplyTheTimeToTheSecond) {
    // Static because the clock is a lambda without captures, which can read only variables of
    // static storage.
    static int64_t now = 0;
    // The clock is shared by the whole process. The old one is kept here and put back at the end,
    // or later tests would run on a clock that stands still.
    const YTimerHub::Clock saved = YTimerHub::SetClock([] { return now; });
    double bpm = 90;
    auto* tempo = new YDragValueControl(window, YString::Static("tempo"),
                                        new YTempoValue(YValueCell<double>::Refer(bpm), 20, 300), true);
    // A release without a press does nothing.
    tempo->HandleTap(false);
    EXPECT_EQ(bpm, 90);
    // The second start lies 256 ms below 2^32, so start + 500 and start + 1000 no longer fit in 32
    // bits; their low 32 bits are 244 and 744, still 500 apart.
    for (int64_t start : {int64_t(1000), int64_t(0xFFFFFF00)}) {
        now = start;
        Send({kLeftDown, {100, 70}, kAlt});
        // Press and release on the same control use up the tap, which the controls share, so the
        // release on the tempo control that follows finds none and leaves 90.
        Send({kLeftUp, {100, 70}, kAlt});
        now = start + 500;
        tempo->HandleTap(false);
        EXPECT_NEAR(bpm, 90, 1e-9) << "the release on the first control took the tap";
        Send({kLeftDown, {100, 70}, kAlt});
        now = start + 1000;
        // The press came at start + 500 and this release at start + 1000. 500 ms a beat is 60000 /
        // 500 = 120 beats a minute.
        tempo->HandleTap(false);
        EXPECT_NEAR(bpm, 120, 1e-6) << start;
        bpm = 90;
    }
    // Deleted here and not left to the window, because its value refers to the local bpm, which is
    // gone by the time TearDown runs.
    delete tempo;
    YTimerHub::SetClock(saved);
}

// A real drag on the X server: XTest moves the pointer, the control puts
// it back after each step, and a drag that leaves the control goes on.
TEST(YDragValueControlOnScreen, ADragWithXTestOnAValueControlAndAKnobKeepsGoingOutsideTheControl) {
    // Created once for both controls; each pass embeds a new window in it.
    YX11TestHost host(300, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    for (bool knob : {false, true}) {
        SCOPED_TRACE(knob ? "knob" : "drag value control");
        YControlsTest::YEmbeddedWindow w(host, {300, 120});
        auto* made = new YValue(YValueCell<double>(0.5), 0, 1);
        YDragValueControl* control = knob
                                         ? new YKnob(w.root, YString::Static("gain"), made, true)
                                         : new YDragValueControl(w.root, YString::Static("gain"), made, true);
        w.Place(control, {50, 40}, {120, 30});
        control->valueBarAlpha = 128;
        ASSERT_TRUE(w.Show());
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        const unsigned long handle = system->GetHandle(*w.root);
        // Asks the X server itself and returns the position relative to the embedded window, so it
        // can be compared with the point of the press.
        const auto pointer = [&] {
            int32_t rx = 0, ry = 0, x = 0, y = 0;
            uint8_t modifiers = 0;
            X11Window::QueryPointer(host.Display(), handle, rx, ry, x, y, modifiers);
            return YPoint{x, y};
        };
        // Inside the knob's square: right of it a press asks for text entry.
        host.MoveTo(65, 55);
        host.Pump(200);
        host.Button(1, true);
        // Events arrive asynchronously here, so each step waits for its effect or a time limit,
        // and the check that follows decides.
        host.Pump(200, [&] { return control->IsDragging(); });
        ASSERT_TRUE(control->IsDragging());
        host.MoveTo(65, 45);
        // Waits for the warp as well as for the value: the next move must start from the press, or
        // its distance would not be the 30 pixels counted below.
        host.Pump(1000, [&] { return made->GetNormalized() != 0.5 && pointer() == YPoint{65, 55}; });
        EXPECT_NEAR(made->GetNormalized(), 0.5 + 160 * kInc, 1e-9);
        // The pointer is back on the press.
        EXPECT_EQ(pointer(), (YPoint{65, 55}));
        // 30 pixels up, out of the control's top: the drag goes on.
        host.MoveTo(65, 25);
        // The first move already gave 160 steps, so the limit of 161 can be passed only once the
        // second one has been handled.
        host.Pump(1000, [&] { return made->GetNormalized() > 0.5 + 161 * kInc; });
        // 30 pixels from the anchor at y 55 to y 25 add 30 * 16 = 480 steps. 640 steps in all make
        // 0.5 + 0.16 = 0.66.
        EXPECT_NEAR(made->GetNormalized(), 0.5 + (160 + 480) * kInc, 1e-9);
        EXPECT_TRUE(control->IsDragging());
        host.Button(1, false);
        host.Pump(300, [&] { return !control->IsDragging(); });
        EXPECT_FALSE(control->IsDragging());
        host.Pump(200);
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, knob ? "DragKnob" : "DragValueControl");
        EXPECT_EQ(control->GetLabel().GetText().ToUtf8(), made->GetDisplayText().ToUtf8());
        // The pixel checks below are for the drag value control's bar and do not apply to the
        // knob.
        if (knob) continue;
        // The value bar reaches 66% of the control's client width.
        const int32_t barEnd = 50 + int32_t(std::rint(0.66 * 119));
        EXPECT_NE(shot.At(52, 42), YControlsTest::kBackground);
        EXPECT_NE(shot.At(barEnd - 2, 42), YControlsTest::kBackground);
        EXPECT_EQ(shot.At(barEnd + 2, 42), YControlsTest::kBackground);
    }
}

} // namespace DragValueTests

namespace DragValueTests {

// Text entry chooses from a list of 2 to 500 steps without a maximum; a
// longer list, or one with a maximum, is typed.
TEST_F(YDragValueControlTests, TextEntryChoosesFromShortListsAndTypesLongOnes) {
    // Takes the place of the installed opener and counts the requests, so typed entry can be
    // noticed without opening anything.
    struct Recorder : YValueEntryOpener {
        void Open(YValueControl&, const YString&, const YString&, bool) override { ++opened; }
        int32_t opened = 0;
    } recorder;
    // The recorder is a local object, so the previous opener has to be back in place before the
    // function ends.
    YValueEntryOpener* previous = YValueControl::InstallValueEntryOpener(&recorder);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 600; ++i) texts.push_back("S" + std::to_string(i));
    std::vector<const char*> pointers;
    // Collected only after all the texts are in place: a growing vector moves its strings, and
    // pointers taken earlier could dangle.
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    // The choice values get the address of this variable, so it has to outlive every control made
    // in the loop.
    const char* const* first = pointers.data();
    struct Case {
        int32_t items;
        bool withMaximum;
        bool chooser;
    };
    // A drag control with a maximum, as an interval would have.
    struct Interval : YDragValueControl {
        Interval(YControl* parent, YValueBase* low, YValueBase* high)
            : YDragValueControl(parent, YString::Static("list"), low, true) {
            maximum = high;
            // Added to the flags the base constructor has set, so that they remain; the control
            // then owns its upper value too.
            valueFlags |= kOwnsMaximum;
        }
    };
    for (const Case& c :
         {Case{4, false, true}, Case{500, false, true}, Case{501, false, false}, Case{4, true, false}}) {
        // The cells belong to one pass of the loop, so the list that edits them is deleted before
        // the pass ends.
        int32_t index = 0, top = 1;
        auto* low = new YChoiceValue(YValueCell<int32_t>::Refer(index), &first, c.items);
        YDragValueControl* list =
            c.withMaximum ? new Interval(window, low,
                                         new YChoiceValue(YValueCell<int32_t>::Refer(top), &first, c.items))
                          : new YDragValueControl(window, YString::Static("list"), low, true);
        recorder.opened = 0;
        list->OpenTextEntry();
        // The menu may not exist at all when the entry is typed, so its presence is tested before
        // its visibility.
        const bool chooser = list->GetStepMenu() && gui.system->IsVisible(*list->GetStepMenu());
        EXPECT_EQ(chooser, c.chooser) << c.items << (c.withMaximum ? " with a maximum" : "");
        // Exactly one of the two ways must be taken: a chooser that opened must not have called
        // the opener as well.
        EXPECT_EQ(recorder.opened, c.chooser ? 0 : 1) << c.items;
        delete list;
    }
    YValueControl::InstallValueEntryOpener(previous);
}

} // namespace DragValueTests
