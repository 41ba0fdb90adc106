/*
 * Runs lists and a tree in a real window under an X server and checks them through mouse, keyboard
 * and captured pixels. The fixture places two lists and a tree in one embedded window. Tests send
 * input to the X server through the host and then pump, because nothing reaches a control until
 * its events have been processed. Points are computed from the controls' own rectangles plus their
 * position in the window, since the row height comes from the font. Handlers for moves and
 * selection changes arrive during pumping, so tests wait for them with a condition.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YTextListItem.h"
#include "gui/controls/YTreeControl.h"
#include "platform/X11TestInput.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YTestPaths.h"

using namespace YControlsTest;

namespace YListScreenTestsDetail {

constexpr unsigned long kShift = 0xffe1, kDown = 0xff54, kRight = 0xff53, kEnd = 0xff57;

// Texts are the prefix followed by the row number. The source owns the array and its rows. No row
// height is set here, so it is measured when the window is shown.
YListControl* MakeList(YControl* parent, int32_t rows, const char* prefix) {
    auto* list = new YListControl(parent, YString::Static("list"));
    auto* entries = new YArray<YListItemInterface*>;
    for (int32_t i = 0; i < rows; ++i)
        entries->Add(new YTextListItem(YString::FromUtf8((prefix + std::to_string(i)).c_str())));
    list->itemSource = new YListInterfaceArray(entries, true);
    return list;
}

// Returns the node as added to its parent, so calls can be nested: "Soft" is created directly
// under "Vocals" that way.
YTreeNode* Node(YTreeNode* parent, const char* text, bool open, int32_t check = 0) {
    auto* node = new YTreeNode;
    node->label.SetText(YString::FromUtf8(text));
    node->SetOpen(open);
    node->SetCheckState(check);
    return parent->AddChild(node);
}

// Pixels whose channels differ by more than 24.
int32_t Differences(const YBitmap& a, const YBitmap& b) {
    int32_t count = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            for (int32_t shift : {0, 8, 16})
                if (std::abs(int32_t((a.At(x, y) >> shift) & 0xFF) - int32_t((b.At(x, y) >> shift) & 0xFF)) >
                    24) {
                    ++count;
                    break;
                }
    return count;
}

// A three-column list, a multi-selection list with check boxes and a tree
// with lines, expanders and check boxes in one 400 by 300 window.
class YListScreenTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test touches the window
        // or the controls when there is no server.
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{400, 300});
        YControl* root = window->root;
        columns = window->Place(MakeList(root, 40, "Band "), {10, 10}, {250, 100});
        columns->columnCount = 3;
        multi = window->Place(MakeList(root, 8, "Preset "), {270, 10}, {120, 150});
        multi->SetListFlag(YListControl::kMultiSelect, true);
        multi->listFlags |= YListBox::kItemChecks;
        tree = window->Place(new YTreeControl(root, YString::Static("tree")), {10, 120}, {250, 170});
        tree->listFlags |= YListBox::kItemChecks;
        YTreeNode* top = tree->MakeRoot();
        top->label.SetText(YString::Static("Presets"));
        // Only "Factory" is opened here. "Vocals" and "User" start closed, so "Soft" and "Mine"
        // exist but have no row until their parents are expanded.
        YTreeNode* factory = Node(top, "Factory", true);
        Node(factory, "Drums", false);
        Node(Node(factory, "Vocals", false), "Soft", false, 1);
        YTreeNode* user = Node(top, "User", false);
        Node(user, "Mine", false);
        Node(top, "Imported", false, 1);
        ASSERT_TRUE(window->Show());
        // Lets the new window appear and paint, so that rows are measured before a test computes
        // points from them.
        host.Pump(200);
    }
    // The window lives inside the host, so it is released first, while the host still exists.
    void TearDown() override { window.reset(); }
    // The host point in the middle of a row of a list.
    YPoint Centre(YListControl* list, int32_t index) {
        const YRect r = list->GetItemRect(index);
        return {list->totalPosition.x + (r.x1 + r.x2) / 2, list->totalPosition.y + (r.y1 + r.y2) / 2};
    }
    // Row counts the visible rows from 0, and x is measured from the tree's left edge, such as
    // LineX for an expander. The scroll position is subtracted, so the point follows a scrolled
    // tree.
    YPoint TreeRow(int32_t row, int32_t x) {
        return {tree->totalPosition.x + x, tree->totalPosition.y + tree->clientRect.y1 +
                                               row * tree->rowHeight + tree->rowHeight / 2 -
                                               tree->GetScrollBar()->GetPosition()};
    }
    // The pump afterwards lets the control handle the click before the test reads any result.
    void Click(YPoint p) {
        host.Click(p.x, p.y);
        host.Pump(80);
    }
    void Key(unsigned long key) {
        host.Key(key);
        host.Pump(80);
    }
    std::vector<int32_t> Marked(YListControl* list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (list->GetRow(i)->IsSelected()) out.push_back(i);
        return out;
    }
    // Joins the labels of the rows now visible, from top to bottom. Children of a closed node are
    // missing, which is how the tests see nodes open and close.
    std::string TreeRows() {
        std::string out;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            out += (out.empty() ? "" : " ") + tree->GetRowNode(i)->label.GetText().ToUtf8();
        return out;
    }

    YX11TestHost host{400, 300};
    std::unique_ptr<YEmbeddedWindow> window;
    YListControl* columns = nullptr;
    YListControl* multi = nullptr;
    YTreeControl* tree = nullptr;
};

TEST_F(YListScreenTests, MouseAndKeysSelectInListsAndTreesOnTheScreen) {
    // The rows were measured from the font, the three-column list scrolls.
    ASSERT_GT(columns->rowHeight, 0);
    EXPECT_TRUE(columns->GetScrollBar()->IsShown());
    EXPECT_GT(columns->GetScrollBar()->GetMax(), columns->GetScrollBar()->GetPageSize());

    Click(Centre(columns, 4));
    EXPECT_EQ(columns->GetCurrentIndex(), 4);
    Key(kRight);
    // From 4, Right goes to 5 and Down adds a line of three: 5 + 3 = 8.
    Key(kDown);
    EXPECT_EQ(columns->GetCurrentIndex(), 8);
    Key(kEnd);
    EXPECT_EQ(columns->GetCurrentIndex(), 39);
    EXPECT_GT(columns->GetScrollBar()->GetPosition(), 0);

    // Click, then Shift+click, in the multi-selection list.
    Click(Centre(multi, 1));
    // Shift is held by separate key events, as a click carries no modifier of its own. It has to
    // be released again, or the later clicks would also extend the range.
    X11TestInput::Key(host.Display(), kShift, true);
    Click(Centre(multi, 4));
    X11TestInput::Key(host.Display(), kShift, false);
    host.Pump(50);
    EXPECT_EQ(Marked(multi), (std::vector<int32_t>{1, 2, 3, 4}));
    // The check box cell of a row checks it, and every marked row with it.
    const YRect cell = multi->GetItemRect(2);
    // Aims at the middle of the check box in row 2. That row is one of the four marked, so rows 1
    // to 4 are all checked and the rest stay at 0.
    Click({multi->totalPosition.x + cell.x1 + multi->checkBoxMargin + multi->checkBoxSize / 2,
           Centre(multi, 2).y});
    for (int32_t i = 0; i < multi->Count(); ++i)
        EXPECT_EQ(multi->GetRow(i)->GetCheckState(), i >= 1 && i <= 4 ? 1 : 0) << i;

    // The tree: the expander of "User" opens it, a click on "Drums" selects.
    EXPECT_EQ(TreeRows(), "Presets Factory Drums Vocals User Imported");
    // Visible rows count from "Presets" at 0, so 4 is "User". After it opens, "Mine" takes row 5
    // and "Imported" moves to 6.
    Click(TreeRow(4, tree->LineX(tree->GetRowNode(4))));
    EXPECT_EQ(TreeRows(), "Presets Factory Drums Vocals User Mine Imported");
    Click(TreeRow(2, tree->LabelX(tree->GetRowNode(2)) + 40));
    EXPECT_EQ(tree->GetCurrentNode()->label.GetText().ToUtf8(), "Drums");
    Click(TreeRow(3, tree->LineX(tree->GetRowNode(3))));
    EXPECT_EQ(TreeRows(), "Presets Factory Drums Vocals Soft User Mine Imported");
    Click(TreeRow(1, tree->LineX(tree->GetRowNode(1))));
    EXPECT_EQ(TreeRows(), "Presets Factory User Mine Imported");
    // Closing "Factory" hides the current row "Drums", and the selection passes to the closed
    // node.
    EXPECT_EQ(tree->GetCurrentNode()->label.GetText().ToUtf8(), "Factory");
    // Opens "Factory" again: the line check below uses row 2 as one of its children, and the
    // reference picture shows the tree open.
    Click(TreeRow(1, tree->LineX(tree->GetRowNode(1))));

    host.Pump(200);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "ListsAndTree");
    // The current row of the single list and the marked rows are lit; an
    // unmarked row is not.
    const YPoint current = Centre(columns, 39), marked = Centre(multi, 3), plain = Centre(multi, 6);
    // Sampled one pixel below the row's top edge, away from the text in the middle, so the
    // background there must have been painted over by the selection.
    EXPECT_NE(shot.At(current.x, current.y - columns->rowHeight / 2 + 1), kBackground);
    // Both points have the same offset within their rows, so the mark and not the position
    // accounts for the difference.
    EXPECT_NE(shot.At(marked.x + 40, marked.y), shot.At(plain.x + 40, plain.y));
    // The tree's connector line runs down beside "Factory"'s children.
    const int32_t lineX = tree->totalPosition.x + tree->LineX(tree->GetRowNode(2));
    EXPECT_TRUE(Differs(shot, {lineX, TreeRow(2, 0).y - 2, lineX, TreeRow(2, 0).y + 2}, kBackground));

    // The sheet as it was checked by eye (rows, marks, check boxes, lines
    // and expanders): texts may differ by a few pixels between font builds.
    const std::string kept = YTestSourcePath("gui/controls/tests/data/ListsAndTree.png");
    YBitmap sheet;
    ASSERT_NO_THROW(LoadPNGFile(sheet, YString::FromUtf8(kept))) << kept;
    // Equal sizes are asserted first, because Differences reads both pictures with the dimensions
    // of the first.
    ASSERT_EQ(sheet.GetWidth(), shot.GetWidth());
    ASSERT_EQ(sheet.GetHeight(), shot.GetHeight());
    // The limit is half a percent of the pixels: 400 * 300 / 200 = 600.
    EXPECT_LT(Differences(shot, sheet), shot.GetWidth() * shot.GetHeight() / 200);
}

TEST_F(YListScreenTests, ARowRemovedWhileSelectedHandsTheSelectionOn) {
    Click(Centre(multi, 7));
    ASSERT_EQ(multi->GetCurrentIndex(), 7);
    auto* source = static_cast<YListInterfaceArray*>(multi->itemSource);
    // The row is deleted, taken out of the array and the list refreshed without a pump in between.
    // No event or paint can meet the deleted row that way.
    delete (*source->GetEntries())[7];
    source->GetEntries()->RemoveAt(7, false);
    multi->Actualise();
    host.Pump(100);
    // Index 7 no longer exists, so the last row, 6, becomes current and is marked as well.
    EXPECT_EQ(multi->GetCurrentIndex(), 6);
    EXPECT_EQ(Marked(multi), std::vector<int32_t>{6});
    // A press below the last row selects nothing and reads no row.
    Click(Centre(multi, 6));
    // One row height below the middle of the last row, where the list has no row.
    Click({Centre(multi, 6).x, Centre(multi, 6).y + multi->rowHeight});
    EXPECT_EQ(multi->GetCurrentIndex(), 6);
}

// Records the reordering steps and the final move.
struct YMoveRecorder : YEventReceiver {
    std::vector<std::pair<int32_t, int32_t>> steps, moves;
    void OnStep(YListEventRecord* r) { steps.push_back({r->MoveFrom(), r->MoveTo()}); }
    void OnMoved(YListEventRecord* r) { moves.push_back({r->MoveFrom(), r->MoveTo()}); }
};

TEST_F(YListScreenTests, DraggingARowWithTheMouseReordersTheList) {
    YListControl* presets = window->Place(MakeList(window->root, 6, "Take "), {270, 170}, {120, 120});
    presets->SetListFlag(YListControl::kItemMovable, true);
    // The list was added after the window was shown, so it needs a layout and a pump before its
    // row rectangles can be used.
    window->root->Relayout();
    host.Pump(100);
    YMoveRecorder recorder;
    presets->itemsMoving.ConnectHandler(&recorder, &YMoveRecorder::OnStep);
    presets->itemsMoved.ConnectHandler(&recorder, &YMoveRecorder::OnMoved);
    const YPoint from = Centre(presets, 1), over2 = Centre(presets, 2), over3 = Centre(presets, 3);
    host.MoveTo(from.x, from.y);
    host.Pump(50);
    host.Button(1, true);
    host.Pump(80);
    host.MoveTo(over2.x, over2.y);
    // Pumping between the moves lets the list see the mouse over row 2 and row 3 separately, which
    // gives the two steps {1, 2} and {1, 3}.
    host.Pump(80);
    host.MoveTo(over3.x, over3.y);
    host.Pump(80);
    host.Button(1, false);
    // Waits on the recorder, since the final move may be delivered some time after the button is
    // released.
    host.Pump(3000, [&] { return !recorder.moves.empty(); });
    EXPECT_EQ(recorder.steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}}));
    EXPECT_EQ(recorder.moves, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    std::vector<std::string> order;
    for (int32_t i = 0; i < presets->Count(); ++i) {
        YString id;
        presets->GetRow(i)->GetIdText(id);
        order.push_back(id.ToUtf8());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Take 0", "Take 2", "Take 3", "Take 1", "Take 4", "Take 5"}));
    EXPECT_EQ(presets->GetCurrentIndex(), 3);
    // The recorder is a local, while the list lives until the window goes, so it is disconnected
    // first.
    presets->itemsMoving.Disconnect(&recorder);
    presets->itemsMoved.Disconnect(&recorder);
}

// Deletes the list when its selection changes.
struct YListDestroyer : YEventReceiver {
    YListControl* list = nullptr;
    bool done = false;
    // Deletes the sender while its own event is being handled. The pointer is cleared, so a
    // further call would delete nothing, and done tells the test that the handler ran.
    void OnSelection(YControlRecord*) {
        delete list;
        list = nullptr;
        done = true;
    }
};

TEST_F(YListScreenTests, AListDestroyedFromItsOwnHandlerLeavesTheWindowWorking) {
    YListDestroyer destroyer;
    destroyer.list = columns;
    columns->selectionChanged.ConnectHandler(&destroyer, &YListDestroyer::OnSelection);
    // Uses the host directly and waits for the handler, with no fixed pump in between. The point
    // is computed before the click because the list may be gone afterwards.
    host.Click(Centre(columns, 2).x, Centre(columns, 2).y);
    host.Pump(3000, [&] { return destroyer.done; });
    ASSERT_TRUE(destroyer.done);
    // The fixture's pointer would otherwise still refer to the deleted list.
    columns = nullptr;
    // The window goes on taking input and painting.
    Click(Centre(multi, 2));
    EXPECT_EQ(multi->GetCurrentIndex(), 2);
    host.Pump(100);
    // The point lies inside the area the deleted list covered, 10 to 260 across and 10 to 110
    // down, so the window has painted its background there.
    EXPECT_EQ(host.Capture().At(100, 40), kBackground);
}

} // namespace YListScreenTestsDetail

namespace YListScreenTestsDetail {

// A plain click (XTest) on another, already marked row: the list in the
// window clears the other marks; a list that is its own top-level window
// (as a menu is) keeps them.
TEST_F(YListScreenTests, AListOfItsOwnWindowKeepsItsMarksOnAClickOnAMarkedRow) {
    // Row 1 is current and rows 1 and 3 are marked, so the click lands on a row that is marked but
    // not current.
    multi->SelectIndex(1, false);
    multi->SetItemSelected(1, true, false);
    multi->SetItemSelected(3, true, false);
    Click(Centre(multi, 3));
    EXPECT_FALSE(multi->GetRow(1)->IsSelected());

    // With the context control as parent instead of the window's root, the list can be opened as a
    // window of its own.
    YControl* context = window->root->GetModule()->GetContextControl();
    YListControl* own = MakeList(context, 6, "Scheme ");
    own->SetListFlag(YListControl::kMultiSelect, true);
    own->Clear(YControlFlag::AutoSaveState);
    own->OpenWindow(nullptr, YString::Static("Schemes"), true, {500, 100}, {200, 150}, false);
    own->ShowWindow();
    host.Pump(500);
    own->SelectIndex(1, false);
    own->SetItemSelected(1, true, false);
    own->SetItemSelected(3, true, false);
    const YRect r = own->GetItemRect(3);
    // The point is relative to the root window, so the list's own position is added. The host's
    // Click cannot be used, as this list lies outside the host.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(), own->position.x + (r.x1 + r.x2) / 2,
                         own->position.y + (r.y1 + r.y2) / 2);
    host.Pump(100);
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
    // Press and release were sent together without a pump, so the wait is for their effect: row 3
    // becoming current.
    host.Pump(2000, [&] { return own->GetCurrentIndex() == 3; });
    EXPECT_EQ(own->GetCurrentIndex(), 3);
    EXPECT_EQ(Marked(own), (std::vector<int32_t>{1, 3}));
    // The list does not belong to the fixture's window, so the test deletes it itself.
    delete own;
}

} // namespace YListScreenTestsDetail
