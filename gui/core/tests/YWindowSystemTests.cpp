/*
 * Drives real X11 windows with injected input and checks what gets painted, which control receives
 * an event, and how modal loops, popups, transfers and focus behave. The embedded tests share a
 * fixture that puts a root with three children into a host window; the later ones build their own
 * windows. A test acts, pumps messages until a condition holds or the time runs out, and then
 * reads what the recording controls saw. A modal loop blocks its caller, so there a timer acts
 * from inside the loop. Controls are deleted before the module fixture whose context they were
 * made with.
 */
#include "gui/core/YWindowSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "gui/core/ControlTimer.h"
#include "gui/core/YControlTransfer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YPopupWindow.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YX11TestHost.h"

namespace {

// Alpha is in the top byte, then red, green and blue. All are opaque, so a captured pixel can be
// compared with them directly.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF404040;

// A root with three coloured controls, embedded in a plain host window.
class EmbeddedWindowTest : public ::testing::Test {
protected:
    // Returns with the controls on the screen, so that a test can click or count paints at once. A
    // failed assertion here makes gtest skip the test body but still run TearDown, which copes
    // because root and gui are then null or partly set up.
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        gui = std::make_unique<YGUIModuleFixture>();
        // The children stand in columns with a gap of 20 between them: x 10 to 89, 110 to 189 and
        // 210 to 289, all from y 10 to 109. The tests' coordinates rely on this, such as 150,60
        // for green and 100,60 for the bare root.
        root = new YColourControl(gui->module.GetContextControl(), "root", kGrey, {}, {300, 120});
        red = new YColourControl(root, "red", kRed, {10, 10}, {80, 100});
        green = new YColourControl(root, "green", kGreen, {110, 10}, {80, 100});
        blue = new YColourControl(root, "blue", kBlue, {210, 10}, {80, 100});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        ASSERT_TRUE(root->SetHostParent(host.Window()));
        root->ShowWindow();
        // A paint count alone would not show that the pixels reached the host's window, so the
        // wait also looks at a pixel of blue, the last child added.
        host.Pump(2000, [&] { return blue->paints > 0 && Capture().At(250, 60) == kBlue; });
    }
    void TearDown() override {
        // The root goes while the module that supplied its context control still lives. The
        // children are not deleted by the test, and their pointers must not be used after this.
        delete root;
        gui.reset();
    }
    YBitmap Capture() { return host.Capture(); }

    // Declared first and so destroyed last: the X window that the root is embedded in outlasts the
    // root and the module.
    YX11TestHost host{400, 200};
    std::unique_ptr<YGUIModuleFixture> gui;
    YColourControl* root = nullptr;
    YColourControl *red = nullptr, *green = nullptr, *blue = nullptr;
};

TEST_F(EmbeddedWindowTest, HostWindowShowsEachControlInItsRectangle) {
    const YBitmap shot = Capture();
    host.SaveScreenshot(shot, "EmbeddedControls");
    struct Case {
        int32_t x, y;
        uint32_t colour;
    };
    // The corner cases pin the exact extent. Red starts at 10,10 and is 80 by 100, so its last
    // pixel is 10 + 80 - 1 = 89 and 10 + 100 - 1 = 109. The root's last one is 299,119.
    for (const Case& c :
         {Case{50, 60, kRed}, Case{10, 10, kRed}, Case{89, 109, kRed}, Case{150, 60, kGreen},
          Case{250, 60, kBlue}, Case{5, 5, kGrey}, Case{100, 60, kGrey}, Case{299, 119, kGrey}})
        EXPECT_EQ(shot.At(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(EmbeddedWindowTest, InvalidatingOneChildRepaintsItAndItsBackgroundOnly) {
    // Showing the window has already painted every control at least once or more, so the checks
    // below compare with these counts and not with zero.
    const int32_t before[3] = {red->paints, green->paints, blue->paints};
    const int32_t rootBefore = root->paints;
    green->colour = kBlue;
    green->InvalidateControl();
    // Paints the invalidated area now; the pump after it waits for the pixels to show in the
    // host's window.
    root->FlushPendingRepaint();
    host.Pump(2000, [&] { return Capture().At(150, 60) == kBlue; });
    EXPECT_EQ(Capture().At(150, 60), kBlue);
    // Exactly one more paint: a second one, from a repeated invalidation or a late expose, would
    // fail the test just as a missing one would.
    EXPECT_EQ(green->paints, before[1] + 1);
    EXPECT_EQ(red->paints, before[0]);
    EXPECT_EQ(blue->paints, before[2]);
    // The background under the changed control is painted again with it,
    // and only there.
    EXPECT_EQ(root->paints, rootBefore + 1);
    EXPECT_EQ(Capture().At(50, 60), kRed);
    EXPECT_EQ(Capture().At(250, 60), kBlue);
}

TEST_F(EmbeddedWindowTest, ClickReachesTheControlUnderThePointer) {
    host.Click(150, 60);
    // The release is the last event of a click, so once it is seen the press must have been
    // recorded too.
    host.Pump(1000, [&] { return green->Saw(kLeftUp); });
    ASSERT_TRUE(green->Saw(kLeftDown));
    EXPECT_TRUE(green->Saw(kLeftUp));
    EXPECT_FALSE(red->Saw(kLeftDown));
    EXPECT_FALSE(blue->Saw(kLeftDown));
    // In the window's coordinates.
    EXPECT_EQ(green->events.front().X, 150);
    // Green starts at 110,10. Coordinates relative to the control would be 40,50 here, not 150,60.
    EXPECT_EQ(green->events.front().Y, 60);
}

TEST_F(EmbeddedWindowTest, DragOutsideKeepsTheCaptureUntilRelease) {
    host.MoveTo(50, 60);
    host.Button(1, true);
    host.Pump(300, [&] { return red->Saw(kLeftDown); });
    // This point lies inside blue, which spans x 210 to 289. Without the capture blue would get
    // the move and the release.
    host.MoveTo(260, 60);
    host.Pump(300, [&] { return red->Saw(kMouseMove); });
    host.Button(1, false);
    host.Pump(1000, [&] { return red->Saw(kLeftUp); });
    EXPECT_TRUE(red->Saw(kLeftUp));
    EXPECT_FALSE(blue->Saw(kLeftUp));
    EXPECT_FALSE(blue->Saw(kMouseMove));
    // The release outside reaches the pressed control.
    EXPECT_EQ(red->events.back().X, 260);
    // A capture left behind would go on sending blue's moves to red.
    EXPECT_EQ(root->captureChild, nullptr);
    // After the release the pointer goes to whatever is under it again.
    host.MoveTo(255, 65);
    // Blue has seen no move up to here, as checked above, so one found now must come from after
    // the release.
    host.Pump(500, [&] { return blue->Saw(kMouseMove); });
    EXPECT_TRUE(blue->Saw(kMouseMove));
}

TEST_F(EmbeddedWindowTest, KeysReachTheFocusedControl) {
    host.Click(150, 60);
    // X sends keys to the window with the focus, so a key sent before the click has brought the
    // focus could miss the editor.
    host.Pump(500, [&] { return root->Has(YControlFlag::WindowFocused); });
    green->events.clear();
    host.Key(0xff09); // Tab
    host.Key(0xff1b); // Escape
    host.Key(0x61);   // a
    // A key's release comes after its press and its character. Three releases therefore mean that
    // all three keys are complete.
    host.Pump(1000, [&] {
        int keys = 0;
        for (const YInputEvent& e : green->events) keys += e.Type == kKeyUp;
        return keys >= 3;
    });
    std::vector<int32_t> downs, chars;
    for (const YInputEvent& e : green->events) {
        if (e.Type == kKeyDown) downs.push_back(e.KeyCode);
        if (e.Type == kChar) chars.push_back(e.Character);
    }
    // Key codes name the key, so the letter is 'A' even without Shift; the character is the 'a'
    // that was typed. Tab and Escape have the same number in both lists.
    EXPECT_EQ(downs, (std::vector<int32_t>{9, 27, 'A'}));
    EXPECT_EQ(chars, (std::vector<int32_t>{9, 27, 'a'}));
}

TEST_F(EmbeddedWindowTest, DeleteIsAKeyWithoutACharacterWhetherTakenOrNot) {
    host.Click(150, 60);
    host.Pump(500, [&] { return root->Has(YControlFlag::WindowFocused); });
    for (const bool taken : {true, false}) {
        // The root is set along with green because a key that green leaves could still be taken by
        // its parent.
        root->ignoreKeys = green->ignoreKeys = !taken;
        green->events.clear();
        host.Key(0xffff); // Delete
        // The letter is the control sample: its character proves that characters do arrive, so a
        // missing one for Delete is not just a late one.
        host.Key(0x61);   // a
        host.Pump(1000, [&] {
            int keys = 0;
            for (const YInputEvent& e : green->events) keys += e.Type == kKeyUp;
            return keys >= 2;
        });
        std::vector<int32_t> downs, chars;
        for (const YInputEvent& e : green->events) {
            if (e.Type == kKeyDown) downs.push_back(e.KeyCode);
            if (e.Type == kChar) chars.push_back(e.Character);
        }
        // Both keys go down, Delete with the code 0x2E, but only the letter may add a character
        // below.
        EXPECT_EQ(downs, (std::vector<int32_t>{0x2E, 'A'})) << taken;
        EXPECT_EQ(chars, (std::vector<int32_t>{'a'})) << taken;
    }
}

TEST_F(EmbeddedWindowTest, MovingTheCursorCarriesTheMovesThatWaitedBeforeIt) {
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    host.Click(150, 60);
    host.Pump(500, [&] { return root->Has(YControlFlag::WindowFocused) && green->Saw(kLeftUp); });
    // Moves the window has not read yet, then the program moves the cursor:
    // the moves come moved with it, the last one where the cursor went.
    host.MoveTo(140, 50);
    host.MoveTo(130, 40);
    // Drops the click's events. The two moves are still unread, since nothing has been pumped
    // since they were sent, and so they are recorded after this.
    green->events.clear();
    // The pointer is at 130,40 and goes to 160,70, a shift of 30,30. The waiting move to 130,40
    // must therefore arrive as 160,70; unshifted, it would look like a jump back after the cursor
    // was set.
    ASSERT_TRUE(system.SetCursorPos(*root, {160, 70}));
    host.Pump(200);
    ASSERT_TRUE(green->Saw(kMouseMove));
    EXPECT_EQ((YPoint{green->events.back().X, green->events.back().Y}), (YPoint{160, 70}));
    EXPECT_EQ(system.GetCursorClientPos(*root), (YPoint{160, 70}));
    // Moves after it arrive as ever.
    host.MoveTo(165, 75);
    host.Pump(1000, [&] { return green->Saw(kMouseMove); });
    EXPECT_TRUE(green->Saw(kMouseMove));
}

TEST_F(EmbeddedWindowTest, CtrlWithALetterGivesItsControlCharacter) {
    constexpr unsigned long kControl = 0xffe3;
    host.Click(150, 60);
    host.Pump(500, [&] { return root->Has(YControlFlag::WindowFocused); });
    green->events.clear();
    // Pressed and released by separate calls so that Ctrl stays down across both letters; host.Key
    // sends a whole keystroke.
    X11TestInput::Key(host.Display(), kControl, true);
    host.Key(0x61); // a
    host.Key(0x7a); // z
    X11TestInput::Key(host.Display(), kControl, false);
    // Lives outside the condition so that the result of the last poll is still there for the check
    // after the pump.
    std::vector<int32_t> chars;
    host.Pump(1000, [&] {
        // The condition runs many times over the same growing event list. Without this, one
        // character would be counted again at each poll.
        chars.clear();
        for (const YInputEvent& e : green->events)
            if (e.Type == kChar && (e.Modifiers & 0x10)) chars.push_back(e.Character);
        return chars.size() >= 2;
    });
    // As on other systems: Ctrl+A is 1, Ctrl+Z 26.
    EXPECT_EQ(chars, (std::vector<int32_t>{1, 26}));
}

TEST_F(EmbeddedWindowTest, KeysNoControlTookGoToTheHostWindowUnlessTheHostIsBitwig) {
    // Stands in for the host's own toolkit: it counts the key presses that reach the host's
    // window.
    X11TestKeyListener hostToolkit(host.Window());
    ASSERT_TRUE(hostToolkit.IsReady());
    host.Click(150, 60);
    host.Pump(500, [&] { return root->Has(YControlFlag::WindowFocused); });
    root->ignoreKeys = green->ignoreKeys = true;
    struct Case {
        bool forward, bitwig;
        int32_t passedOn;
    };
    // A key is passed on only when forwarding is on and the host flag is off. The last case shows
    // that the flag wins over the forwarding setting.
    for (const Case& c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        YWindows::GetGlobalSettings().forwardPluginKeyboardInput = c.forward;
        YProcessSettings::Get().hostIsBitwig.store(c.bitwig);
        // The listener's count runs on through the cases, so each case looks at the difference.
        const int32_t before = hostToolkit.Presses();
        green->events.clear();
        host.Key(0x61); // a
        // Where nothing should be passed on, the second half holds at once and the wait ends with
        // the key's release. The longer pump below then gives a wrongly passed key its chance to
        // show up.
        host.Pump(1000, [&] { return green->Saw(kKeyUp) && hostToolkit.Presses() - before >= c.passedOn; });
        ASSERT_TRUE(green->Saw(kKeyDown)) << c.forward << c.bitwig;
        // Long enough for a key that was passed on to arrive.
        host.Pump(100);
        EXPECT_EQ(hostToolkit.Presses() - before, c.passedOn) << c.forward << c.bitwig;
    }
    // These settings are shared by the whole process, so they are put back for the tests that run
    // after this one.
    YWindows::GetGlobalSettings().forwardPluginKeyboardInput = true;
    YProcessSettings::Get().hostIsBitwig.store(false);
}

TEST_F(EmbeddedWindowTest, WheelAndDoubleClicksArriveAsTheyShould) {
    // Over a window without the focus the wheel reaches nothing (showing the
    // editor gave it the focus: the host takes it back).
    X11Window::Focus(host.Display(), host.Window());
    host.Pump(500, [&] { return !root->Has(YControlFlag::WindowFocused); });
    ASSERT_FALSE(root->Has(YControlFlag::WindowFocused));
    host.MoveTo(150, 60);
    // X reports the wheel as buttons: 4 is a notch up and 5 a notch down, each a press with its
    // release.
    host.Button(4, true);
    host.Button(4, false);
    host.Pump(200);
    EXPECT_FALSE(green->Saw(kMouseWheel));
    // The click on red gives the window the focus. The wheel then turns over green, which shows
    // that it goes to the control under the pointer and not to the one clicked last.
    host.Click(50, 60);
    host.Pump(300, [&] { return red->Saw(kLeftUp); });
    host.MoveTo(150, 60);
    host.Button(4, true);
    host.Button(4, false);
    host.Button(5, true);
    host.Button(5, false);
    host.Pump(500, [&] {
        int wheels = 0;
        for (const YInputEvent& e : green->events) wheels += e.Type == kMouseWheel;
        return wheels == 2;
    });
    std::vector<int32_t> deltas;
    for (const YInputEvent& e : green->events)
        if (e.Type == kMouseWheel) deltas.push_back(e.WheelDelta);
    // One notch up is 120 and one down is -120, in the order they were turned; the button releases
    // add no wheel events.
    EXPECT_EQ(deltas, (std::vector<int32_t>{120, -120}));

    // Puts time between the click on red and the pair on green, so that the pair is judged by
    // itself.
    host.Pump(600);
    host.Click(150, 60);
    // One pixel away from the first click: a small slip of the hand must still make a double
    // click.
    host.Click(151, 61);
    host.Pump(500, [&] { return green->Saw(kLeftDoubleClick); });
    EXPECT_TRUE(green->Saw(kLeftDoubleClick));

    // A control that ignores double clicks gets a second press instead.
    blue->ignoreDoubleClicks = true;
    // The parent has to ignore it too, or the root would take the double click that blue left and
    // no second press would follow.
    root->ignoreDoubleClicks = true;
    host.Click(250, 60);
    host.Click(250, 60);
    host.Pump(500, [&] {
        int presses = 0;
        for (const YInputEvent& e : blue->events) presses += e.Type == kLeftDown;
        return presses == 2;
    });
    int presses = 0;
    for (const YInputEvent& e : blue->events) presses += e.Type == kLeftDown;
    // One press from the first click and one in place of the ignored double click. Blue is still
    // offered the double click first, as the next check shows.
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(blue->Saw(kLeftDoubleClick));
}

TEST_F(EmbeddedWindowTest, HideAndShowChangeTheWindowsVisibility) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsVisible(*root));
    system->Hide(*root);
    system->ProcessMessages();
    EXPECT_FALSE(system->IsVisible(*root));
    system->Show(*root);
    system->ProcessMessages();
    EXPECT_TRUE(system->IsVisible(*root));
}

TEST_F(EmbeddedWindowTest, AVanishedHostWindowDetachesQuietly) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // No host at all is a valid answer and succeeds, while an id that belongs to no window is
    // refused. After both, the editor's window must still have its width of 300; x2 is inclusive,
    // hence the + 1.
    EXPECT_TRUE(root->SetHostParent(0));
    EXPECT_FALSE(root->SetHostParent(0x7ffffff0));
    EXPECT_EQ(system->GetWindowRect(*root).x2 - system->GetWindowRect(*root).x1 + 1, 300);
}

TEST(YWindowSystemTests, RecordlessControlsGiveNeutralAnswers) {
    YGUIModuleFixture gui;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    ASSERT_NE(system, nullptr);
    // Has no parent and never gets a native window, so the window system has nothing to look up
    // for it. Queries must give empty values, and Show and InvalidateRect must simply return.
    YControl loose(nullptr, YString::Static("loose"));
    EXPECT_TRUE(system->GetWindowRect(loose).IsEmpty());
    EXPECT_FALSE(system->IsVisible(loose));
    EXPECT_EQ(system->GetHandle(loose), 0u);
    EXPECT_EQ(system->GetCursorClientPos(loose), (YPoint{}));
    system->Show(loose);
    system->InvalidateRect(loose, nullptr);
    EXPECT_FALSE(system->GetWorkAreaAtPoint(nullptr).IsEmpty());
}

} // namespace

namespace {

// A control whose content settles only in its first paint (as text that
// measures itself there): that paint finds the colour changed and asks for
// another.
class SettlingControl : public YColourControl {
public:
    using YColourControl::YColourControl;
    // The base paints with the old colour first, and only then does the colour change, so the new
    // one needs a second paint to be seen. The flag is set before invalidating, which makes that
    // second paint end early instead of asking for a third.
    void Paint(YDrawer& drawer) override {
        YColourControl::Paint(drawer);
        if (settled) return;
        settled = true;
        colour = kGreen;
        InvalidateControl();
    }
    // Starts settled, so the control paints like a plain one until a test clears the flag.
    bool settled = true;
};

TEST(YWindowSystemTests, AScreenShotShowsTheWindowAsItSettlesAfterAPaint) {
    YX11TestHost host(200, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* root = new SettlingControl(gui.module.GetContextControl(), "root", kRed, {}, {120, 80});
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(2000, [&] { return root->paints > 0 && host.Capture().At(60, 40) == kRed; });
    ASSERT_EQ(host.Capture().At(60, 40), kRed);
    // From here the next paint still draws red and then asks for a green one. A screenshot taken
    // after a single paint would be red at 60,40; it has to carry out the repaint that the paint
    // itself requested.
    root->settled = false;
    YBitmap shot;
    ASSERT_TRUE(YGUIBasics::InstalledWindowSystem()->GetScreenShot(*root, shot));
    host.SaveScreenshot(shot, "SettledScreenShot");
    EXPECT_EQ(shot.At(60, 40), kGreen);
    delete root;
}

} // namespace

namespace {

// Ends a modal window from its timer, as a dialog's button would.
class ClosingTimer : public ControlTimer {
public:
    explicit ClosingTimer(YControl& window) : window(window) {}
    void OnTimer() override {
        // The first tick does nothing, which shows that the loop keeps running through timer
        // ticks. From the second on, two results are posted in a row, and ShowModal must return
        // the first, 7, and not let 9 replace it.
        if (++ticks < 2) return;
        YGUIBasics::InstalledWindowSystem()->PostUserMessage(window, 7);
        YGUIBasics::InstalledWindowSystem()->PostUserMessage(window, 9);
    }
    YControl& window;
    int ticks = 0;
};

TEST(YWindowSystemTests, AModalLoopRunsTimersUntilTheFirstResultArrives) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* dialog = new YColourControl(gui.module.GetContextControl(), "dialog", 0xFF808080, {}, {120, 80});
    dialog->OpenWindow(nullptr, YString::Static("Dialog"), true, {40, 40}, {120, 80}, false);
    ClosingTimer timer(*dialog);
    ASSERT_TRUE(timer.Start(5));
    EXPECT_EQ(dialog->ShowModal(), 7);
    EXPECT_GE(timer.ticks, 2);
    // The loop's end takes the window off the screen but does not delete the control, which stays
    // with the test.
    EXPECT_FALSE(dialog->Has(YControlFlag::ShownAsWindow));
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*dialog));
    delete dialog;
}

// Runs one step per tick while modal loops run, as a user and a window
// manager would act on the windows; a step may open a nested modal window.
class ScriptTimer : public ControlTimer {
public:
    explicit ScriptTimer(std::function<void(int32_t)> step) : step(std::move(step)) {}
    // Counts before calling, so the first step sees 1. A step may block in a nested modal loop
    // while further ticks call it again, so it must not rely on the previous call having returned.
    void OnTimer() override { step(++ticks); }
    std::function<void(int32_t)> step;
    int32_t ticks = 0;
};

// Ends every loop that still runs after about two seconds, so that a loop
// that misses its end fails the test instead of hanging it.
constexpr int32_t kLastTick = 400;

TEST(YWindowSystemTests, AWindowManagersCloseEndsOnlyTheClosedWindowsModalLoop) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    auto* outer = new YColourControl(gui.module.GetContextControl(), "outer", 0xFF808080, {}, {160, 100});
    outer->OpenWindow(nullptr, YString::Static("Outer"), true, {40, 40}, {160, 100}, false);
    auto* inner = new YColourControl(gui.module.GetContextControl(), "inner", 0xFF404040, {}, {80, 60});
    inner->OpenWindow(outer, YString::Static("Inner"), true, {60, 60}, {80, 60}, false);
    // The -1 is a result the script never posts, so a 0 later on can only have come from the inner
    // ShowModal.
    int32_t innerResult = -1, lastTick = 0, innerEndTick = 0;
    ScriptTimer script([&](int32_t tick) {
        // Nested ticks write this too. When the inner loop returns to the call made at tick 2, it
        // therefore holds the tick at which the loop ended, not 2.
        lastTick = tick;
        if (tick == 2) {
            // Blocks inside the outer loop's timer callback. Ticks 3 and later are handled by the
            // inner loop, so the close at tick 6 arrives while both loops run.
            innerResult = inner->ShowModal();
            innerEndTick = lastTick;
        } else if (tick == 6) {
            X11TestInput::RequestClose(host.Display(), system.GetHandle(*inner));
        } else if (tick == 30 || tick >= kLastTick) {
            // Ends an inner loop that missed its close, as the outer loop cannot return before it.
            // The -2 and the late tick then make the checks below fail instead of leaving the test
            // stuck.
            system.PostUserMessage(*inner, -2);
            system.PostUserMessage(*outer, tick == 30 ? 5 : -2);
        }
    });
    ASSERT_TRUE(script.Start(5));
    EXPECT_EQ(outer->ShowModal(), 5);
    // The inner dialog ended by its close, without a result; the outer one
    // ran on until its own result.
    EXPECT_EQ(innerResult, 0);
    // An end between ticks 6 and 30 ties it to the close request: before 6 nothing had asked for
    // it, and from 30 on the fallback message could have caused it.
    EXPECT_GE(innerEndTick, 6);
    EXPECT_LT(innerEndTick, 30);
    EXPECT_GE(script.ticks, 30);
    // The script's step uses both windows, so the timer stops before they are deleted.
    script.Stop();
    delete inner;
    delete outer;
}

TEST(YWindowSystemTests, ClosingAModelessWindowLeavesAnOpenDialogRunning) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    auto* tool = new YColourControl(gui.module.GetContextControl(), "tool", 0xFF808080, {}, {120, 80});
    tool->OpenWindow(nullptr, YString::Static("Tool"), true, {300, 40}, {120, 80}, false);
    // Returns without a loop of its own; the tool window's messages are handled by the dialog's
    // loop below.
    tool->ShowModeless();
    auto* dialog = new YColourControl(gui.module.GetContextControl(), "dialog", 0xFF404040, {}, {120, 80});
    dialog->OpenWindow(nullptr, YString::Static("Dialog"), true, {40, 40}, {120, 80}, false);
    ScriptTimer script([&](int32_t tick) {
        if (tick == 2) X11TestInput::RequestClose(host.Display(), system.GetHandle(*tool));
        // Tick 20 leaves the close request of tick 2 plenty of time to end the dialog wrongly. In
        // that case ShowModal would not return 7 and the tick count would fall short.
        if (tick == 20 || tick >= kLastTick) system.PostUserMessage(*dialog, tick == 20 ? 7 : -2);
    });
    ASSERT_TRUE(script.Start(5));
    EXPECT_EQ(dialog->ShowModal(), 7);
    EXPECT_GE(script.ticks, 20);
    // The modeless window is still shown: no loop waited for its close.
    EXPECT_TRUE(tool->Has(YControlFlag::Shown));
    EXPECT_TRUE(system.IsVisible(*tool));
    script.Stop();
    delete dialog;
    delete tool;
}

} // namespace

namespace {

TEST(YWindowSystemTests, PopupsStayInsideTheWorkAreaAndKeepTheirSize) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* owner = new YColourControl(gui.module.GetContextControl(), "owner", 0xFF000000, {}, {200, 100});
    owner->OpenWindow(nullptr, YString::Static("Owner"), true, {}, {200, 100}, false);
    auto* popup = new YPopupWindow(owner, YString::Static("menu"));
    EXPECT_EQ(popup->controlType, 23);
    EXPECT_EQ(popup->captionType, 0);
    EXPECT_EQ(popup->ownerWindow, owner);
    EXPECT_TRUE(popup->Has(YControlFlag::CloseOnDeactivate));
    popup->size = {300, 200};
    popup->Clear(YControlFlag::GrowToMinimal);
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    const YRect area = system.GetWorkAreaAtPoint(nullptr);
    // The area's x2 and y2 are inclusive, so a popup 300 wide that ends at x2 starts at x2 - 300 +
    // 1 = x2 - 299. With x2 at 1919, a popup asked for at 1909 moves to 1620. Likewise 200 high
    // gives y2 - 199.
    struct Case {
        YPoint at, placed;
    };
    // Near the right and bottom edges the popup moves in; far off to the
    // left and top it starts at the area's edge.
    for (const Case& c :
         {Case{{100, 100}, {100, 100}}, Case{{area.x2 - 10, 50}, {area.x2 - 299, 50}},
          Case{{60, area.y2 - 5}, {60, area.y2 - 199}}, Case{{-500, -500}, {area.x1, area.y1}}}) {
        popup->SetPositionInWorkArea(c.at);
        EXPECT_EQ(popup->position, c.placed) << c.at.x << "," << c.at.y;
        EXPECT_EQ(popup->size, (YPoint{300, 200}));
    }
    // A dialog shown by a window inside a host cannot minimize; a free one can.
    EXPECT_TRUE(popup->CanMinimize());
    // Neither flag was set for the first check. Minimizing is refused while the popup is shown as
    // a window and its owner is attached to a host, and clearing the owner's flag alone allows it
    // again.
    popup->Set(YControlFlag::ShownAsWindow);
    owner->Set(YControlFlag::HostAttached);
    EXPECT_FALSE(popup->CanMinimize());
    owner->Clear(YControlFlag::HostAttached);
    EXPECT_TRUE(popup->CanMinimize());
    delete owner;
    delete popup;
}

} // namespace

namespace {

TEST(YWindowSystemTests, AControlMovedIntoAWindowComesBackAsItWas) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* window = new YColourControl(gui.module.GetContextControl(), "window", 0xFF000000, {}, {300, 200});
    window->OpenWindow(nullptr, YString::Static("Window"), true, {}, {300, 200}, false);
    window->ShowWindow();
    auto* panel = new YColourControl(window, "panel", 0xFF00FF00, {}, {120, 80});
    // Set to a value other than the one a detached control gets, so that the return of the 3
    // proves it was remembered.
    panel->controlType = 3;
    window->SetClientLayoutControl(panel);
    YControlTransfer transfer;
    // Makes the panel a root with its own native window, owned by its old parent. The old parent
    // must let go of it both as a child and as its client layout control, or it would go on laying
    // out a control it no longer holds.
    transfer.Detach(*panel, window, YString::Static("Panel"));
    EXPECT_TRUE(panel->IsRoot());
    EXPECT_TRUE(panel->Has(YControlFlag::HasNativeWindow));
    EXPECT_EQ(panel->controlType, 2);
    EXPECT_EQ(panel->ownerWindow, window);
    EXPECT_EQ(window->clientLayoutControl, nullptr);
    EXPECT_EQ(window->GetChildCount(), 0);

    transfer.Apply();
    EXPECT_EQ(panel->GetParent(), window);
    EXPECT_EQ(panel->GetRoot(), window);
    EXPECT_FALSE(panel->Has(YControlFlag::HasNativeWindow));
    EXPECT_EQ(panel->controlType, 3);
    EXPECT_EQ(window->clientLayoutControl, panel);
    // The rectangle of the panel's window is kept after the return, while the control pointer is
    // cleared. The null pointer marks that nothing is out.
    EXPECT_TRUE(transfer.hasWindowRect);
    EXPECT_EQ(transfer.control, nullptr);
    // Applied again, nothing is out: nothing changes.
    transfer.Apply();
    EXPECT_EQ(panel->GetParent(), window);
    // The panel is a child again by now, so the test deletes the window alone.
    delete window;
}

} // namespace

namespace {

// A window that records its focus changes.
class FocusRecorder : public YColourControl {
public:
    using YColourControl::YColourControl;
    // Does not call the base class, so nothing goes into the usual event list; focus changes are
    // kept as copies in a list of their own.
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type == kFocusChange) focusEvents.push_back(event);
        return 0;
    }
    std::vector<YInputEvent> focusEvents;
};

TEST(YWindowSystemTests, ALostFocusNamesTheFrameworkWindowThatTookIt) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* first = new FocusRecorder(gui.module.GetContextControl(), "first", 0xFF000000, {}, {100, 100});
    auto* second = new FocusRecorder(gui.module.GetContextControl(), "second", 0xFF000000, {}, {100, 100});
    for (FocusRecorder* w : {first, second}) {
        w->OpenWindow(nullptr, YString::Static("W"), true, {}, {100, 100}, false);
        w->ShowWindow();
    }
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    // X refuses the focus to a window that is not viewable yet, so both must be up before either
    // is given it.
    host.Pump(300, [&] { return system.IsVisible(*first) && system.IsVisible(*second); });
    ASSERT_TRUE(system.Focus(*first));
    host.Pump(500, [&] { return first->Has(YControlFlag::WindowFocused); });
    ASSERT_TRUE(system.Focus(*second));
    host.Pump(500, [&] { return second->Has(YControlFlag::WindowFocused); });
    ASSERT_FALSE(first->focusEvents.empty());
    // The first window also recorded gaining the focus, so the loss is the last entry. The
    // reference stays valid because no event is handled before its last use.
    const YInputEvent& lost = first->focusEvents.back();
    EXPECT_FALSE(lost.FocusGained);
    // The peer is the framework's own control, not just an X window id, so it is compared while
    // second still exists.
    EXPECT_EQ(lost.FocusPeer, second);
    EXPECT_FALSE(first->Has(YControlFlag::WindowFocused));
    delete first;
    delete second;
}

} // namespace
