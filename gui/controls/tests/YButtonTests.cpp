/*
 * Exercises plain buttons, switch buttons, radio rings, repeat buttons and toggles on a recording
 * GUI fixture. Input arrives either as events sent to the window or as direct calls to Click().
 * Handlers of ordinary clicks wait in a global queue, so a test sees them once that queue has run,
 * which ClickCount does before it counts. Clicks stores the timer hub's time for each handler
 * call, and the repeat test swaps in its own clock to make those times exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindows.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YRecordingWindowSystem.h"

namespace ButtonTests {

class Clicks : public YEventReceiver {
public:
    // The time is taken when the handler runs, not when the click is posted, so a test that checks
    // times has to run the queue before it moves its clock on.
    void OnClick(YClickRecord*) { times.push_back(YTimerHub::Now()); }
    void OnChange(YControlRecord*) { ++changes; }
    std::vector<int64_t> times;
    int32_t changes = 0;
};

// A window of 300 by 200 at (100, 100); controls go at (20, 20), 100 by 30.
class YButtonTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
    }
    // The window goes first and the global queue is emptied after it, so events still waiting from
    // this test don't run in the next one. A test that has already deleted the window sets it to
    // null, which delete ignores.
    void TearDown() override {
        delete window;
        YPendingEventQueue::Global().ExecuteAll();
    }
    // GrowToMinimal is cleared so that the control keeps its 100 by 30, which the fixed click
    // points rely on: (60, 30) falls inside a control at (20, 20).
    template <typename C> C* Place(C* control, YPoint at = {20, 20}) {
        control->position = at;
        control->size = {100, 30};
        control->Clear(YControlFlag::GrowToMinimal);
        return control;
    }
    void Show() {
        window->ShowWindow();
        window->Set(YControlFlag::WindowFocused);
    }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t key = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        e.KeyCode = key;
        gui.system->pointer = at;
        return window->DispatchEvent(e);
    }
    YButton* Button(YPoint at = {20, 20}) {
        auto* b = Place(new YButton(window, YString::Static("b"), YLabelRef(YString::Static("Go"), 24)), at);
        b->clickEvent.ConnectMethod(&clicks, &Clicks::OnClick);
        return b;
    }
    int32_t ClickCount() {
        YPendingEventQueue::Global().ExecuteAll();
        return int32_t(clicks.times.size());
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Clicks clicks;
};

TEST_F(YButtonTests, AClickIsAReleaseOverTheButtonThatWasPressedOnIt) {
    Button();
    Show();
    struct Case {
        const char* what;
        uint8_t modifiers;
        YPoint release;
        int32_t clicks;
    };
    for (const Case& c :
         {Case{"released inside", 0, {60, 30}, 1}, Case{"released outside", 0, {200, 150}, 0},
          Case{"Ctrl and Alt", kModifierCtrl | kModifierAlt, {60, 30}, 0},
          Case{"Ctrl, Alt and Shift", kModifierCtrl | kModifierAlt | kModifierShift, {60, 30}, 1}}) {
        clicks.times.clear();
        Send(kLeftDown, {60, 30}, c.modifiers);
        Send(kMouseMove, c.release, c.modifiers);
        Send(kLeftUp, c.release, c.modifiers);
        // Without a modal result the click runs on the next tick.
        EXPECT_EQ(ClickCount(), c.clicks) << c.what;
    }
    // A release whose press was elsewhere clicks nothing.
    clicks.times.clear();
    Send(kLeftDown, {250, 150});
    Send(kLeftUp, {60, 30});
    EXPECT_EQ(ClickCount(), 0);
}

// The release of a press lays the button out again, as no longer pressed.
// Under the built-in style a pressed button's content lies a pixel lower:
// a layout in the middle of a press puts it there and ends the press (the
// release then neither lays out nor clicks); the next click's press only
// repaints, and its release puts the content back where it rests.
TEST_F(YButtonTests, AReleaseLaysTheButtonOutAgain) {
    YFont::InitializeLibrary();
    auto style = std::make_unique<YTexturedStyle>();
    style->SetResources(LoadBuiltInStylePack());
    style->LoadSettings(YXMLItem());
    style->LoadDefinition(nullptr);
    YButton* b = Button();
    window->SetStyle(style.get());
    Show();
    window->Relayout();
    // Taken after a full layout, as the position to compare with. The pressed one differs in y
    // alone: a rest from 5 to 20 would give 6 to 21.
    const YRect rest = b->clientRect;
    const YRect pressed{rest.x1, rest.y1 + 1, rest.x2, rest.y2 + 1};
    // The window's caption and borders lie above and left of its children.
    const YPoint inside{b->totalPosition.x + 40, b->totalPosition.y + 15};
    Send(kLeftDown, inside);
    EXPECT_EQ(b->clientRect, rest) << "a press only repaints";
    window->Relayout();
    EXPECT_EQ(b->clientRect, pressed) << "laid out while held";
    Send(kLeftUp, inside);
    EXPECT_EQ(b->clientRect, pressed);
    EXPECT_EQ(ClickCount(), 0) << "the layout ended the press";

    Send(kLeftDown, inside);
    EXPECT_EQ(b->clientRect, pressed);
    Send(kLeftUp, inside);
    EXPECT_EQ(b->clientRect, rest) << "the content kept the pressed offset";
    EXPECT_EQ(ClickCount(), 1);
    // The window was given a raw pointer to the style, a local that goes when the test body ends,
    // before TearDown. Deleting the window here lets the style outlive it, and the null stops
    // TearDown from deleting it twice.
    delete window;
    window = nullptr;
}

TEST_F(YButtonTests, EnterReleasedOnTheFocusedButtonClicksItAndAModalResultEndsTheWindow) {
    YButton* b = Button();
    Show();
    b->SetFocus();
    Send(kKeyUp, {0, 0}, 0, 13);
    EXPECT_EQ(ClickCount(), 1);
    // With a modal result the handlers run at once, then the window ends.
    b->resultValue = 1;
    window->Set(YControlFlag::Modeless);
    Send(kKeyDown, {0, 0}, 0, 13);
    Send(kKeyUp, {0, 0}, 0, 13);
    // Read without ClickCount, which would run the queue: the second click has to be there when
    // Send returns. The first Enter is still counted, hence two.
    EXPECT_EQ(clicks.times.size(), 2u);
    EXPECT_EQ(window->modalResult, 1);
    EXPECT_FALSE(gui.system->IsVisible(*window));
}

TEST_F(YButtonTests, ARadioRingKeepsOneMemberAndAnUnswitchableMemberSwitchesOff) {
    for (bool unswitchable : {true, false}) {
        // The three members share this one int, and member i stands for value i. The start value 1
        // therefore belongs to member 1, and a click on member 0 must change it to 0.
        int32_t group = 1;
        YButton* members[3];
        for (int32_t i = 0; i < 3; ++i) {
            members[i] = Place(new YButton(window, YString::Static("m"), YLabelRef(YString::Static("M"), 24)),
                               {10 + 100 * i, 20});
            members[i]->switchFlags |= YButton::kSwitchable | (unswitchable ? YButton::kUnswitchable : 0);
            members[i]->SetGroupLink(&group);
            members[i]->SetSwitchedValue(i);
        }
        // The ring is closed: 0 leads to 1, 1 to 2, and 2 back to 0, so each member can reach the
        // others from itself.
        for (int32_t i = 0; i < 3; ++i) members[i]->nextMember = members[(i + 1) % 3];
        members[0]->Click();
        EXPECT_EQ(group, 0);
        EXPECT_TRUE(members[0]->IsSwitched());
        EXPECT_FALSE(members[1]->IsSwitched());
        members[0]->Click();
        // A second click on the selected member empties the group to -1 when the members are
        // unswitchable; otherwise the value stays 0 and the ring keeps its choice.
        EXPECT_EQ(group, unswitchable ? -1 : 0);
        // Restoring "switched" on the selected member keeps it selected.
        members[2]->Click();
        YXMLItem state(YString("state"));
        members[2]->WriteWindowState(state);
        members[2]->RestoreWindowState(state);
        EXPECT_EQ(group, 2);
        // The members point at group, a local of this pass, so they go before it does, and before
        // the next pass places new ones at the same spots.
        for (YButton* m : members) delete m;
    }
}

TEST_F(YButtonTests, ASwitchButtonTogglesItsBoolOnlyWhenItSwitchesOnClick) {
    bool on = false;
    auto* b = Place(new YButton(window, YString::Static("s"), YLabelRef(YString::Static("S"), 24), &on));
    b->clickEvent.ConnectMethod(&clicks, &Clicks::OnClick);
    b->Click();
    EXPECT_TRUE(on);
    EXPECT_TRUE(b->GetEffectiveEnabled() & 0x08);
    b->switchFlags &= uint8_t(~YButton::kSwitchOnClick);
    b->Click();
    EXPECT_TRUE(on);
    EXPECT_EQ(ClickCount(), 2);
    // The state follows the bool it is bound to.
    on = false;
    EXPECT_FALSE(b->IsSwitched());
}

TEST_F(YButtonTests, ABackgroundlessButtonPaintsOnlyItsHighlight) {
    YButton* b = Button();
    b->SetBackgroundMode(false);
    // Not white, so a highlight that is painted changes the white test pixel. The text alpha of 0
    // below keeps the label from changing it instead.
    b->highlightColor = 0xFF0000FFu;
    b->buttonFlags |= YButton::kHighlightAsIs;
    b->textAlpha = 0;
    struct Case {
        const char* what;
        bool pressed;
        uint8_t pressHighlight, opacity;
        bool painted;
    };
    for (const Case& c :
         {Case{"at rest, as is", false, 255, 255, true}, Case{"pressed", true, 255, 255, true},
          Case{"pressed with no press highlight", true, 0, 255, false},
          Case{"no opacity", false, 255, 0, false}}) {
        b->switchFlags = c.pressed ? uint8_t(b->switchFlags | YButton::kMousePressed)
                                   : uint8_t(b->switchFlags & ~YButton::kMousePressed);
        b->pressHighlight = c.pressHighlight;
        b->highlightOpacity = c.opacity;
        YBitmap image(100, 30);
        const uint32_t white = 0xFFFFFFFFu;
        image.Fill(&white);
        YDrawerToYBitmap target(&image);
        PaintContextDrawer drawer(&target, b, {}, 100, 30);
        drawer.SetClipRect({0, 0, 99, 29});
        b->PaintDecoration(drawer);
        EXPECT_EQ(image.At(50, 15) != white, c.painted) << c.what;
    }
}

TEST_F(YButtonTests, ARepeatButtonClicksAtOnceThenAfterEverShorterIntervals) {
    // Static, because the clock lambda captures nothing and can still read a static. The clock is
    // shared by the whole program, so the old one is kept and put back at the end.
    static int64_t now = 0;
    const YTimerHub::Clock saved = YTimerHub::SetClock([] { return now; });
    auto* repeat =
        Place(new YRepeatButton(window, YString::Static("r"), YLabelRef(YString::Static("+"), 24)));
    repeat->clickEvent.ConnectMethod(&clicks, &Clicks::OnClick);
    Show();
    Send(kLeftDown, {60, 30});
    YPendingEventQueue::Global().ExecuteAll();
    // The clock moves one millisecond per step, with the timers run first and the queue straight
    // after, so a click that falls due at 500 is also stamped 500.
    for (now = 1; now <= 8000; ++now) {
        YTimerHub::Get().Run();
        YPendingEventQueue::Global().ExecuteAll();
    }
    ASSERT_GE(clicks.times.size(), 5u);
    // The gaps are 500, 450, 405 and 364: each is nine tenths of the one before, with 364.5 cut to
    // 364.
    EXPECT_EQ(std::vector<int64_t>(clicks.times.begin(), clicks.times.begin() + 5),
              (std::vector<int64_t>{0, 500, 950, 1355, 1719}));
    // The interval shrinks to 40 ms and stays there.
    EXPECT_EQ(repeat->GetInterval(), 40);
    const size_t n = clicks.times.size();
    EXPECT_EQ(clicks.times[n - 1] - clicks.times[n - 2], 40);
    Send(kLeftUp, {60, 30});
    EXPECT_FALSE(repeat->IsRepeating());
    YTimerHub::SetClock(saved);
}

// Toggles over one label: they share its content, each keeps the state it is given.
TEST_F(YButtonTests, TogglesShareTheirLabelAndKeepTheirState) {
    YLabelRef shown(YString::Static("Show"), 24);
    bool on = true;
    auto* own = Place(YButton::ConstructToggle(window, YString::Static("own"), shown, nullptr));
    auto* bound = Place(YButton::ConstructToggle(window, YString::Static("bound"), shown, &on), {20, 60});
    // One reference is shown itself and one is held by each button; labels with copied content
    // would leave the count at 1.
    EXPECT_EQ(shown.GetReferenceCount(), 3);
    EXPECT_FALSE(own->IsSwitched()) << "its own state starts off";
    EXPECT_TRUE(bound->IsSwitched()) << "switched on from the first paint";
    own->Click();
    EXPECT_TRUE(own->IsSwitched());
    bound->Click();
    EXPECT_FALSE(on);
    // A text provider on the shared content shows on both buttons.
    YLabelContent& content = const_cast<YLabelContent&>(YLabelContent::Of(shown));
    // Set after both buttons were built, so their texts must come from the shared content at the
    // time of asking rather than from a stored copy.
    content.textProvider = [] { return YString::Static("Hide"); };
    EXPECT_EQ(own->GetLabel().GetText().ToUtf8(), "Hide");
    EXPECT_EQ(bound->GetLabel().GetText().ToUtf8(), "Hide");
}

} // namespace ButtonTests
