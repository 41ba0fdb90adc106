/*
 * Drives a YListControl inside a small recorded window and checks layout, selection, dragging,
 * keys, check boxes, saved state and bound variables. The fixture lays out the list once. Each
 * test then fills the shared rows array, calls Actualise so the list takes the rows up, and hands
 * events straight to OnEvent. Nothing waits for a real window system, and handlers that are posted
 * rather than called run when a test executes the pending event queue. A test that changes rows
 * behind the list's back must therefore refresh the list, and drain the queue before it counts
 * posted events.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "gui/controls/YDescribedListControl.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YTextListItem.h"
#include "gui/core/YAttributeAccess.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace YListControlTestsDetail {

// With the list 100 pixels high this puts five rows in view, the number the paging and range tests
// count on.
constexpr int32_t kRowHeight = 20;

YInputEvent Event(int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0) {
    YInputEvent e;
    e.Type = type;
    e.X = x;
    e.Y = y;
    e.Modifiers = modifiers;
    return e;
}
YInputEvent KeyDown(int32_t code, uint8_t modifiers = 0) {
    YInputEvent e = Event(kKeyDown, 0, 0, modifiers);
    e.KeyCode = code;
    return e;
}

// A 200 by 100 list of text rows "Row 0" .. at the origin of a laid-out
// window, rows 20 pixels high.
class YListControlTests : public ::testing::Test {
protected:
    // The row height is fixed in pixels, so expected positions do not depend on a font. The item
    // source is created as owner of rows: the array must not be deleted by a test, and a row that
    // a test deletes must also leave the array before the list is refreshed.
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        list = new YListControl(window, YString::Static("list"));
        list->Clear(YControlFlag::GrowToMinimal);
        list->size = {200, 100};
        list->itemHeight = kRowHeight;
        list->listFlags |= YListBox::kHeightsInPixels;
        rows = new YArray<YListItemInterface*>;
        list->itemSource = new YListInterfaceArray(rows, true);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        window->Relayout();
    }
    void TearDown() override { delete window; }
    // Appends and does not clear, and the numbering restarts at 0 on each call. A second call
    // gives unique texts only if the array was emptied first.
    void Fill(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            rows->Add(new YTextListItem(YString::FromUtf8(("Row " + std::to_string(i)).c_str())));
        list->Actualise();
    }
    // Asks the rows themselves, not the list's current index, so it also shows marks that differ
    // from the current row. The result is in ascending order.
    std::vector<int32_t> Marked() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (list->GetRow(i)->IsSelected()) out.push_back(i);
        return out;
    }
    // Returns the id texts from top to bottom. The text travels with its row object, which makes a
    // reordering visible where indexes alone would not.
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->Count(); ++i) {
            YString id;
            list->GetRow(i)->GetIdText(id);
            out.push_back(id.ToUtf8());
        }
        return out;
    }
    // The middle of a row on screen (control coordinates).
    YPoint Centre(int32_t index) {
        // Uses the rectangle at the present scroll position. For an index without a row the
        // rectangle is empty, and the point is then just the middle of that empty rectangle.
        const YRect r = list->GetItemRect(index);
        return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    }
    // Sends one event of the given type at the middle of a row, so it serves for moves, releases
    // and right presses as well as left ones. A click that needs a release takes two calls.
    void Press(int32_t type, int32_t index, uint8_t modifiers = 0) {
        YInputEvent e = Event(type, Centre(index).x, Centre(index).y, modifiers);
        list->OnEvent(e);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YListControl* list = nullptr;
    YArray<YListItemInterface*>* rows = nullptr;
};

TEST_F(YListControlTests, RowsLieRowMajorInColumnsAndHitTestingFindsThem) {
    Fill(10);
    list->columnCount = 3;
    // The column count changed after Fill refreshed the list, so a second refresh is needed before
    // the widths and rectangles are read.
    list->Actualise();
    const YRect client = list->clientRect;
    EXPECT_EQ(list->rowHeight, kRowHeight);
    EXPECT_EQ(list->columnWidth, (client.x2 - client.x1 + 1) / 3);
    // Row 7: grid line 2, column 1; four lines of content.
    const YRect r = list->GetItemRect(7);
    // Row 7 in three columns: 7 / 3 = 2 lines down, 2 * 20 = 40 pixels; 7 % 3 = 1 column across.
    EXPECT_EQ(r.y1, client.y1 + 40);
    EXPECT_EQ(r.x1, client.x1 + list->columnWidth);
    // Ten rows need four lines of three. That is 4 * 20 = 80 pixels, and the maximum is the last
    // pixel, 79.
    EXPECT_EQ(list->GetScrollBar()->GetMax(), 79);
    EXPECT_EQ(list->HitTest({r.x1 + 1, r.y1 + 1}), 7);
    // Past the last column still hits the last column; below the rows none.
    EXPECT_EQ(list->HitTest({client.x2 + 50, client.y1 + 1}), 2);
    // Offset 80 is the first pixel under the four lines, which cover 0 to 79.
    EXPECT_EQ(list->HitTest({client.x1, client.y1 + 80}), -1);
    // One below the range, one just past the ten rows, and the largest int, where adding one or
    // multiplying by a height would overflow.
    for (int32_t bad : {-1, 10, INT32_MAX}) {
        const YRect empty = list->GetItemRect(bad);
        // An empty rectangle has its right edge left of its left edge, because the edges are
        // inclusive.
        EXPECT_LT(empty.x2, empty.x1);
        EXPECT_EQ(list->GetItemState(bad), YListItemInterface::kEnabled);
    }
    // Left and Right move within the grid, Up and Down by a line.
    YInputEvent right = KeyDown(39), down = KeyDown(40), up = KeyDown(38);
    list->OnEvent(right);
    list->OnEvent(down);
    // From 0, Right gives 1 and Down adds a line of three: 1 + 3 = 4.
    EXPECT_EQ(list->GetCurrentIndex(), 4);
    list->OnEvent(up);
    list->OnEvent(up);
    // The first Up goes from 4 to 1. The second has no full line above it (1 - 3 = -2) and ends on
    // row 0.
    EXPECT_EQ(list->GetCurrentIndex(), 0);
}

TEST_F(YListControlTests, TheCurrentRowFollowsTheRowsAndWaitsForTheRowHeightToScroll) {
    Fill(6);
    list->SelectIndex(5, false);
    EXPECT_EQ(list->GetCurrentIndex(), 5);
    // The selected row is removed: the next refresh moves to the last row.
    for (int32_t i = 5; i >= 3; --i) {
        // The rows go from the back, so the indexes still to be visited stay valid. The list is
        // not touched between the deletion and Actualise, as its rows have changed underneath it.
        delete (*rows)[i];
        rows->RemoveAt(i, false);
    }
    list->Actualise();
    EXPECT_EQ(list->GetCurrentIndex(), 2);
    for (YListItemInterface* row : *rows) delete row;
    rows->RemoveAll();
    list->Actualise();
    // An empty list reports 0, not -1, so the current index alone does not prove that a row
    // exists. Check Count() before passing it to GetRow.
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(list->HitTest(Centre(0)), -1);

    // Before the rows are measured a scroll request is kept for later.
    Fill(40);
    // Puts the list in the state it has before measuring. ScrollTo cannot turn row 30 into pixels
    // then, so the position stays 0 until Actualise has a height again.
    list->rowHeight = 0;
    list->ScrollTo(30);
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), 0);
    list->Actualise();
    const int32_t p = list->GetScrollBar()->GetPosition();
    // Row 30 covers pixels 600 to 619. The position must be at most 600 and the end of the page at
    // least 620, which means the whole row is in view wherever it lands.
    EXPECT_LE(p, 30 * kRowHeight);
    EXPECT_GE(p + list->GetScrollBar()->GetPageSize(), 31 * kRowHeight);
}

TEST_F(YListControlTests, ShiftAndCtrlClicksMarkRangesInAMultiSelectionList) {
    Fill(10);
    list->SetListFlag(YListControl::kMultiSelect, true);
    list->Actualise();
    // Five rows are in view.
    Press(kLeftDown, 1);
    // Shift marks from the anchor to the pressed row. The anchor stays at 1 while the current row
    // moves to 4.
    Press(kLeftDown, 4, kModifierShift);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(list->GetCurrentIndex(), 4);
    EXPECT_EQ(list->GetAnchorIndex(), 1);
    Press(kLeftDown, 0, kModifierShift);
    // The new range runs from the same anchor, 1, up to 0 and replaces the old one, so 2 to 4 lose
    // their marks.
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 1}));
    // Ctrl adds row 3 without touching the others and makes it the new anchor, from which a later
    // Shift click would start.
    Press(kLeftDown, 3, kModifierCtrl);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(list->GetAnchorIndex(), 3);

    // A plain click on the current, marked row when all are marked clears
    // them; the next refresh marks the current row again.
    YInputEvent all = KeyDown(65, kModifierCtrl);
    list->OnEvent(all);
    EXPECT_TRUE(list->AreAllSelected());
    // The press carries no modifier and lands on whichever row is current after Ctrl+A, so the
    // index is read rather than written out.
    Press(kLeftDown, list->GetCurrentIndex());
    EXPECT_TRUE(Marked().empty());
    list->Actualise();
    EXPECT_EQ(Marked(), std::vector<int32_t>{list->GetCurrentIndex()});
    // Esc clears all marks.
    YInputEvent escape = KeyDown(27);
    EXPECT_EQ(list->OnEvent(escape), 1);
    EXPECT_TRUE(Marked().empty());
}

TEST_F(YListControlTests, ADragReordersRowsReportingEachStepAndTheMoveOnce) {
    Fill(5);
    list->SetListFlag(YListControl::kItemMovable, true);
    list->Actualise();
    std::vector<std::pair<int32_t, int32_t>> moving, moved;
    // One handler type serves both events. Each instance writes to the vector its out pointer
    // names, which must be set before connecting.
    struct Recorder : YEventReceiver {
        std::vector<std::pair<int32_t, int32_t>>* out;
        void On(YListEventRecord* r) { out->push_back({r->MoveFrom(), r->MoveTo()}); }
    } stepRecorder, endRecorder;
    stepRecorder.out = &moving;
    endRecorder.out = &moved;
    list->itemsMoving.ConnectHandler(&stepRecorder, &Recorder::On);
    list->itemsMoved.ConnectHandler(&endRecorder, &Recorder::On);

    Press(kLeftDown, 1);
    Press(kMouseMove, 2);
    Press(kMouseMove, 3);
    // Each step names the row where the drag began, so the second is {1, 3} and not {2, 3}. The
    // steps are already recorded here although the queue has not been run.
    EXPECT_EQ(moving, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}}));
    Press(kLeftUp, 3);
    // The final move is checked only after the pending queue has run, so its handler may be called
    // later than the release itself.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(moved, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    // "Row 1" is taken out and put back at index 3, and rows 2 and 3 close up by one. The current
    // index follows the dragged row.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3", "Row 1", "Row 4"}));
    EXPECT_EQ(list->GetCurrentIndex(), 3);

    // A double click followed by a move with the button held does not reorder.
    Press(kLeftDoubleClick, 0);
    Press(kMouseMove, 2);
    Press(kLeftUp, 2);
    EXPECT_EQ(Order()[0], "Row 0");

    // Multi-selection: rows 1 and 3 marked, dragged from 3 to 4 (one down):
    // row 3 goes to 4 first, then row 1 to 2.
    list->SetListFlag(YListControl::kMultiSelect, true);
    // Starts from no marks, as the first drag left its own. Indexes and texts no longer agree:
    // index 1 holds "Row 2" and index 3 holds "Row 1".
    list->SetAllSelected(false, false);
    list->SelectIndex(1, false);
    list->SetItemSelected(3, true, false);
    list->SelectItem(YIntRequest::Value(3), false);
    Press(kLeftDown, 3, kModifierCtrl);
    // Marks row 3 again after the Ctrl press, so that both rows are marked when the move begins,
    // whatever the press did to that mark.
    list->SetItemSelected(3, true, false);
    Press(kMouseMove, 4);
    Press(kLeftUp, 4);
    // Starting from 0, 2, 3, 1, 4: moving index 3 to 4 gives 0, 2, 3, 4, 1, then index 1 to 2
    // gives 0, 3, 2, 4, 1. The marks travel with the rows to 2 and 4.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Row 0", "Row 3", "Row 2", "Row 4", "Row 1"}));
    EXPECT_EQ(Marked(), (std::vector<int32_t>{2, 4}));
    // Whatever the second drag queued is delivered while the recorders still exist. They are
    // locals and the list outlives them, so both are disconnected afterwards.
    YPendingEventQueue::Global().ExecuteAll();
    list->itemsMoving.Disconnect(&stepRecorder);
    list->itemsMoved.Disconnect(&endRecorder);
}

TEST_F(YListControlTests, KeysAndWheelFollowTheListKind) {
    Fill(30);
    // Each entry is a key code, its modifiers, the starting row and the row expected. Page Down
    // moves by the five rows in view: 0 to 5, but 27 + 5 = 32 stops at 29. Left in a single column
    // leaves row 5 alone, yet the list still reports the key as handled.
    const struct {
        int32_t key;
        uint8_t modifiers;
        int32_t from, expected;
    } moves[] = {
        {40, 0, 0, 1}, {38, 0, 0, 0},  {34, 0, 0, 5},  {34, 0, 27, 29},
        {33, 0, 3, 0}, {35, 0, 4, 29}, {36, 0, 12, 0}, {37, 0, 5, 5},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.key);
        // Sets the start for each entry, so the entries do not depend on each other or on their
        // order.
        list->SelectIndex(m.from, false);
        YInputEvent e = KeyDown(m.key, m.modifiers);
        EXPECT_EQ(list->OnEvent(e), 1);
        EXPECT_EQ(list->GetCurrentIndex(), m.expected);
    }
    // Ctrl+A in a single-selection list is the base's.
    YInputEvent all = KeyDown(65, kModifierCtrl);
    // A bare control shows what the base class returns for the same event. The comparison holds
    // without fixing that value here.
    YControl probe(window, YString::Static("probe"));
    EXPECT_EQ(list->OnEvent(all), probe.OnEvent(all));
    EXPECT_FALSE(list->GetRow(1)->IsSelected());
    // The wheel scrolls, except while hovering selects.
    list->SelectIndex(0, false);
    YInputEvent wheel = Event(kMouseWheel, 10, 10);
    // A negative delta scrolls towards the end, so the position grows.
    wheel.WheelDelta = -120;
    list->OnEvent(wheel);
    EXPECT_GT(list->GetScrollBar()->GetPosition(), 0);
    // Back to the top, so that the wheel event under kSelectOnMove would show any scrolling as a
    // position other than 0.
    list->GetScrollBar()->SetPosition(0, false);
    list->SetListFlag(YListControl::kSelectOnMove, true);
    list->OnEvent(wheel);
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), 0);
    // Hovering makes the row under the mouse current.
    Press(kMouseMove, 3);
    EXPECT_EQ(list->GetCurrentIndex(), 3);
}

TEST_F(YListControlTests, ARightPressSelectsAndKeepsTheHelpMenuAwayOnlyOverRows) {
    Fill(4);
    Press(kRightDown, 2);
    EXPECT_EQ(list->GetCurrentIndex(), 2);
    // The point is computed while row 2 exists and the same event is reused below for the empty
    // list, so the two results differ only because of the rows.
    YInputEvent release = Event(kRightUp, Centre(2).x, Centre(2).y);
    EXPECT_EQ(list->OnEvent(release), 1);
    for (YListItemInterface* row : *rows) delete row;
    rows->RemoveAll();
    list->Actualise();
    // Without rows the base handles it (and would open its help menu).
    EXPECT_EQ(list->OnEvent(release), YControl(window, YString()).OnEvent(release));
}

TEST_F(YListControlTests, ChecksToggleOnTheirCellAndFollowTheSelection) {
    Fill(4);
    list->listFlags |= YListBox::kItemChecks;
    // With a fixed size of 10 the cell covers 10 by 10 pixels: it starts at the margin and, in a
    // 20 pixel row, at offset 20 / 2 - 5 = 5.
    list->checkBoxSize = 10;
    const YRect row = list->GetItemRect(1);
    const int32_t cellLeft = row.x1 + list->checkBoxMargin;
    const int32_t cellTop = row.y1 + kRowHeight / 2 - 5;
    // The bottom left pixel of the cell, since offsets 0 to 9 are inside. The press below at
    // cellLeft + 10 is the first column outside.
    YInputEvent onCell = Event(kLeftDown, cellLeft, cellTop + 9);
    list->OnEvent(onCell);
    EXPECT_EQ(list->GetRow(1)->GetCheckState(), 1);
    EXPECT_EQ(list->GetCurrentIndex(), 0) << "a check box press does not select";
    const YBitmap* custom = nullptr;
    EXPECT_EQ(list->GetMouseCursor({cellLeft, cellTop}, custom), 4);
    list->GetRow(2)->SetEnabled(false);
    // The cursor over the cell depends on the row: a disabled row gives another number than an
    // enabled one, though both have a cell there.
    EXPECT_EQ(list->GetMouseCursor({cellLeft, list->GetItemRect(2).y1 + kRowHeight / 2}, custom), 5);
    // Outside the cell's right edge: a plain selection.
    YInputEvent pastCell = Event(kLeftDown, cellLeft + 10, cellTop + 5);
    list->OnEvent(pastCell);
    EXPECT_EQ(list->GetRow(1)->GetCheckState(), 1);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    // A disabled row keeps its check; the third state toggles to 0.
    list->ToggleCheck(2, false);
    EXPECT_EQ(list->GetRow(2)->GetCheckState(), 0);
    list->SetItemCheck(3, 2, false);
    list->ToggleCheck(3, false);
    EXPECT_EQ(list->GetRow(3)->GetCheckState(), 0);
    // Enter on a row with a check box toggles it.
    YInputEvent enter = KeyDown(13);
    list->OnEvent(enter);
    EXPECT_EQ(list->GetRow(1)->GetCheckState(), 0);
}

// A saved selection names its row as it was: "peak" beside "Peak" comes
// back as "peak", and without an exact twin the case does not matter.
TEST_F(YListControlTests, ASavedSelectionFindsItsRowByExactTextBeforeCase) {
    for (const char* text : {"Peak", "peak", "RMS"}) rows->Add(new YTextListItem(YString::FromUtf8(text)));
    list->Actualise();
    // Index 1 is the exact text "peak". A search that ignored case from the start would stop at
    // "Peak", index 0.
    list->SelectIndex(1, false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(list->WriteWindowState(state));
    // Moves the selection elsewhere, so a restore that did nothing would leave 2 and fail the
    // check.
    list->SelectIndex(2, false);
    list->RestoreWindowState(state);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    // Renames the saved row, so no exact match is left and the search falls back to "Peak" at
    // index 0.
    static_cast<YTextListItem*>((*rows)[1])->label.SetText(YString::Static("PEAKS"));
    list->SelectIndex(2, false);
    list->RestoreWindowState(state);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YListControlTests, TheStateNamesRowsByTextAndSurvivesReordering) {
    Fill(5);
    list->listFlags |= YListBox::kItemChecks;
    list->SetListFlag(YListControl::kMultiSelect, true);
    list->SelectIndex(3, false);
    list->SetItemSelected(1, true, false);
    // Two different non-zero check states are saved, 2 and 1, so the restore must bring back the
    // value and not merely that a row was checked.
    list->SetItemCheck(1, 2, false);
    list->SetItemCheck(4, 1, false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(list->WriteWindowState(state));
    EXPECT_EQ(YAttributeAccess::Find(state, "selected")->GetString().ToUtf8(), "Row 3");

    // The rows are reordered and all marks cleared; a restore finds them by
    // text and posts events only for the rows it marks.
    rows->Add((*rows)[0]);
    rows->RemoveAt(0, false);
    std::swap((*rows)[0], (*rows)[3]);
    // Marks every row, so the restore must also clear: "Row 0", "Row 2" and "Row 4" are not marked
    // in the state and have to lose their marks.
    list->SetAllSelected(true, false);
    list->SetItemCheck(0, 1, false);
    int32_t checkEvents = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(YListEventRecord*) { ++*count; }
    } counter;
    counter.count = &checkEvents;
    // Connected after the changes above, so the count starts with what the restore causes.
    list->checkChanged.ConnectHandler(&counter, &Counter::On);
    list->RestoreWindowState(state);
    // The check events are posted, so the count is complete only once the queue has run.
    YPendingEventQueue::Global().ExecuteAll();
    std::vector<std::pair<std::string, std::pair<int32_t, bool>>> got;
    for (int32_t i = 0; i < list->Count(); ++i) {
        YString id;
        list->GetRow(i)->GetIdText(id);
        got.push_back({id.ToUtf8(), {list->GetRow(i)->GetCheckState(), list->GetRow(i)->IsSelected()}});
    }
    // Sorted by text, because the row order was changed and is not what is compared here.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::pair<int32_t, bool>>>{
                       {"Row 0", {0, false}},
                       {"Row 1", {2, true}},
                       {"Row 2", {0, false}},
                       {"Row 3", {0, true}},
                       {"Row 4", {1, false}},
                   }));
    // One event each for "Row 1" with 2 and "Row 4" with 1, the two rows whose saved check is not
    // zero.
    EXPECT_EQ(checkEvents, 2);
    YString current;
    list->GetRow(list->GetCurrentIndex())->GetIdText(current);
    EXPECT_EQ(current.ToUtf8(), "Row 3");
    list->checkChanged.Disconnect(&counter);

    // A single-selection list without checks saves only the current row.
    YListControl plain(window, YString::Static("plain"));
    plain.itemSource = new YListInterfaceArray(new YArray<YListItemInterface*>, true);
    auto* entries = static_cast<YListInterfaceArray*>(plain.itemSource)->GetEntries();
    entries->Add(new YTextListItem(YString::Static("a")));
    entries->Add(new YTextListItem(YString()));
    plain.Actualise();
    // The row holds a check state, but the list does not have kItemChecks, so no item element is
    // written for it.
    plain.GetRow(0)->SetCheckState(1);
    YXMLItem plainState(YString::Static("state"));
    plain.WriteWindowState(plainState);
    EXPECT_EQ(YAttributeAccess::Find(plainState, "selected")->GetString().ToUtf8(), "a");
    EXPECT_EQ(plainState.FindSubItem(YString::Static("item")), nullptr);
    // With no exact "A" the search accepts "a". A row without text cannot be named: the last
    // lookup gives -1 although row 1 has none.
    EXPECT_EQ(plain.FindItemByIdText(YString::Static("A")), 0);
    EXPECT_EQ(plain.FindItemByIdText(YString()), -1);
}

TEST_F(YListControlTests, ADescribedListReadsItsRowsAndIgnoresBadIndexes) {
    const struct {
        const char* selected;
        int32_t expected;
    } cases[] = {{"1", 1}, {"5", 0}, {"-3", 0}, {"2147483647", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        YXMLItem element(YString::Static("listbox"));
        for (const char* text : {"Alpha", "Beta", "Gamma"}) {
            YXMLItem& item = element.AddSubItem(YString::Static("item"));
            YAttributeAccess::SetText(item, "text", YString::FromUtf8(text));
        }
        YAttributeAccess::SetText(*element.GetFirstSubItem(), "check", YString::Static("1"));
        YAttributeAccess::SetText(*element.GetFirstSubItem()->GetNext(), "enabled", YString::Static("0"));
        YAttributeAccess::SetText(element, "selected", YString::FromUtf8(c.selected));
        YAttributeAccess::SetText(element, "checkboxes", YString::Static("1"));
        YAttributeAccess::SetText(element, "multiselect", YString::Static("1"));
        auto* described = new YDescribedListControl(window, YString::Static("described"));
        described->ReadAttributes(element);
        // Stops the test here if the count is wrong, because the lines below read rows 0 to 2 by
        // index.
        ASSERT_EQ(described->Count(), 3);
        YString id;
        described->GetRow(2)->GetIdText(id);
        EXPECT_EQ(id.ToUtf8(), "Gamma");
        EXPECT_EQ(described->GetRow(0)->GetCheckState(), 1);
        EXPECT_FALSE(described->GetRow(1)->IsEnabled());
        EXPECT_EQ(described->GetCurrentIndex(), c.expected);
        EXPECT_TRUE(described->HasListFlag(YListControl::kMultiSelect));
        EXPECT_TRUE(described->listFlags & YListBox::kItemChecks);
        // Reading leaves the description intact: its three item elements are still there.
        EXPECT_EQ(element.GetSubItemCount(), 3);
        // Each pass deletes its control, so the window does not gather one per case.
        delete described;
    }
}

TEST_F(YListControlTests, HostileStateKeepsTheListWithinItsRows) {
    Fill(3);
    list->listFlags |= YListBox::kItemChecks;
    list->SelectIndex(1, false);
    YXMLItem state(YString::Static("state"));
    YAttributeAccess::SetText(state, "selected", YString::Static("nowhere"));
    // All four entries name the same row: negative, too large for an int, not a number, and in
    // range. The checks below require a state from 0 to 3 and not a particular one.
    for (const char* check : {"-7", "99999999999", "nan", "3"}) {
        YXMLItem& item = state.AddSubItem(YString::Static("item"));
        YAttributeAccess::SetText(item, "id", YString::Static("Row 2"));
        YAttributeAccess::SetText(item, "check", YString::FromUtf8(check));
    }
    // An entry without an id names no row; the restore has to pass over it.
    YXMLItem& stray = state.AddSubItem(YString::Static("item"));
    YAttributeAccess::SetText(stray, "check", YString::Static("1"));
    list->RestoreWindowState(state);
    // No row is called "nowhere", so the current row stays as it was instead of falling back to
    // the first.
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_GE(list->GetRow(2)->GetCheckState(), 0);
    EXPECT_LE(list->GetRow(2)->GetCheckState(), 3);
    // Requests just outside 0 to 2 are ignored, not clamped: clamping would have given 0 or 2
    // instead of 1.
    list->SelectItem(YIntRequest::Value(-1), false);
    list->SelectItem(YIntRequest::Value(3), false);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
}

TEST_F(YListControlTests, AnOwnerCanBindTheCurrentRowToItsVariable) {
    Fill(5);
    int32_t owned = 3;
    // Binding works both ways: the list takes its current row from the variable, 3, and a later
    // press writes the new index back and sets the link's changed flag.
    list->SelectItem(YIntRequest::Bind(&owned), false);
    EXPECT_EQ(list->GetCurrentIndex(), 3);
    Press(kLeftDown, 1);
    EXPECT_EQ(owned, 1);
    EXPECT_TRUE(list->GetCurrentLink().changed);
    // A request with a null pointer ends the binding, so the next press moves the list but leaves
    // owned at 1. It also has to end before owned, a local, goes out of scope while the list lives
    // on.
    list->SelectItem(YIntRequest{0, nullptr, false}, false);
    Press(kLeftDown, 4);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(list->GetCurrentIndex(), 4);
}

TEST_F(YListControlTests, SeparatorsJoinOnlyNonEmptyListsOfStandardRows) {
    YListControl menuLike(window, YString::Static("menu"));
    auto* entries = new YArray<YListItem*>;
    menuLike.itemSource = new YListItemArray(entries, true);
    // On an empty list there is nothing to separate, so no row is added.
    menuLike.AddSeparator();
    EXPECT_EQ(menuLike.Count(), 0);
    entries->Add(YListItem::FromTextAndIcon(YString::Static("Copy"), -1, 1, false));
    menuLike.AddSeparator();
    ASSERT_EQ(menuLike.Count(), 2);
    // The separator is an ordinary row of the source that counts towards Count() but is disabled.
    EXPECT_FALSE(menuLike.GetRow(1)->IsEnabled());
    // Text rows are not standard rows: nothing is added.
    Fill(1);
    list->AddSeparator();
    EXPECT_EQ(list->Count(), 1);
}

} // namespace YListControlTestsDetail
