/*
 * Drives popup menus, submenus, a menu bar and the context menus of controls with real pointer and
 * key events on an X server, then checks results, window positions and captured pixels. A modal
 * menu blocks the test that shows it, so input comes from a timer that runs inside the menu's loop
 * and plays a list of steps, one a tick. One timer class is handed its menu; the other finds the
 * menu that a control opens by itself. The timer must be started before the menu is shown. Host
 * coordinates are used as screen coordinates throughout, so the host window has to lie at the
 * screen's top left corner.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YMenuBar.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "parameters/YValue.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YTestDeadline.h"

using namespace YControlsTest;

namespace YMenuScreenTestsDetail {

// X11 keysym values, in the form in which the tests pass them to host.Key.
constexpr unsigned long kReturn = 0xff0d, kEscape = 0xff1b, kDown = 0xff54, kUp = 0xff52, kRight = 0xff53;

// Runs the steps inside the menu's modal loop, one a tick, each once the
// menu has the focus; gives up after its deadline by cancelling the menu.
class MenuDriver : public ControlTimer {
public:
    // The menu is held by reference and must outlive the driver. The steps usually capture locals
    // of the test by reference, which works because the test is still waiting in ShowModal while
    // they run.
    MenuDriver(YMenu& menu, std::vector<std::function<void()>> steps) : menu(menu), steps(std::move(steps)) {}
    void OnTimer() override {
        // Tested before the focus, so that a menu which never gets the keyboard still ends its
        // modal loop instead of hanging the test.
        if (deadline.Passed()) {
            gaveUp = true;
            // Escape and a click outside also end the menu with 2, so the result alone does not
            // show a timeout; gaveUp does.
            menu.CloseWithResult(2);
            return;
        }
        // The keyboard starts in the menu; later steps may move it along
        // the chain.
        if (next == 0 && !YX11TestHost::HasFocus(menu)) {
            // Asking for the focus uses up the tick. The first step waits for a later tick that
            // finds the focus in place, or its key events could go to another window.
            YGUIBasics::InstalledWindowSystem()->Focus(menu);
            return;
        }
        // The index moves on before the step is called, so a tick that arrives while a step is
        // still running cannot repeat it. After the last step the ticks do nothing until the menu
        // closes or the deadline passes.
        if (next < steps.size()) steps[next++]();
    }
    YMenu& menu;
    std::vector<std::function<void()>> steps;
    // Index of the next step. Zero also means that nothing has run yet, which is the one state in
    // which OnTimer insists on the focus.
    size_t next = 0;
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
};

// The screen's pixels under the host window: the menu is a window of its
// own above it, which the host window's capture does not show.
YBitmap CaptureScreen(YX11TestHost& host, int32_t width, int32_t height) {
    YBitmap bitmap;
    bitmap.Create(width, height);
    // Reading starts at 0,0 of the root window, so a bitmap coordinate equals a screen coordinate
    // and menu->position can be used directly to pick pixels.
    X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, width, height, bitmap.GetPixels());
    return bitmap;
}

// Gives each test a fresh menu with five rows: Copy (0), Paste (1), the separator (2), Linked (3)
// and Reset all (4), carrying the values 10, 11, none, 12 and 13. Tests address rows by index and
// check results by value, so a change to the rows here shifts both.
class YMenuScreenTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion leaves SetUp with window and menu still null, which TearDown copes
        // with: deleting a null pointer and resetting an empty unique_ptr do nothing.
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{400, 300});
        ASSERT_TRUE(window->Show());
        menu = new YMenu(window->root, YString::Static("menu"));
        // Turns on the check column, which the first test samples for a mark beside Linked and for
        // none beside Copy.
        menu->listFlags |= YListBox::kItemChecks;
        menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Copy"), -1, 10, false));
        menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Paste"), -1, 11, false));
        // The separator takes up a row index of its own, which is why Linked is row 3 and not row
        // 2.
        menu->AddSeparator();
        YListItem* checked = YListItem::FromTextAndIcon(YString::Static("Linked"), -1, 12, false);
        checked->checkState = 1;
        menu->AddItem(checked);
        YListItem* bold = YListItem::FromTextAndIcon(YString::Static("Reset all"), -1, 13, true);
        menu->AddItem(bold);
    }
    void TearDown() override {
        // The menu was built on window->root, so it is deleted before the window goes. The host is
        // a member and is destroyed after both.
        delete menu;
        window.reset();
    }
    // The screen point at the middle of a row.
    YPoint RowCentre(int32_t row) { return RowCentreOf(*menu, row); }
    static YPoint RowCentreOf(YMenu& of, int32_t row) {
        const YRect r = of.GetItemRect(row);
        // Item rectangles are relative to the menu, so its screen position is added. Vertically
        // this is the middle: a row from y 20 to 40 in a menu at y 40 gives 40 + 30 = 70.
        // Horizontally it is a fixed 40 pixels in from the row's left edge, whatever the width;
        // the highlight checks rely on that when they subtract 30.
        return {of.position.x + r.x1 + 40, of.position.y + (r.y1 + r.y2) / 2};
    }
    // Appends "More" (value 14) with a submenu "Alpha" (21), "Deeper" (22)
    // whose own submenu holds "Leaf" (31).
    YMenu* AddSubmenus(YMenu*& deeper) {
        auto* sub = new YMenu(window->root, YString::Static("sub"));
        sub->AddItem(YListItem::FromTextAndIcon(YString::Static("Alpha"), -1, 21, false));
        YListItem* down = YListItem::FromTextAndIcon(YString::Static("Deeper"), -1, 22, false);
        sub->AddItem(down);
        deeper = new YMenu(window->root, YString::Static("deeper"));
        deeper->AddItem(YListItem::FromTextAndIcon(YString::Static("Leaf"), -1, 31, false));
        down->submenu = deeper;
        // The item takes over the submenu, and "More" does the same below, so the tests delete
        // neither level themselves; TearDown deletes just the root.
        down->ownsSubmenu = true;
        YListItem* more = YListItem::FromTextAndIcon(YString::Static("More"), -1, 14, false);
        more->submenu = sub;
        more->ownsSubmenu = true;
        // Lands at index 5, after the five rows from SetUp; the tests reach "More" by that number.
        menu->AddItem(more);
        return sub;
    }
    // Shows the menu modally while a driver plays the steps, and returns ShowModal's result: 1
    // after a choice, 2 after a cancel. What was chosen is read from the menu afterwards. It can
    // be called repeatedly in a test, each time with a new driver and deadline.
    int32_t Run(std::vector<std::function<void()>> steps) {
        MenuDriver driver(*menu, std::move(steps));
        // Has to come before ShowModal, which does not return until the menu closes; the timer is
        // what produces the input that closes it.
        driver.Start(20);
        const int32_t result = menu->ShowModal();
        driver.Stop();
        // A non-fatal check, because the fatal ASSERT macros can be used just in functions that
        // return void.
        EXPECT_FALSE(driver.gaveUp) << "the menu did not close within 8 s";
        return result;
    }

    // Declared before window, and so destroyed after it, since the window is embedded in this
    // host.
    YX11TestHost host{400, 300};
    std::unique_ptr<YEmbeddedWindow> window;
    YMenu* menu = nullptr;
};

TEST_F(YMenuScreenTests, OpensAtThePointerAndAClickChoosesARow) {
    host.MoveTo(60, 40);
    host.Pump(100);
    // A position that the menu is not expected to have, so the checks fail if the first step never
    // ran.
    YPoint openedAt{-1, -1};
    YBitmap shot;
    const int32_t result = Run({[&] { openedAt = menu->position; },
                                [&] {
                                    // Row 4 is "Reset all". Its position is computed inside the
                                    // step because the menu gets its place on the screen when it
                                    // opens. The empty step after the move leaves a tick for the
                                    // highlight to follow the pointer.
                                    const YPoint p = RowCentre(4);
                                    host.MoveTo(p.x, p.y);
                                },
                                [&] {},
                                [&] {
                                    // Paints any pending change at once, so that the capture shows
                                    // the highlight rather than the state before the move.
                                    menu->RepaintNow();
                                    shot = CaptureScreen(host, 400, 300);
                                    host.SaveScreenshot(shot, "Menu");
                                },
                                [&] { host.Click(RowCentre(4).x, RowCentre(4).y); }});
    EXPECT_EQ(openedAt.x, 60);
    EXPECT_EQ(openedAt.y, 40);
    EXPECT_EQ(result, 1);
    // The row under the pointer is highlighted; only the checked row has a
    // mark in the check column.
    ASSERT_EQ(shot.GetWidth(), 400);
    const YPoint reset = RowCentre(4), copy = RowCentre(0), linked = RowCentre(3);
    // RowCentreOf lies 40 pixels into the row, so 30 to the left of it is 10 pixels in, at the
    // middle height. The lowest byte of the pixel must be bright there.
    EXPECT_GT(int32_t(shot.At(reset.x - 30, reset.y) & 0xFF), 150);
    const auto checkColumn = [&](YPoint centre) {
        const int32_t x = menu->position.x + menu->clientRect.x1 + 3;
        // A box of 12 by 12 pixels at the row's middle height, starting 3 pixels inside the client
        // area.
        return YRect{x, centre.y - 6, x + 12, centre.y + 6};
    };
    // The background colour is taken from the unchecked Copy row itself, so the test does not
    // depend on a particular colour. Copy's box must then be uniform, while Linked's must contain
    // something else.
    const uint32_t face = shot.At(checkColumn(copy).x1, checkColumn(copy).y1);
    EXPECT_FALSE(Differs(shot, checkColumn(copy), face));
    EXPECT_TRUE(Differs(shot, checkColumn(linked), face));
    // ShowModal's 1 says that a row was chosen; resultId carries the value of that row.
    EXPECT_EQ(menu->resultId, 13);
    ASSERT_NE(menu->chosenEntry, nullptr);
    EXPECT_EQ(menu->chosenEntry->value, 13);
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*menu));
}

TEST_F(YMenuScreenTests, KeysMovePastTheSeparatorAndEscapeCancels) {
    host.MoveTo(300, 280);
    host.Pump(100);
    // Down, Down, Down: Copy, Paste, then over the separator to Linked.
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kDown); }, [&] { host.Key(kDown); },
                   [&] { host.Key(kReturn); }}),
              1);
    EXPECT_EQ(menu->resultId, 12);
    // The same menu is shown again after a choice of 12, so this also checks that a cancelled run
    // clears the earlier resultId and chosenEntry.
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kEscape); }}), 2);
    EXPECT_EQ(menu->resultId, -1);
    EXPECT_EQ(menu->chosenEntry, nullptr);
    // A disabled row is never chosen, by the keys or by a click.
    menu->GetItem(0)->enabled = false;
    // With Copy disabled, a single Down lands on Paste, hence the value 11 rather than 10.
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kReturn); }}), 1);
    EXPECT_EQ(menu->resultId, 11);
}

TEST_F(YMenuScreenTests, AClickOutsideClosesTheMenuWithoutAChoice) {
    host.MoveTo(60, 40);
    host.Pump(100);
    // The menu opened at 60,40 and does not reach 350,250, so the click falls on the host window
    // while the menu is open.
    EXPECT_EQ(Run({[&] {}, [&] { host.Click(350, 250); }}), 2);
    EXPECT_EQ(menu->resultId, -1);
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*menu));
}

TEST_F(YMenuScreenTests, ASubmenuOpensBesideItsRowAndAChoiceThereIsTheRootsResult) {
    YMenu* deeper = nullptr;
    YMenu* sub = AddSubmenus(deeper);
    host.MoveTo(60, 40);
    host.Pump(100);
    YPoint subAt{-1, -1};
    YBitmap shot;
    const int32_t result = Run({[&] {},
                                [&] {
                                    // Row 5 is "More". Resting the pointer on it opens the
                                    // submenu; no click is sent.
                                    const YPoint p = RowCentre(5);
                                    host.MoveTo(p.x, p.y);
                                },
                                [&] {},
                                [&] {
                                    // Read once the empty step has given the submenu time to open;
                                    // before that the position would not be meaningful.
                                    subAt = sub->position;
                                    // Into the submenu: the root's grab hands
                                    // the pointer on.
                                    const YPoint p = RowCentreOf(*sub, 0);
                                    host.MoveTo(p.x, p.y);
                                },
                                [&] {},
                                [&] {
                                    menu->RepaintNow();
                                    sub->RepaintNow();
                                    shot = CaptureScreen(host, 400, 300);
                                    host.SaveScreenshot(shot, "MenuWithSubmenu");
                                },
                                [&] { host.Click(RowCentreOf(*sub, 0).x, RowCentreOf(*sub, 0).y); }});
    // The submenu's left edge meets the root's right edge, and its top is level with the top of
    // the row that opened it.
    EXPECT_EQ(subAt.x, menu->position.x + menu->size.x);
    EXPECT_EQ(subAt.y, menu->position.y + menu->GetItemRect(5).y1);
    EXPECT_EQ(result, 1);
    // The value 21 comes from the submenu's row but is reported by the root, the menu whose
    // ShowModal the caller waits for. The submenu's own resultId stays at -1, so a caller needs to
    // look at the root alone.
    EXPECT_EQ(menu->resultId, 21);
    EXPECT_EQ(menu->chosenEntry, sub->GetItem(0));
    EXPECT_EQ(sub->resultId, -1);
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*sub));
    // The submenu's row under the pointer is highlighted, and so is the
    // root's row that opened it.
    ASSERT_EQ(shot.GetWidth(), 400);
    const YPoint alpha = RowCentreOf(*sub, 0), more = RowCentre(5);
    EXPECT_GT(int32_t(shot.At(alpha.x - 30, alpha.y) & 0xFF), 150);
    // The pointer has left this row by now; it stays lit because its submenu is open.
    EXPECT_GT(int32_t(shot.At(more.x - 30, more.y) & 0xFF), 150);
}

TEST_F(YMenuScreenTests, EscapeInTheThirdLevelClosesAllThreeAsCancelled) {
    YMenu* deeper = nullptr;
    YMenu* sub = AddSubmenus(deeper);
    host.MoveTo(20, 20);
    host.Pump(100);
    bool allShown = false;
    auto* system = YGUIBasics::InstalledWindowSystem();
    // Up wraps to "More" and opens its submenu; Right moves the keyboard
    // into it; Down, Down reach "Deeper"; Right moves into the third level.
    const int32_t result =
        Run({[&] { host.Key(kUp); }, [&] {}, [&] { host.Key(kRight); }, [&] {}, [&] { host.Key(kDown); },
             [&] { host.Key(kDown); }, [&] {}, [&] { host.Key(kRight); }, [&] {},
             [&] {
                 // Recorded just before Escape. Without it the checks that all three are hidden
                 // would also pass if the submenus had never opened.
                 allShown = system->IsVisible(*menu) && system->IsVisible(*sub) && system->IsVisible(*deeper);
                 host.Key(kEscape);
             }});
    EXPECT_TRUE(allShown);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(menu->resultId, -1);
    EXPECT_FALSE(system->IsVisible(*menu));
    EXPECT_FALSE(system->IsVisible(*sub));
    EXPECT_FALSE(system->IsVisible(*deeper));
}

// Stores a copy of each choice, so the test can examine it after the signal has returned.
struct BarListener : YEventReceiver {
    std::vector<YMenuBarChoice> choices;
    void Chosen(YMenuBarChoice* choice) { choices.push_back(*choice); }
};

TEST_F(YMenuScreenTests, TheMenuBarSwitchesMenusAlongTheBarAndPostsTheChoice) {
    // The bar is 22 pixels high at the top of the window, which gives the 11 used for the middle
    // of its entries and the 22 expected as the top of an opened menu.
    auto* bar = window->Place(new YMenuBar(window->root, YString::Static("bar")), {0, 0}, {400, 22});
    // These menus are not run through Run: the bar opens them without blocking, so the test sends
    // input itself and pumps events until a condition holds.
    auto* file = new YMenu(bar, YString::Static("file"));
    file->AddItem(YListItem::FromTextAndIcon(YString::Static("Open"), -1, 1, false));
    file->AddItem(YListItem::FromTextAndIcon(YString::Static("Save"), -1, 2, false));
    auto* edit = new YMenu(bar, YString::Static("edit"));
    edit->AddItem(YListItem::FromTextAndIcon(YString::Static("Undo"), -1, 3, false));
    edit->AddItem(YListItem::FromTextAndIcon(YString::Static("Redo"), -1, 4, false));
    bar->AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("File"), 24), file, true, true));
    bar->AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("Edit"), 24), edit, true, true));
    bar->AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("Help"), 24), nullptr, false, true));
    BarListener listener;
    bar->entryChosen.ConnectMethod(&listener, &BarListener::Chosen);
    // The entries' rectangles are read below to aim the pointer, so the layout has to be done
    // first.
    window->root->Relayout();
    window->root->RepaintNow();
    host.Pump(200);
    auto* system = YGUIBasics::InstalledWindowSystem();
    const auto entryCentre = [&](int32_t index) {
        const YRect r = bar->GetEntryRect(index);
        return YPoint{(r.x1 + r.x2) / 2, 11};
    };
    // Stops here if the layout gave the entry no usable width, as the clicks below would then miss
    // it.
    ASSERT_GT(bar->GetEntryRect(0).Width(), 8);

    host.Click(entryCentre(0).x, entryCentre(0).y);
    // Pump returns when the condition holds or when the time is up, so the condition is asserted
    // again on the next line.
    host.Pump(3000, [&] { return system->IsVisible(*file); });
    ASSERT_TRUE(system->IsVisible(*file));
    EXPECT_EQ(file->position.y, 22);
    host.Pump(200);
    // The open menu holds the grab; the bar still sees the pointer.
    host.MoveTo(entryCentre(1).x, entryCentre(1).y);
    host.Pump(3000, [&] { return system->IsVisible(*edit); });
    ASSERT_TRUE(system->IsVisible(*edit));
    // Moving along the bar replaces the open menu: Edit appears without a click and File goes.
    EXPECT_FALSE(system->IsVisible(*file));
    host.Pump(200);
    const YPoint undo = RowCentreOf(*edit, 0);
    host.MoveTo(undo.x, undo.y);
    host.Pump(300);
    edit->RepaintNow();
    bar->RepaintNow();
    const YBitmap shot = CaptureScreen(host, 400, 300);
    host.SaveScreenshot(shot, "MenuBar");
    // Two pixels inside the entry's left edge and near its top, away from the label, so the pixel
    // shows the entry's background, which is lit while its menu is open.
    EXPECT_GT(int32_t(shot.At(bar->GetEntryRect(1).x1 + 2, 3) & 0xFF), 150);

    host.Key(kEscape);
    host.Pump(3000, [&] { return !system->IsVisible(*edit); });
    EXPECT_FALSE(system->IsVisible(*edit));
    EXPECT_FALSE(bar->InMenuMode());
    // Escape closes the menu and ends menu mode but leaves the entry current. A choice, further
    // down, resets it to -1.
    EXPECT_EQ(bar->GetCurrentEntry(), 1);

    host.Pump(200);
    host.Click(entryCentre(1).x, entryCentre(1).y);
    host.Pump(3000, [&] { return system->IsVisible(*edit); });
    ASSERT_TRUE(system->IsVisible(*edit));
    host.Pump(200);
    host.Click(RowCentreOf(*edit, 1).x, RowCentreOf(*edit, 1).y);
    // Waits for the listener rather than for the menu to vanish, since the choice is what the
    // checks below need.
    host.Pump(3000, [&] { return !listener.choices.empty(); });
    // Exactly one: the earlier Escape must not have reported a choice.
    ASSERT_EQ(listener.choices.size(), 1u);
    EXPECT_EQ(listener.choices[0].menu, edit);
    EXPECT_EQ(listener.choices[0].chosen, edit->GetItem(1));
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    EXPECT_FALSE(system->IsVisible(*edit));
}

// Waits for a menu among the window's owned windows, then runs the steps in
// it one a tick; gives up after its deadline by cancelling the menu.
class OwnedMenuDriver : public ControlTimer {
public:
    // Unlike MenuDriver it receives the window that will own the menu, as the menu does not exist
    // yet. Each step is passed the menu once it has been found.
    OwnedMenuDriver(YControl& window, std::vector<std::function<void(YMenu&)>> steps)
        : window(window), steps(std::move(steps)) {}
    void OnTimer() override {
        if (deadline.Passed()) {
            gaveUp = true;
            if (found) found->CloseWithResult(2);
            Stop();
            return;
        }
        // A menu that went (closed and destroyed) is no longer owned.
        bool listed = false;
        // Compares addresses without following the pointer, and runs before the focus check and
        // the steps, which do use the menu.
        for (YControl* owned : window.ownedWindows) listed = listed || owned == found;
        if (found && !listed) {
            // Lets the test stop pumping: the menu has closed, so its effect on the control can be
            // checked.
            gone = true;
            Stop();
            return;
        }
        // Searches just until a menu is found and then keeps to it. If several menus are visible
        // at that tick, the last one in the list is taken.
        if (!found)
            for (YControl* owned : window.ownedWindows)
                if (auto* menu = dynamic_cast<YMenu*>(owned);
                    menu && YGUIBasics::InstalledWindowSystem()->IsVisible(*menu))
                    found = menu;
        // Waits for the focus before every step and does not ask for it, so a menu that fails to
        // take the keyboard by itself shows up as a timeout.
        if (!found || !YX11TestHost::HasFocus(*found)) return;
        if (next < steps.size()) steps[next++](*found);
    }
    YControl& window;
    std::vector<std::function<void(YMenu&)>> steps;
    YMenu* found = nullptr;
    size_t next = 0;
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
    bool gone = false;
};

TEST_F(YMenuScreenTests, ARightClickOnAKnobOffersTheDefaultValueAndHelpAtThePointer) {
    auto* gain = new YValue(YValueCell<double>(0.5), 0, 1);
    auto* knob =
        window->Place(new YKnob(window->root, YString::Static("gain"), gain, true), {50, 40}, {60, 60});
    // The help text is what adds the second row; the check box test below sets none and gets one
    // row.
    knob->SetHelp(YString::Static("Input gain."));
    window->root->Relayout();
    host.Pump(200);
    // Moves the value away from its default of 0.5, so that choosing the default row has a visible
    // effect: 0.9 goes back to 0.5.
    gain->SetNormalized(0.9);
    int32_t rows = 0;
    YPoint openedAt;
    OwnedMenuDriver driver(*window->root,
                           {[&](YMenu& menu) {
                                rows = menu.Count();
                                openedAt = menu.position;
                            },
                            [&](YMenu&) { host.Key(kDown); }, [&](YMenu&) { host.Key(kReturn); }});
    driver.Start(20);
    // The middle of the knob: 50 + 60 / 2 = 80 and 40 + 60 / 2 = 70. The menu must open at this
    // same point.
    host.MoveTo(80, 70);
    host.Pump(100);
    // Button 3 is the right mouse button in X.
    host.Click(80, 70, 3);
    host.Pump(8000, [&] { return driver.gone; });
    driver.Stop();
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(openedAt.x, 80);
    EXPECT_EQ(openedAt.y, 70);
    EXPECT_DOUBLE_EQ(gain->GetNormalized(), 0.5);
}

// A click on a switcher's field and Enter on it open the list of its values
// (XTest).
TEST_F(YMenuScreenTests, ASwitchersFieldAndEnterOpenItsListOfValues) {
    static const char* const names[] = {"Peak", "RMS", "Program"};
    // The value is given the address of this pointer and not of the table, so both are static and
    // outlast the switcher.
    static const char* const* first = names;
    // The switcher's value refers to this variable, so a choice in the list shows up here
    // directly. The variable must outlive the switcher, which is therefore deleted at the end of
    // the test.
    int32_t mode = 0;
    auto* switcher = window->Place(
        new YSwitcher(window->root, YString::Static("mode"),
                      new YChoiceValue(YValueCell<int32_t>::Refer(mode), &first, 3), true, true),
        {40, 40}, {200, 24});
    window->root->Relayout();
    host.Pump(200);
    int32_t rows = 0;
    // The first Down reaches the first row.
    OwnedMenuDriver clicked(*window->root,
                            {[&](YMenu& shown) { rows = shown.Count(); }, [&](YMenu&) { host.Key(kDown); },
                             [&](YMenu&) { host.Key(kDown); }, [&](YMenu&) { host.Key(kReturn); }});
    clicked.Start(20);
    // Inside the field, which covers x 40 to 240 and y 40 to 64.
    host.Click(60, 52);
    host.Pump(8000, [&] { return mode != 0; });
    clicked.Stop();
    EXPECT_FALSE(clicked.gaveUp);
    EXPECT_EQ(rows, 3);
    // The first Down reaches Peak (0) and the second RMS (1).
    EXPECT_EQ(mode, 1);

    // A new driver is needed, as the first one keeps the menu it found and has used up its steps.
    // Three Downs lead to Program (2), so the list again starts above its first row although the
    // current value is 1.
    OwnedMenuDriver entered(*window->root,
                            {[&](YMenu&) { host.Key(kDown); }, [&](YMenu&) { host.Key(kDown); },
                             [&](YMenu&) { host.Key(kDown); }, [&](YMenu&) { host.Key(kReturn); }});
    entered.Start(20);
    // Enter opens the list just when the switcher has the keyboard.
    switcher->SetFocus();
    host.Pump(200);
    host.Key(kReturn);
    // The mode is 1 from the first half, so the wait is for a change away from that.
    host.Pump(8000, [&] { return mode != 1; });
    entered.Stop();
    EXPECT_FALSE(entered.gaveUp);
    EXPECT_EQ(mode, 2);
    // Gone before the value's variable.
    delete switcher;
}

TEST_F(YMenuScreenTests, ARightClickOnACheckBoxWithoutHelpOffersOnlyTheDefault) {
    auto* box = window->Place(
        new YCheckBox(window->root, YString::Static("box"), YLabelRef(YString::Static("Link"), 24)), {40, 40},
        {120, 24});
    window->root->Relayout();
    host.Pump(200);
    // Checked first, so that the default row has something to undo: the state must go from 1 back
    // to 0.
    box->SetState(1);
    int32_t rows = 0;
    OwnedMenuDriver driver(*window->root,
                           {[&](YMenu& shown) { rows = shown.Count(); }, [&](YMenu&) { host.Key(kDown); },
                            [&](YMenu&) { host.Key(kReturn); }});
    driver.Start(20);
    host.MoveTo(60, 52);
    host.Pump(100);
    host.Click(60, 52, 3);
    host.Pump(8000, [&] { return driver.gone; });
    driver.Stop();
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(box->GetState(), 0);
}

TEST_F(YMenuScreenTests, TheHelpMenuOffersHelpAtThePointer) {
    host.MoveTo(120, 90);
    host.Pump(100);
    YPoint openedAt;
    int32_t rows = 0;
    OwnedMenuDriver driver(*window->root,
                           {[&](YMenu& shown) {
                                openedAt = shown.position;
                                rows = shown.Count();
                            },
                            [&](YMenu&) { host.Key(kDown); }, [&](YMenu&) { host.Key(kReturn); }});
    driver.Start(20);
    // Does not return until the menu has closed, so the driver is already running by now, as in
    // Run.
    const int32_t chosen = ShowHelpMenuAtPointer(*window->root);
    driver.Stop();
    EXPECT_FALSE(driver.gaveUp);
    // This 2 follows Down and Return on the menu's single row and is not a cancel; gaveUp is
    // checked first because a timeout closes the menu with 2 as well.
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(openedAt.x, 120);
    EXPECT_EQ(openedAt.y, 90);
}

} // namespace YMenuScreenTestsDetail

// A menu drawn through OpenGL shows its rows as the software drawer does.
TEST(YMenuOpenGLScreenTests, AMenuOnAGLWindowPaintsItsFace) {
    // Builds its own host and window instead of using the fixture, whose SetUp shows the window
    // before a test could change the drawing setting.
    YX11TestHost host{400, 300};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, YPoint{400, 300});
    // Set ahead of Show, so that the window and the menu built on it come up with this setting.
    YWindows::GetGlobalSettings().enable = 1;
    ASSERT_TRUE(window.Show());
    auto* menu = new YMenu(window.root, YString::Static("menu"));
    menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Copy"), -1, 10, false));
    menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Paste"), -1, 11, false));
    host.MoveTo(60, 40);
    host.Pump(100);
    YBitmap shot;
    YMenuScreenTestsDetail::MenuDriver driver(*menu, {[] {}, [] {},
                                                      [&] {
                                                          // Taken after two empty ticks and without
                                                          // RepaintNow, so the menu's own painting has to have
                                                          // put the face on the screen.
                                                          shot = YMenuScreenTestsDetail::CaptureScreen(
                                                              host, 400, 300);
                                                          host.SaveScreenshot(shot, "MenuOpenGL");
                                                      },
                                                      [&] { host.Key(YMenuScreenTestsDetail::kEscape); }});
    driver.Start(20);
    menu->ShowModal();
    driver.Stop();
    EXPECT_FALSE(driver.gaveUp);
    ASSERT_EQ(shot.GetWidth(), 400);
    // Inside the frame, off the rows' text: the menu's face, not black.
    const uint32_t face = shot.At(menu->position.x + 3, menu->position.y + 3) & 0x00FFFFFFu;
    // The mask drops the top byte, so a black pixel counts as black whatever that byte holds:
    // 0xFF000000 becomes 0.
    EXPECT_NE(face, 0u) << "the menu's window stayed black";
    // Deleted by hand before the local window, on whose root it was built, goes out of scope.
    delete menu;
}
