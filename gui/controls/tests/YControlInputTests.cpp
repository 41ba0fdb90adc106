#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/YButton.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "testing/YRecordingDialogs.h"
#include "testing/YRecordingWindowSystem.h"

namespace {

// A control that records the events it is given and answers as told.
class Probe : public YControl {
public:
    Probe(YControl* parent, const char* name, YPoint at, YPoint extent, int32_t answer = 1)
        : YControl(parent, YString::Static(name)), answer(answer) {
        position = at;
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    int32_t OnEvent(YInputEvent& event) override {
        events.push_back(event.Type);
        if (event.Type == kMouseEnter || event.Type == kMouseLeave || event.Type >= kFocusIn) {
            YControl::OnEvent(event);
            return 0;
        }
        return answer != 0 ? answer : YControl::OnEvent(event);
    }
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override {
        return cursor == -2 ? YControl::GetMouseCursor(at, custom) : cursor;
    }
    int32_t Count(int32_t type) const {
        int32_t n = 0;
        for (int32_t t : events) n += t == type;
        return n;
    }
    void OnClicked(YClickRecord*) { ++clicks; }

    int32_t answer;
    int32_t cursor = -2;
    int32_t clicks = 0;
    std::vector<int32_t> events;
};

// A window of 300 by 200 at (100, 100) with two children side by side and a
// third over the first's right half, laid out and focused.
class YControlInputTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new Probe(gui.Context(), "window", {}, {300, 200}, 0);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {300, 200}, false);
        left = new Probe(window, "left", {0, 0}, {100, 100});
        right = new Probe(window, "right", {150, 0}, {100, 100});
        over = new Probe(window, "over", {50, 50}, {100, 100});
        window->ShowWindow();
        window->Set(YControlFlag::WindowFocused);
    }
    void TearDown() override { delete window; }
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
    bool Captured() { return gui.system->Find(*window)->captured; }

    YRecordingGUIFixture gui;
    Probe* window = nullptr;
    Probe *left = nullptr, *right = nullptr, *over = nullptr;
};

TEST_F(YControlInputTests, PointerEventsGoToTheFirstChildUnderThePointer) {
    // Where left and over overlap, left comes first in the children.
    EXPECT_EQ(Send(kLeftDown, {75, 75}), 1);
    EXPECT_EQ(left->Count(kLeftDown), 1);
    EXPECT_EQ(over->Count(kLeftDown), 0);
    Send(kLeftUp, {75, 75});
    // A mouse-transparent control is skipped: the one below gets it.
    left->Set(YControlFlag::MouseTransparent);
    Send(kLeftDown, {75, 75});
    EXPECT_EQ(over->Count(kLeftDown), 1);
    Send(kLeftUp, {75, 75});
    left->Clear(YControlFlag::MouseTransparent);
    // A child of a parent without EnabledSubControls counts as disabled,
    // unless it inherits the parent's state.
    window->Clear(YControlFlag::EnabledSubControls);
    Send(kLeftDown, {200, 50});
    EXPECT_EQ(right->Count(kLeftDown), 0);
    EXPECT_EQ(window->Count(kLeftDown), 1);
    Send(kLeftUp, {200, 50});
    right->Set(YControlFlag::InheritEnabled);
    Send(kLeftDown, {200, 50});
    EXPECT_EQ(right->Count(kLeftDown), 1);
}

TEST_F(YControlInputTests, APressCapturesThePointerUntilAButtonGoesUp) {
    left->clickEvents[YControl::kLeftClick].ConnectMethod(left, &Probe::OnClicked);
    Send(kLeftDown, {20, 20});
    EXPECT_EQ(window->captureChild, left);
    EXPECT_TRUE(Captured());
    EXPECT_TRUE(left->Has(YControlFlag::LeftPressed));
    // Outside it, the move and the release still reach it.
    Send(kMouseMove, {200, 50});
    EXPECT_EQ(left->Count(kMouseMove), 1);
    EXPECT_EQ(right->Count(kMouseMove), 0);
    Send(kLeftUp, {200, 50});
    EXPECT_EQ(left->Count(kLeftUp), 1);
    EXPECT_FALSE(left->Has(YControlFlag::LeftPressed));
    EXPECT_EQ(window->captureChild, nullptr);
    EXPECT_FALSE(Captured());
    YPendingEventQueue::Global().ExecuteAll();
    // A release outside the client area is no click.
    EXPECT_EQ(left->clicks, 0);
    Send(kLeftDown, {20, 20});
    Send(kLeftUp, {30, 30});
    EXPECT_EQ(left->clicks, 0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(left->clicks, 1);
    // A release without a press does not reach the control.
    Send(kLeftUp, {30, 30});
    EXPECT_EQ(left->Count(kLeftUp), 2);
}

TEST_F(YControlInputTests, ATouchPressNeitherFocusesNorCaptures) {
    YInputEvent touch;
    touch.Control = window;
    touch.Type = kLeftDown;
    touch.X = 200;
    touch.Y = 50;
    touch.TouchPoint = 1;
    window->DispatchEvent(touch);
    EXPECT_EQ(right->Count(kLeftDown), 1);
    EXPECT_NE(window->focusControl, right);
    EXPECT_EQ(window->captureChild, nullptr);
    Send(kLeftDown, {200, 50});
    EXPECT_EQ(window->focusControl, right);
}

TEST_F(YControlInputTests, AnInputEventHandlerCanSwallowAPointerEvent) {
    struct Swallower : YEventReceiver {
        void Handle(YInputEventRecord* record) { record->event.Type = -1; }
    } swallower;
    right->inputEvent.ConnectMethod(&swallower, &Swallower::Handle);
    EXPECT_EQ(Send(kLeftDown, {200, 50}), 1);
    EXPECT_EQ(right->Count(kLeftDown), 0);
    // A release is handled first and then offered to the handlers.
    right->Set(YControlFlag::LeftPressed);
    EXPECT_EQ(Send(kLeftUp, {200, 50}), 1);
    EXPECT_EQ(right->Count(kLeftUp), 1);
}

TEST_F(YControlInputTests, PressesNobodyUsesAreStillReportedHandled) {
    for (Probe* p : {left, right, over}) p->answer = 0;
    EXPECT_EQ(Send(kRightDown, {200, 50}), 1);
    EXPECT_EQ(Send(kMiddleDown, {200, 50}), 1);
    // The default window takes a left press only on its caption.
    EXPECT_EQ(Send(kLeftDown, {200, 50}), 1);
    window->Clear(YControlFlag::DragOnlyOnCaption);
    window->Clear(YControlFlag::DragMovesWindow);
    right->Set(YControlFlag::LeftPressed);
    Send(kLeftUp, {200, 50});
    EXPECT_EQ(Send(kLeftDown, {200, 50}), 0);
    right->Set(YControlFlag::Decoration);
    EXPECT_EQ(right->DispatchEvent(*[] {
        static YInputEvent e;
        e.Type = kRightDown;
        e.X = 200;
        e.Y = 50;
        return &e;
    }()),
              0);
}

TEST_F(YControlInputTests, TabAndTheArrowsWalkTheFocusRing) {
    for (Probe* p : {left, right, over}) p->answer = 0;
    left->SetFocus();
    struct Case {
        int32_t key;
        uint8_t modifiers;
        YControl* focused;
    };
    // The ring runs depth first: window, left, right, over.
    for (const Case& c : {Case{9, 0, right}, Case{9, 0, over}, Case{9, 0, left},
                          Case{9, kModifierShift, over}, Case{37, 0, right}, Case{40, 0, over}}) {
        EXPECT_EQ(Send(kKeyDown, {0, 0}, c.modifiers, c.key), 1);
        EXPECT_EQ(window->focusControl, c.focused) << c.key;
        Send(kKeyUp, {0, 0}, c.modifiers, c.key);
    }
    // Alone in the ring, the focused control keeps the focus.
    right->Clear(YControlFlag::TabStop);
    left->Clear(YControlFlag::TabStop);
    EXPECT_EQ(Send(kKeyDown, {0, 0}, 0, 9), 1);
    EXPECT_EQ(window->focusControl, over);
}

TEST_F(YControlInputTests, F1OverAControlShowsItsHelpAndStaysUnhandled) {
    YRecordingDialogs dialogs;
    right->answer = 0;
    right->help = YString::Static("Sets the <b>level</b>.");
    right->SetFocus();
    for (uint8_t modifiers : {uint8_t(0), uint8_t(kModifierCtrl)})
        EXPECT_EQ(Send(kKeyDown, {200, 50}, modifiers, 112), 0);
    EXPECT_EQ(Send(kKeyDown, {200, 50}, kModifierCtrl, 72), 0);
    // H alone is no help key.
    EXPECT_EQ(Send(kKeyDown, {200, 50}, 0, 72), 0);
    ASSERT_EQ(dialogs.pages.size(), 3u);
    EXPECT_EQ(dialogs.titles[0], "Help");
    EXPECT_NE(dialogs.pages[0].FindNoCase(YString::Static("<p><s/>Sets the <b>level</b>."), 0), -1);
    // Without help anywhere nothing opens.
    Send(kKeyDown, {20, 20}, 0, 112);
    EXPECT_EQ(dialogs.pages.size(), 3u);
    // A right release on a control with help offers the help menu.
    right->Set(YControlFlag::RightPressed);
    Send(kRightUp, {200, 50});
    EXPECT_EQ(dialogs.menus, 1);
    EXPECT_EQ(dialogs.pages.size(), 4u);
}

TEST_F(YControlInputTests, EscapeClosesTheWindowOrEndsADrag) {
    window->ShowModeless();
    left->SetFocus();
    left->answer = 0;
    // During a drag, Escape ends it and keeps the window.
    YControl::StartDragDrop(*right, YString::Static("payload"));
    EXPECT_EQ(Send(kKeyDown, {20, 20}, 0, 27), 1);
    EXPECT_EQ(YWindows::Get()->dragSource, nullptr);
    EXPECT_TRUE(gui.system->IsVisible(*window));
    EXPECT_EQ(Send(kKeyDown, {20, 20}, 0, 27), 1);
    EXPECT_EQ(window->modalResult, 2);
    EXPECT_FALSE(gui.system->IsVisible(*window));
}

TEST_F(YControlInputTests, KeyBindingsAreTriedOnTheWayDownAndBackUp) {
    struct Counter : YEventReceiver {
        void Run(YOfferedKey* key) {
            ++runs;
            last = *key;
        }
        int32_t runs = 0;
        YOfferedKey last;
    } early, late;
    left->SetFocus();
    window->keyBindings.AddBinding({'S', kModifierCtrl, true, true});
    window->keyBindings.ConnectMethod(&early, &Counter::Run);
    left->answer = 0;
    left->keyBindings.AddBinding({'P', kModifierCtrl, false, false});
    left->keyBindings.ConnectMethod(&late, &Counter::Run);
    // Ctrl+Shift+S matches the subset binding before left sees it; the
    // mouse button bits are left out of a key-down.
    EXPECT_EQ(Send(kKeyDown, {20, 20}, kModifierCtrl | kModifierShift | kModifierLeft, 'S'), 1);
    EXPECT_EQ(left->Count(kKeyDown), 0);
    // Ctrl+Shift+P does not equal the exact binding; Ctrl+P does, after left.
    EXPECT_EQ(Send(kKeyDown, {20, 20}, kModifierCtrl | kModifierShift, 'P'), 0);
    EXPECT_EQ(Send(kKeyDown, {20, 20}, kModifierCtrl, 'P'), 1);
    EXPECT_EQ(left->Count(kKeyDown), 2);
    EXPECT_EQ(Send(kKeyDown, {20, 20}, kModifierCtrl, 'P'), 1);
    // The bindings run at the next tick, once per match.
    EXPECT_EQ(late.runs, 0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(early.runs, 1);
    EXPECT_EQ(early.last.modifiers, kModifierCtrl | kModifierShift);
    EXPECT_EQ(late.runs, 2);
    // A key-up compares the whole modifier byte.
    EXPECT_EQ(Send(kKeyUp, {20, 20}, kModifierCtrl, 'P'), 1);
    EXPECT_EQ(Send(kKeyUp, {20, 20}, kModifierCtrl | kModifierLeft, 'P'), 0);
}

TEST_F(YControlInputTests, EnterReleasedClicksTheDefaultButtonOnce) {
    window->ShowModeless();
    int32_t clicks = 0;
    YButton* close = window->AddCloseButton([&] { ++clicks; });
    ASSERT_EQ(window->defaultButtons.Count(), 1);
    EXPECT_EQ(window->defaultButtons[0], close);
    EXPECT_EQ(close->fontIndex, 1);
    left->SetFocus();
    left->answer = 0;
    // A release whose press this window never saw (the Enter that opened
    // it, say) clicks nothing.
    EXPECT_EQ(Send(kKeyUp, {20, 20}, 0, 13), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Send(kKeyDown, {20, 20}, 0, 13), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Send(kKeyUp, {20, 20}, 0, 13), 1);
    EXPECT_EQ(clicks, 1);
    // The button's result closes the window with it.
    EXPECT_EQ(window->modalResult, 1);
    EXPECT_FALSE(gui.system->IsVisible(*window));
}

TEST_F(YControlInputTests, TheControlUnderThePointerChoosesTheCursor) {
    struct Case {
        const char* what;
        int32_t leftCursor, overCursor;
        YPoint at;
        int32_t kind;
    };
    for (const Case& c : {Case{"own answer", 4, 7, {75, 75}, 4}, Case{"falls through", -1, 7, {75, 75}, 7},
                          Case{"falls to nothing", -1, 7, {20, 20}, 0}}) {
        left->cursor = c.leftCursor;
        over->cursor = c.overCursor;
        Send(kMouseMove, c.at);
        EXPECT_EQ(gui.system->Find(*window)->cursor, c.kind) << c.what;
    }
    // The wait cursor shows over every control, the arrow in a window
    // without the focus.
    BeginWaitCursor();
    Send(kMouseMove, {75, 75});
    EXPECT_EQ(gui.system->Find(*window)->cursor, 1);
    EndWaitCursor();
    window->Clear(YControlFlag::WindowFocused);
    Send(kMouseMove, {75, 75});
    EXPECT_EQ(gui.system->Find(*window)->cursor, 0);
}

TEST_F(YControlInputTests, AWindowShowsItsResizeBordersWhereNoControlIs) {
    window->Set(YControlFlag::ResizableX);
    window->Set(YControlFlag::ResizableY);
    struct Case {
        const char* what;
        YPoint at;
        uint8_t borders;
    };
    // Grab 24 pixels near a corner, a quarter of it along an edge.
    for (const Case& c : {Case{"corner", {290, 190}, 0x0A}, Case{"near the corner", {280, 180}, 0x0A},
                          Case{"right edge", {295, 150}, 0x02}, Case{"inside the edge", {294, 150}, 0},
                          Case{"top", {270, 3}, 0x04}, Case{"over a control", {10, 3}, 0}})
        EXPECT_EQ(window->HitTestResizeBorder(c.at), c.borders) << c.what;
    // A window in a host window resizes only from its right and bottom.
    window->Set(YControlFlag::HostAttached);
    EXPECT_EQ(window->HitTestResizeBorder({3, 150}), 0);
    EXPECT_EQ(window->HitTestResizeBorder({5, 195}), 0x08);
    window->Clear(YControlFlag::HostAttached);
    // Neither a maximized nor a collapsed window has borders.
    gui.system->Maximize(*window);
    EXPECT_EQ(window->HitTestResizeBorder({290, 190}), 0);
    gui.system->Restore(*window);
    window->collapsed.own = true;
    EXPECT_EQ(window->HitTestResizeBorder({290, 190}), 0);
    window->collapsed.own = false;
    const YBitmap* custom = nullptr;
    EXPECT_EQ(window->GetMouseCursor({290, 190}, custom), 10);
    EXPECT_EQ(window->GetMouseCursor({295, 150}, custom), 12);
    EXPECT_EQ(window->GetMouseCursor({270, 3}, custom), 11);
}

TEST_F(YControlInputTests, TheHoverPathFollowsThePointer) {
    left->events.clear();
    Send(kMouseMove, {20, 20});
    EXPECT_EQ(window->hoverChild, left);
    EXPECT_TRUE(left->Has(YControlFlag::Hovered));
    EXPECT_GE(left->Count(kMouseEnter), 1);
    Send(kMouseMove, {200, 50});
    EXPECT_EQ(window->hoverChild, right);
    EXPECT_FALSE(left->Has(YControlFlag::Hovered));
    EXPECT_EQ(left->Count(kMouseLeave), 1);
    window->EndHover();
    EXPECT_EQ(window->hoverChild, nullptr);
    EXPECT_FALSE(right->Has(YControlFlag::Hovered));
}

} // namespace
