/*
 * Checks how popup menus and menu bars lay out their rows, open and close, follow the keyboard and
 * report a choice, using a recording window system that notes visibility, focus and work areas.
 * The fixtures open a parent window and build menus under it; a test sets the work area and
 * pointer first, shows a menu, then feeds it input through Send. Menus open and close inside that
 * call, but the notifications to listeners wait in the global pending queue. A test therefore has
 * to run the queue before it looks at what a listener received, and has to run it twice where a
 * handler puts off further work.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/YException.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YMenuBar.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YRecordingWindowSystem.h"

namespace YMenuTestsDetail {

// Key codes as they arrive in YInputEvent::KeyCode; the values are the Windows virtual-key codes.
constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkRight = 39;

// Calls the control's OnEvent directly, so focus and hit testing do not decide who gets the event:
// the test names the receiver itself. The point is in the target's own coordinates. The result is
// the handler's, and the tests expect 1 for a key that was used.
int32_t Send(YControl& target, int32_t type, int32_t key = 0, YPoint at = {}) {
    YInputEvent event;
    event.Type = type;
    event.KeyCode = key;
    event.X = at.x;
    event.Y = at.y;
    event.Control = &target;
    return target.OnEvent(event);
}

// Runs what is queued now. Work that a handler puts off while the queue runs needs another call,
// which the provider test relies on to tell one tick from the next.
void RunPendingEvents() {
    YPendingEventQueue::Global().ExecuteAll();
}

// The value is what a menu reports as its resultId when the row is chosen, so it has to differ
// from -1, the result of a cancelled menu.
YListItem* Row(const char* text, int64_t value) {
    return YListItem::FromTextAndIcon(YString::FromUtf8(text), -1, value, false);
}

// A menu of n rows whose value is their index.
YMenu* Filled(YControl* owner, int32_t n) {
    // The menu comes back as a raw pointer. The caller deletes it, or hands it to a row or a bar
    // entry that is marked as its owner.
    auto* menu = new YMenu(owner, YString::Static("menu"));
    for (int32_t i = 0; i < n; ++i) menu->AddItem(Row("row", i));
    return menu;
}

bool Visible(YRecordingWindowSystem& system, YControl& window) {
    return system.IsVisible(window);
}

class YMenuTests : public ::testing::Test {
protected:
    // The window is opened before a test makes a menu, because the menus take it as their owner.
    // TearDown deletes it while the gui member still exists, since members are destroyed only
    // after TearDown.
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
    }
    void TearDown() override { delete window; }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
};

TEST_F(YMenuTests, RowsSplitIntoColumnsThatFitTheWorkArea) {
    // Rectangles include their last pixel, so {0, 0, 1919, 1079} is 1080 high. At 50 a row that
    // holds 1080 / 50 = 21 rows, and 50 rows need three columns. An area 30 high gives 30 / 50 =
    // 0, which has to count as one row a column, or three rows could not be placed at all.
    struct Case {
        YRect area;
        int32_t rows;
        int32_t rowHeight;
        int32_t columns;
    };
    // The rows' label ("row") is far narrower than 60 pixels.
    const Case cases[] = {
        {{0, 0, 1919, 1079}, 10, 50, 1}, // all fit one column
        {{0, 0, 1919, 1079}, 50, 50, 3}, // 21 a column
        {{0, 0, 299, 99}, 7, 50, 4},     // 2 a column, and 4 fit across
        {{0, 0, 1919, 29}, 3, 50, 3},    // a row taller than the area: one a column
        {{0, 0, 29, 1079}, 40, 50, 1},   // narrower than one column
        {{0, 0, 1919, 1079}, 0, 50, 1},  // no rows
    };
    for (const Case& c : cases) {
        // The area has to be in place before GetPreferredSize, which chooses the number of columns
        // from it.
        gui.system->workAreas = {c.area};
        // Deleted at the end of each round, so a menu never outlives the window it was made for.
        std::unique_ptr<YMenu> menu(Filled(window, c.rows));
        menu->itemHeight = c.rowHeight;
        const YPoint preferred = menu->GetPreferredSize();
        EXPECT_EQ(menu->columnCount, c.columns) << c.rows << " rows in " << c.area.Height();
        EXPECT_EQ(menu->rowHeight, c.rowHeight);
        // Division rounded up: 7 rows in 4 columns give (7 + 3) / 4 = 2 lines, so 100 pixels. No
        // rows in one column give 0 lines and a height of 0.
        const int32_t lines = (c.rows + c.columns - 1) / c.columns;
        EXPECT_EQ(preferred.y, lines * c.rowHeight) << c.rows;
        EXPECT_EQ(preferred.x, menu->GetColumnWidth() * c.columns) << c.rows;
        // The table depends on this limit: four columns below 60 pixels stay under 240 and fit the
        // area that is 300 wide. A wider font or margin in the test style would change the
        // expected columns, and this line shows why.
        EXPECT_LT(menu->GetColumnWidth(), 60) << c.rows;
    }
}

TEST_F(YMenuTests, RowsLieRowByRowAcrossTheColumnsAndTheRestIsNoRow) {
    // The area is 121 pixels high, which takes two rows of 50. Five rows therefore need three
    // columns, filled as 0 1 2 on the first line and 3 4 on the second.
    gui.system->workAreas = {{0, 0, 1919, 120}};
    std::unique_ptr<YMenu> menu(Filled(window, 5));
    menu->itemHeight = 50;
    menu->ShowModeless();
    ASSERT_EQ(menu->columnCount, 3);
    for (int32_t i = 0; i < 5; ++i) {
        const YRect r = menu->GetItemRect(i);
        // Row 4 shows the order: 4 / 3 = 1 puts it on the second line and 4 % 3 = 1 in the second
        // column. Filling column by column would put it elsewhere. Offsets are taken from row 0,
        // so the menu's border does not matter.
        EXPECT_EQ(r.y1 - menu->GetItemRect(0).y1, (i / 3) * 50) << i;
        EXPECT_EQ(r.x1 - menu->GetItemRect(0).x1, (i % 3) * int32_t(r.Width())) << i;
        EXPECT_EQ(menu->HitTest({(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}), i);
    }
    // The empty cell at the end of the last row: no row, and the "no"
    // cursor there, the hand over a row.
    const YRect five = menu->GetItemRect(4);
    // Ten pixels past the right edge of row 4 lies in the third column of the second line, where a
    // row 5 would be.
    const YPoint empty{five.x2 + 10, (five.y1 + five.y2) / 2};
    EXPECT_EQ(menu->HitTest(empty), -1);
    const YBitmap* custom = nullptr;
    EXPECT_EQ(menu->GetMouseCursor(empty, custom), 5);
    EXPECT_EQ(menu->GetMouseCursor({five.x1 + 2, five.y1 + 2}, custom), 4);
    // One submenu row gives every row the mark column.
    EXPECT_FALSE(menu->hasSubmenus);
    // The submenu is put straight into the row's field, so the menu is measured again before
    // hasSubmenus is read.
    menu->GetItem(0)->submenu = Filled(window, 1);
    menu->GetItem(0)->ownsSubmenu = true;
    menu->GetPreferredSize();
    EXPECT_TRUE(menu->hasSubmenus);
}

// Root "A, B>, C"; B's submenu "X, Y>"; Y's submenu "P, Q".
class YMenuChainTests : public YMenuTests {
protected:
    // Links the three menus through their rows, each row owning the menu below it, so that root
    // alone has to be deleted. The base SetUp runs first because the menus need its window.
    void SetUp() override {
        YMenuTests::SetUp();
        root = Filled(window, 3);
        first = Filled(window, 2);
        second = Filled(window, 2);
        // A value that is no row index, so a result of 77 can only have come from this row.
        second->GetItem(1)->value = 77;
        root->GetItem(1)->submenu = first;
        root->GetItem(1)->ownsSubmenu = true;
        first->GetItem(1)->submenu = second;
        first->GetItem(1)->ownsSubmenu = true;
        // Set before ShowModeless, because the root menu opens at the pointer: its left edge is
        // expected at 300.
        gui.system->screenPointer = {300, 200};
        root->ShowModeless();
    }
    // Root goes before the base class deletes the window the menus were made for.
    void TearDown() override {
        delete root;
        YMenuTests::TearDown();
    }
    // Making a submenu row current opens its submenu at once. The order matters: first has to be
    // open before its own row can open second beside it.
    void OpenAll() {
        root->SetCurrent(1);
        first->SetCurrent(1);
    }
    bool Shown(YControl& menu) { return Visible(*gui.system, menu); }

    YMenu* root = nullptr;
    YMenu* first = nullptr;
    YMenu* second = nullptr;
};

TEST_F(YMenuChainTests, ASubmenuOpensBesideItsRowAndClosesWhenTheRowIsLeft) {
    EXPECT_EQ(root->position.x, 300);
    root->SetCurrent(1);
    ASSERT_EQ(root->openSubmenu, first);
    EXPECT_EQ(first->parentMenu, root);
    EXPECT_TRUE(Shown(*first));
    EXPECT_EQ(first->position.x, root->position.x + root->size.x);
    // GetItemRect is relative to the menu, so the menu's screen position is added before the two
    // are compared.
    EXPECT_EQ(first->position.y, root->position.y + root->GetItemRect(1).y1);
    root->SetCurrent(2);
    EXPECT_EQ(root->openSubmenu, nullptr);
    EXPECT_FALSE(Shown(*first));
    // Enter on a submenu row opens it and chooses nothing.
    root->SetCurrent(1);
    // Passing no submenu closes the open one while row 1 stays current, which gives Enter
    // something to open again.
    root->OpenSubmenu(nullptr, 1);
    EXPECT_FALSE(Shown(*first));
    EXPECT_EQ(Send(*root, kKeyDown, kVkReturn), 1);
    EXPECT_TRUE(Shown(*first));
    EXPECT_TRUE(Shown(*root));
    EXPECT_EQ(root->resultId, -1);
    // Enter on a plain row chooses it.
    root->SetCurrent(2);
    Send(*root, kKeyDown, kVkReturn);
    EXPECT_FALSE(Shown(*root));
    EXPECT_EQ(root->resultId, 2);
}

TEST_F(YMenuChainTests, EscapeInTheThirdLevelClosesTheWholeChainAsCancelled) {
    OpenAll();
    ASSERT_TRUE(Shown(*second));
    // The key goes to the deepest menu, but the outcome is read from root: the result of a chain
    // is kept there, with modalResult 2 for cancelled and 1 for a choice.
    EXPECT_EQ(Send(*second, kKeyDown, kVkEscape), 1);
    EXPECT_FALSE(Shown(*root));
    EXPECT_FALSE(Shown(*first));
    EXPECT_FALSE(Shown(*second));
    EXPECT_EQ(root->resultId, -1);
    EXPECT_EQ(root->chosenEntry, nullptr);
    EXPECT_EQ(root->modalResult, 2);
    EXPECT_EQ(root->openSubmenu, nullptr);
}

TEST_F(YMenuChainTests, AChoiceInASubmenuIsTheRootsResult) {
    OpenAll();
    int32_t posted = 0;
    // Counts deliveries through a pointer, which has to be set before the row event can arrive.
    struct Counter : YEventReceiver {
        int32_t* count;
        void Seen(YControlRecord*) { ++*count; }
    } counter;
    counter.count = &posted;
    second->GetItem(1)->rowEvent.ConnectMethod(&counter, &Counter::Seen);
    second->SetCurrent(1);
    Send(*second, kKeyDown, kVkReturn);
    EXPECT_EQ(root->chosenEntry, second->GetItem(1));
    EXPECT_EQ(root->resultId, 77);
    // The menu in which the row was chosen keeps its own result untouched; a caller that reads
    // anything but the root sees -1.
    EXPECT_EQ(second->resultId, -1);
    EXPECT_EQ(second->chosenEntry, nullptr);
    EXPECT_EQ(root->modalResult, 1);
    EXPECT_FALSE(Shown(*second));
    EXPECT_FALSE(Shown(*root));
    // The menus are closed already, but the row's listener is reached through the queue, so the
    // count is read after it has run.
    RunPendingEvents();
    EXPECT_EQ(posted, 1);
}

TEST_F(YMenuChainTests, LeftAndRightMoveTheKeyboardAlongTheChain) {
    root->SetCurrent(1);
    // Setting the row that is current already must not upset the open submenu: Right still has to
    // find it and move the focus there.
    root->SetCurrent(1);
    EXPECT_EQ(Send(*root, kKeyDown, kVkRight), 1);
    EXPECT_EQ(gui.system->focused, first);
    first->SetCurrent(1);
    ASSERT_TRUE(Shown(*second));
    // Left in the first submenu closes it and the one below, not the root.
    Send(*first, kKeyDown, kVkLeft);
    EXPECT_FALSE(Shown(*first));
    EXPECT_FALSE(Shown(*second));
    EXPECT_TRUE(Shown(*root));
    EXPECT_EQ(root->openSubmenu, nullptr);
    EXPECT_EQ(gui.system->focused, root);
    // Right on a disabled row with a submenu opens nothing.
    root->GetItem(1)->enabled = false;
    root->SetCurrent(0);
    root->SetCurrent(1);
    Send(*root, kKeyDown, kVkRight);
    EXPECT_EQ(root->openSubmenu, nullptr);
    EXPECT_FALSE(Shown(*first));
}

TEST_F(YMenuChainTests, FocusWithinTheChainKeepsItAndFocusElsewhereClosesIt) {
    OpenAll();
    // A focus loss made by hand. FocusPeer names the control on the other side of the change, and
    // that alone decides whether the chain stays open.
    YInputEvent lost;
    lost.Type = kFocusChange;
    lost.FocusGained = false;
    // Sent to the middle menu, so that both directions are covered: root is above it in the chain
    // and second below. The casts give the list one element type.
    for (YControl* peer : {static_cast<YControl*>(root), static_cast<YControl*>(second)}) {
        lost.FocusPeer = peer;
        first->OnEvent(lost);
        EXPECT_TRUE(Shown(*first));
        EXPECT_TRUE(Shown(*root));
    }
    // The window owns the menus but is no part of the chain, so focus going there cancels the
    // whole chain, not just the menu that got the event.
    lost.FocusPeer = window;
    first->OnEvent(lost);
    EXPECT_FALSE(Shown(*root));
    EXPECT_FALSE(Shown(*second));
    EXPECT_EQ(root->modalResult, 2);
}

TEST_F(YMenuChainTests, ASubmenuNearTheRightEdgeOverlapsItsParent) {
    // SetUp has shown the root with other settings, and the position is chosen on showing, so the
    // menu is built anew. The old root owned first and second; this test must not use them from
    // here on. TearDown deletes the new root.
    delete root;
    root = nullptr;
    gui.system->workAreas = {{0, 0, 799, 599}};
    gui.system->screenPointer = {780, 100};
    root = Filled(window, 2);
    YMenu* sub = Filled(window, 2);
    root->GetItem(0)->submenu = sub;
    root->GetItem(0)->ownsSubmenu = true;
    root->ShowModeless();
    // The area's last pixel column is 799, and a menu's last column is position plus size minus
    // one. Opening at 780 would leave 20 pixels, so the menu is moved left until it ends at the
    // edge.
    EXPECT_EQ(root->position.x + root->size.x - 1, 799);
    root->SetCurrent(0);
    // Beside its row the submenu would start at 800, outside the area. It is pushed back to end at
    // 799 as well and so covers part of its parent.
    EXPECT_EQ(sub->position.x + sub->size.x - 1, 799);
    EXPECT_LT(sub->position.x, root->position.x + root->size.x);
}

TEST_F(YMenuTests, MenusAndSubmenusAreReadFromItemElements) {
    YXMLItem description(YString::Static("menu"));
    // An id of 0 or a null icon writes no attribute at all, which is how the row "Plain" tests the
    // default value. The return type is spelled out because a lambda would otherwise return a
    // copy, and items added to the copy would be lost from the description.
    const auto item = [](YXMLItem& parent, const char* text, int32_t id, const char* icon) -> YXMLItem& {
        YXMLItem& child = parent.AddSubItem(YString::Static("item"));
        YVariant v;
        v.SetText(YString::FromUtf8(text));
        child.SetAttribute(YHashedString("text"), v);
        if (id != 0) {
            YVariant number;
            number.SetInt(id);
            child.SetAttribute(YHashedString("id"), number);
        }
        if (icon) {
            YVariant name;
            name.SetText(YString::FromUtf8(icon));
            child.SetAttribute(YHashedString("icon"), name);
        }
        return child;
    };
    YVariant on;
    on.SetInt(1);
    // Set on the outermost element only; the submenu is expected to take the flag over.
    description.SetAttribute(YHashedString("itemchecks"), on);
    item(description, "Copy", 1, "clipboardcopy");
    // An icon name that is not found must not stop the reading: the row and its submenu are still
    // expected.
    YXMLItem& more = item(description, "More", 2, "no such icon");
    item(more, "One", 5, nullptr);
    // The inner call returns the new "Deeper" element, which then becomes the parent of "Leaf",
    // giving a third level.
    item(item(more, "Deeper", 6, nullptr), "Leaf", 9, nullptr);
    item(description, "Plain", 0, nullptr);

    std::unique_ptr<YMenu> menu(new YMenu(window, YString::Static("m")));
    menu->ReadAttributes(description);
    ASSERT_EQ(menu->Count(), 3);
    EXPECT_EQ(menu->GetItem(0)->value, 1);
    EXPECT_EQ(menu->GetItem(0)->submenu, nullptr);
    EXPECT_EQ(menu->GetItem(2)->value, 0);
    auto* sub = dynamic_cast<YMenu*>(menu->GetItem(1)->submenu);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(menu->GetItem(1)->ownsSubmenu);
    EXPECT_TRUE(sub->listFlags & YListBox::kItemChecks);
    ASSERT_EQ(sub->Count(), 2);
    EXPECT_EQ(sub->GetItem(0)->value, 5);
    auto* deeper = dynamic_cast<YMenu*>(sub->GetItem(1)->submenu);
    ASSERT_NE(deeper, nullptr);
    ASSERT_EQ(deeper->Count(), 1);
    EXPECT_EQ(deeper->GetItem(0)->value, 9);
}

// A provider that offers rows 1 and 2 (none when empty is set), and a count
// of the menus destroyed.
class TwoRowProvider : public YMenuProvider {
public:
    void FillMenu(YMenu& menu) override {
        // Connected before the test for empty, so that a menu without rows is counted too when it
        // is destroyed.
        menu.controlEvents[YControl::kDestroyedEvent].ConnectMethod(&counter, &DestroyCounter::Destroyed);
        if (empty) return;
        menu.AddItem(Row("one", 1));
        menu.AddItem(Row("two", 2));
    }
    void OnMenuResult(YMenu& menu, int32_t result, YControl* from) override {
        results.push_back(result);
        sender = from;
        // Reading the count here shows that the menu still has its rows while the result is being
        // reported.
        resultMenuRows = menu.Count();
    }
    // A member, so that it is disconnected before the provider deletes its
    // last menu.
    struct DestroyCounter : YEventReceiver {
        int32_t count = 0;
        void Destroyed(YControlRecord*) { ++count; }
    } counter;
    bool empty = false;
    std::vector<int32_t> results;
    YControl* sender = nullptr;
    int32_t resultMenuRows = 0;
};

TEST_F(YMenuTests, AProviderReportsTheChoiceAndDeletesTheMenuOnALaterTick) {
    TwoRowProvider provider;
    provider.ShowMenuFor(window);
    YMenu* menu = provider.GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(gui.system->IsVisible(*menu));
    // Index 1 is the row "two" with the value 2, so the result below is 2, the value and not the
    // index.
    menu->SetCurrent(1);
    Send(*menu, kKeyDown, kVkReturn);
    RunPendingEvents();
    ASSERT_EQ(provider.results, std::vector<int32_t>{2});
    EXPECT_EQ(provider.sender, window);
    EXPECT_EQ(provider.resultMenuRows, 2);
    // Not inside its own closed event: a tick later.
    EXPECT_EQ(provider.counter.count, 0);
    // The first run reported the result and put off the deletion; this one carries it out.
    RunPendingEvents();
    EXPECT_EQ(provider.counter.count, 1);
    EXPECT_EQ(provider.GetMenu(), nullptr);

    // A cancelled menu reports -1; an empty one is never shown.
    provider.ShowMenuFor(window);
    Send(*provider.GetMenu(), kKeyDown, kVkEscape);
    // Run once only, so the cancelled menu has just reported and its deletion is still due when
    // the provider is asked for the next menu.
    RunPendingEvents();
    EXPECT_EQ(provider.results.back(), -1);
    provider.empty = true;
    provider.ShowMenuFor(window);
    ASSERT_NE(provider.GetMenu(), nullptr);
    EXPECT_FALSE(gui.system->IsVisible(*provider.GetMenu()));
    RunPendingEvents();
    // The results are still 2 and -1: a menu that is never shown reports nothing.
    EXPECT_EQ(provider.results.size(), 2u);
}

TEST_F(YMenuTests, AMenuDeletedByItsOwnClosedHandlerLeavesTheDispatchSafe) {
    // Both receivers share one type, but only first is given the menu. If second were called, it
    // would delete a null pointer, which does nothing, and its count would show the call.
    struct Deleter : YEventReceiver {
        YMenu* menu = nullptr;
        int32_t calls = 0;
        void Closed(YControlRecord*) {
            ++calls;
            delete menu;
            menu = nullptr;
        }
    } first, second;
    YMenu* menu = Filled(window, 2);
    first.menu = menu;
    menu->controlEvents[YControl::kCloseEvent].ConnectMethod(&first, &Deleter::Closed);
    menu->controlEvents[YControl::kCloseEvent].ConnectMethod(&second, &Deleter::Closed);
    menu->ShowModeless();
    // Escape closes the menu and queues the closed event. The handler deletes the menu during the
    // run below, so the local pointer must not be used after that.
    Send(*menu, kKeyDown, kVkEscape);
    RunPendingEvents();
    EXPECT_EQ(first.calls, 1);
    // The second handler went with the destroyed event.
    EXPECT_EQ(second.calls, 0);
    // Another run, to show that nothing left in the queue still reaches for the deleted menu.
    RunPendingEvents();
}

// --- Menu bar ---

std::shared_ptr<YResourceLibrary> BarStyle() {
    // Adds the bar's sizes to the common test definition, as text: 4 pixels left and right of each
    // label, and neighbours overlapping by 2. The positions expected in the bar tests follow from
    // these numbers.
    auto library = YControlsTest::StyleDefinition();
    for (auto [key, value] :
         {std::pair{"MenuBarLeftSize", "4"}, {"MenuBarRightSize", "4"}, {"MenuBarOverlapSize", "2"}}) {
        YVariant v;
        v.SetText(YString::FromUtf8(value));
        library->SetAttribute(YHashedString(key), v);
    }
    return library;
}

class YMenuBarTests : public ::testing::Test {
protected:
    void SetUp() override {
        style = new YStyle;
        // The resources are set before the GUI starts up with this style, and the definition is
        // loaded once the module is running. The window and bar come last, as they need the
        // module's context.
        style->SetResources(BarStyle());
        module.InitializeGUI(nullptr, style, system);
        style->LoadDefinition(&module);
        window = new YControl(module.GetContextControl(), YString::Static("window"));
        // Opened at the screen origin, so positions in the bar and on the screen are the same
        // numbers, which the checks of the menus' positions use.
        window->OpenWindow(nullptr, YString::Static("W"), true, {0, 0}, {400, 300}, false);
        bar = new YMenuBar(window, YString::Static("bar"));
        // The bar is placed by hand, so position, size and client rectangle have to agree: 400 by
        // 20 pixels is the rectangle 0 to 399 by 0 to 19.
        bar->position = {0, 0};
        bar->size = {400, 20};
        bar->clientRect = {0, 0, 399, 19};
        bar->Clear(YControlFlag::GrowToMinimal);
        file = Filled(bar, 2);
        edit = Filled(bar, 1);
        edit->GetItem(0)->value = 30;
        bar->AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("File"), 24), file, true, true));
        bar->AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("Edit"), 24), edit, true, true));
        // Has no menu, so a press on it is itself a choice.
        help = new YMenuBarEntry(YLabelRef(YString::Static("Help"), 24), nullptr, false, true);
        bar->AddEntry(help);
        bar->entryChosen.ConnectMethod(&listener, &Listener::Chosen);
    }
    void TearDown() override { delete window; }
    // Fixed label widths 30, 40, 50.
    void FixWidths() {
        // An entry is its label plus 4 + 4 pixels, and the next starts 2 pixels before its end: 0
        // to 37, 36 to 83, 82 to 139. Measuring the bar replaces these widths, so a test calls
        // this first and GetPreferredSize last.
        const int32_t widths[] = {30, 40, 50};
        for (int32_t i = 0; i < 3; ++i) bar->GetEntry(i)->width = widths[i];
    }
    YPoint EntryPoint(int32_t index) {
        // The middle of an entry keeps clear of the overlaps: for entry 1 it is (36 + 83) / 2 =
        // 59. Half the bar's height is 10.
        const YRect r = bar->GetEntryRect(index);
        return {(r.x1 + r.x2) / 2, 10};
    }
    bool Shown(YControl& menu) { return system->IsVisible(menu); }

    struct Listener : YEventReceiver {
        std::vector<YMenuBarChoice> choices;
        // Keeps a copy of the choice, not the pointer, so the tests can read it after the event is
        // over.
        void Chosen(YMenuBarChoice* choice) { choices.push_back(*choice); }
    } listener;
    // The order of these members matters: users needs folder, and as destruction runs backwards,
    // the module goes before both of them.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YRecordingWindowSystem* system = new YRecordingWindowSystem;
    YStyle* style = nullptr;
    YControl* window = nullptr;
    YMenuBar* bar = nullptr;
    YMenu* file = nullptr;
    YMenu* edit = nullptr;
    YMenuBarEntry* help = nullptr;
};

TEST_F(YMenuBarTests, EntriesOverlapAndAPointInTheOverlapBelongsToTheLowerEntry) {
    FixWidths();
    EXPECT_EQ(bar->GetEntryRect(0).x1, 0);
    EXPECT_EQ(bar->GetEntryRect(1).x1, 36);
    EXPECT_EQ(bar->GetEntryRect(2).x1, 82);
    EXPECT_EQ(bar->GetEntryRect(2).x2, 139);
    // Pixels 36 and 37 lie in entries 0 and 1 and go to 0; 82 and 83 lie in 1 and 2 and go to 1.
    // 139 is the last pixel of the bar's entries, so 140 hits none.
    const int32_t at[][2] = {{0, 0}, {36, 0}, {37, 0}, {38, 1}, {82, 1}, {84, 2}, {139, 2}, {140, -1}};
    for (const auto& [x, index] : at) EXPECT_EQ(bar->EntryAtPoint(x, 10), index) << x;
    // The bar's last line is 19, so 20 is the first point below it.
    EXPECT_EQ(bar->EntryAtPoint(10, 20), -1);
    // The preferred width is the span of the entries as measured.
    const YPoint preferred = bar->GetPreferredSize();
    EXPECT_EQ(preferred.x, bar->GetEntryRect(2).x2 + 1);
    YMenuBar empty(window, YString::Static("empty"));
    EXPECT_EQ(empty.GetPreferredSize(), (YPoint{0, 0}));
}

TEST_F(YMenuBarTests, KeysStopAtTheEndsAndPressesOpenAndSwitchMenus) {
    FixWidths();
    // Focus coming in makes the first entry current, which the steps below start from.
    Send(*bar, kFocusIn);
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    Send(*bar, kKeyDown, kVkLeft);
    EXPECT_EQ(bar->GetCurrentEntry(), 0);
    Send(*bar, kKeyDown, kVkRight);
    Send(*bar, kKeyDown, kVkRight);
    // One more Right than there are entries to go to: it stays on 2 and does not wrap to 0. Moving
    // along the bar by key opens no menu.
    Send(*bar, kKeyDown, kVkRight);
    EXPECT_EQ(bar->GetCurrentEntry(), 2);
    EXPECT_FALSE(bar->InMenuMode());

    Send(*bar, kLeftDown, 0, EntryPoint(0));
    EXPECT_TRUE(bar->InMenuMode());
    ASSERT_TRUE(Shown(*file));
    EXPECT_EQ(file->ownerBar, bar);
    // Directly below the bar, which starts at 0 and is 20 high.
    EXPECT_EQ(file->position.y, 20);
    // In menu mode the pointer along the bar switches the open menu.
    Send(*bar, kMouseMove, 0, EntryPoint(1));
    EXPECT_FALSE(Shown(*file));
    EXPECT_TRUE(Shown(*edit));
    EXPECT_EQ(edit->position.x, bar->GetEntryRect(1).x1);
    // Right at the root of a bar's menu goes to the bar.
    Send(*edit, kKeyDown, kVkRight);
    EXPECT_EQ(bar->GetCurrentEntry(), 2);
    EXPECT_FALSE(Shown(*edit));
    // Back to Edit, so that Escape is tried on a menu of the bar.
    Send(*bar, kMouseMove, 0, EntryPoint(1));
    // Escape leaves the entry highlighted, out of menu mode.
    Send(*edit, kKeyDown, kVkEscape);
    EXPECT_FALSE(Shown(*edit));
    EXPECT_FALSE(bar->InMenuMode());
    EXPECT_EQ(bar->GetCurrentEntry(), 1);
    EXPECT_TRUE(listener.choices.empty());
}

TEST_F(YMenuBarTests, AChoiceInAMenuOrAnEntryWithoutOneIsPosted) {
    FixWidths();
    Send(*bar, kLeftDown, 0, EntryPoint(1));
    ASSERT_TRUE(Shown(*edit));
    edit->SetCurrent(0);
    Send(*edit, kKeyDown, kVkReturn);
    EXPECT_FALSE(Shown(*edit));
    // A choice clears the current entry, whereas Escape keeps it highlighted.
    EXPECT_EQ(bar->GetCurrentEntry(), -1);
    EXPECT_FALSE(bar->InMenuMode());
    RunPendingEvents();
    ASSERT_EQ(listener.choices.size(), 1u);
    EXPECT_EQ(listener.choices[0].menu, edit);
    EXPECT_EQ(listener.choices[0].chosen, edit->GetItem(0));

    Send(*bar, kLeftDown, 0, EntryPoint(2));
    EXPECT_FALSE(bar->InMenuMode());
    RunPendingEvents();
    ASSERT_EQ(listener.choices.size(), 2u);
    // Without a menu the choice carries the entry itself in the field that otherwise holds the
    // chosen row.
    EXPECT_EQ(listener.choices[1].menu, nullptr);
    EXPECT_EQ(listener.choices[1].chosen, help);
}

TEST_F(YMenuBarTests, AMenuDestroyedElsewhereLeavesItsEntryWithoutMenu) {
    YMenu* loose = Filled(bar, 1);
    auto* entry = new YMenuBarEntry(YLabelRef(YString::Static("Loose"), 24), loose, false, true);
    bar->AddEntry(entry);
    // The entry does not own this menu, so the deletion comes from outside, and the entry has to
    // drop its pointer by itself.
    delete loose;
    EXPECT_EQ(entry->GetMenu(), nullptr);
    // The new entry follows File, Edit and Help, so its index is 3. Selecting it has to work with
    // no menu left.
    bar->SelectEntry(3);
    // A menu the entry does not own outlives the bar.
    YMenu* kept = Filled(window, 1);
    {
        // The inner block ends the bar's life before the menu is looked at; without it the check
        // would say nothing about ownership.
        YMenuBar other(window, YString::Static("other"));
        other.AddEntry(new YMenuBarEntry(YLabelRef(YString::Static("Kept"), 24), kept, false, true));
    }
    EXPECT_EQ(kept->Count(), 1);
    delete kept;
}

TEST_F(YMenuBarTests, EntriesAndTheirMenusAreReadFromItemElements) {
    YXMLItem description(YString::Static("menubar"));
    // Unlike the helper in the menu test, this one writes the id even when it is 0.
    const auto item = [](YXMLItem& parent, const char* text, int32_t id) -> YXMLItem& {
        YXMLItem& child = parent.AddSubItem(YString::Static("item"));
        YControlsTest::SetText(child, "text", text);
        YVariant number;
        number.SetInt(id);
        child.SetAttribute(YHashedString("id"), number);
        return child;
    };
    YXMLItem& fileItem = item(description, "File", 0);
    item(fileItem, "Open", 1);
    // The level decides what an element becomes: directly in the bar an entry, one level down a
    // row of its menu, and below that a row of a submenu.
    item(item(fileItem, "Recent", 2), "First", 3);
    item(description, "Help", 0);
    YMenuBar read(window, YString::Static("read"));
    read.ReadAttributes(description);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetEntry(0)->label.GetText(), YString::Static("File"));
    YMenu* menu = read.GetEntry(0)->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), 2);
    EXPECT_EQ(menu->GetItem(0)->value, 1);
    auto* recent = dynamic_cast<YMenu*>(menu->GetItem(1)->submenu);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetItem(0)->value, 3);
    EXPECT_EQ(read.GetEntry(1)->GetMenu(), nullptr);
    EXPECT_EQ(read.controlType, 24);
}

// A label that cannot be read fails the reading after the entry's menu
// and its submenu were made: neither stays behind (the leak checker of the
// sanitizer build sees them), and the bar keeps no entry of it.
TEST_F(YMenuBarTests, ABadLabelAfterANestedMenuLeavesNothingBehind) {
    YXMLItem description(YString::Static("menubar"));
    YXMLItem& entry = description.AddSubItem(YString::Static("item"));
    // An unfinished tag, which makes the label unreadable. The same text is used again two levels
    // down, so reading meets a bad label with menus already made around it.
    YControlsTest::SetText(entry, "stml", "<b");
    YXMLItem& nested = entry.AddSubItem(YString::Static("item"));
    YControlsTest::SetText(nested, "text", "Recent");
    YXMLItem& deeper = nested.AddSubItem(YString::Static("item"));
    YControlsTest::SetText(deeper, "stml", "<b");
    // An empty child, there so that the innermost item has a submenu of its own to make.
    deeper.AddSubItem(YString::Static("item"));
    YMenuBar read(window, YString::Static("read"));
    EXPECT_THROW(read.ReadAttributes(description), YException);
    EXPECT_EQ(read.Count(), 0);
}

} // namespace YMenuTestsDetail
