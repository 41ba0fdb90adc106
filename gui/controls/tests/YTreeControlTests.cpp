/*
 * The tests build one fixed tree in an open window, send synthetic mouse and key events to the
 * tree's OnEvent or call its methods, and compare the outcome as text: the row labels from top to
 * bottom, and the label of the current node. The fixture makes the window and tree anew for each
 * test, so a test may reshape the tree freely. Open flags and children changed directly on the
 * nodes reach the rows through Refresh, which the tests call before they rely on such rows. The
 * state tests write the tree into an XML item, rearrange or close the nodes and then restore from
 * that item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YTreeControl.h"
#include "gui/core/YAttributeAccess.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace YTreeControlTestsDetail {

// Every item, attribute and value below an element, as one text.
std::string Dump(const YXMLItem& item) {
    // An element "item" with two attributes and one child "item" with one attribute becomes
    // "item(2:item(1:))".
    std::string out = item.GetName().ToUtf8() + "(" + std::to_string(item.GetAttributeCount()) + ":";
    // The loop follows the sibling chain and the recursion goes down, so both the order and the
    // nesting of the elements show in the text.
    for (YXMLItem* e = item.GetFirstSubItem(); e; e = e->GetNext()) out += Dump(*e);
    return out + ")";
}

// RowPoint computes with this height, so SetUp must give the tree the same one.
constexpr int32_t kRowHeight = 18;

YInputEvent Event(int32_t type, int32_t x, int32_t y) {
    YInputEvent e;
    e.Type = type;
    e.X = x;
    e.Y = y;
    return e;
}
// Keys carry the position 0, 0, since the tests address them to the current node and not to a
// place.
YInputEvent KeyDown(int32_t code) {
    YInputEvent e = Event(kKeyDown, 0, 0);
    e.KeyCode = code;
    return e;
}

// The node is handed to the parent at once and the tests never delete it themselves. Nodes start
// closed unless open is passed, so their children exist in the tree without being rows.
YTreeNode* Node(YTreeNode* parent, const char* text, bool open = false) {
    auto* node = new YTreeNode;
    node->label.SetText(YString::FromUtf8(text));
    node->SetOpen(open);
    return parent->AddChild(node);
}

// A 200 by 180 tree in a laid-out window:
// root / A (B (B1, B2), C), D (E), F
class YTreeControlTests : public ::testing::Test {
protected:
    // The order matters: the tree gets its size, row height and nodes first, then the window is
    // opened, shown and laid out. RowPoint, LabelX and the row list depend on that layout.
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        tree = new YTreeControl(window, YString::Static("tree"));
        tree->Clear(YControlFlag::GrowToMinimal);
        tree->size = {200, 180};
        tree->itemHeight = kRowHeight;
        // With this flag the 18 set above counts as pixels, which the arithmetic in RowPoint
        // needs.
        tree->listFlags |= YListBox::kHeightsInPixels;
        YTreeNode* root = tree->MakeRoot();
        root->label.SetText(YString::Static("root"));
        // A is the one node opened here. B and D stay closed, so B1, B2 and E are hidden and the
        // tests begin with six rows.
        YTreeNode* a = Node(root, "A", true);
        YTreeNode* b = Node(a, "B");
        Node(b, "B1");
        Node(b, "B2");
        Node(a, "C");
        YTreeNode* d = Node(root, "D");
        Node(d, "E");
        Node(root, "F");
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        window->Relayout();
    }
    // Only the window is deleted; the tree was created as its child.
    void TearDown() override { delete window; }
    // Labels are joined in row order with one space between them, so a closed branch shows up as
    // missing names.
    std::string Rows() {
        std::string out;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            out += (out.empty() ? "" : " ") + tree->GetRowNode(i)->label.GetText().ToUtf8();
        return out;
    }
    // Searches the nodes themselves and not the rows, so hidden nodes are found too. The
    // comparison respects case. The stack takes the last child first, so of two equal labels under
    // one parent the later one is returned. Callers use the result unchecked, so the label must
    // exist.
    YTreeNode* Find(const char* text) {
        std::vector<YTreeNode*> stack{tree->GetRootNode()};
        while (!stack.empty()) {
            YTreeNode* n = stack.back();
            stack.pop_back();
            if (n->label.GetText().ToUtf8() == text) return n;
            for (YTreeNode* c : n->children) stack.push_back(c);
        }
        return nullptr;
    }
    // Gives the vertical middle of a row, less the scroll position. With the client area starting
    // at 0 and no scrolling, row 2 lies at 2 * 18 + 9 = 45. The x is passed through, as it decides
    // which zone of the row is hit.
    YPoint RowPoint(int32_t row, int32_t x) {
        return {x, tree->clientRect.y1 + row * kRowHeight + kRowHeight / 2 -
                       tree->GetScrollBar()->GetPosition()};
    }
    // Sends the press alone, without a release, so what the tests see has happened on the press.
    void ClickAt(YPoint p, int32_t type = kLeftDown) {
        YInputEvent e = Event(type, p.x, p.y);
        tree->OnEvent(e);
    }
    // No current node and a current node without a label both give an empty string.
    std::string Current() {
        return tree->GetCurrentNode() ? tree->GetCurrentNode()->label.GetText().ToUtf8() : "";
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YTreeControl* tree = nullptr;
};

// From the root to A, one level down, the label moves from 16 to 30, so by 14 pixels.
TEST_F(YTreeControlTests, LevelsPlaceLabelsLinesAndExpandersAndTheRowsFollowOpenNodes) {
    EXPECT_EQ(Rows(), "root A B C D F");
    const int32_t left = tree->clientRect.x1;
    EXPECT_EQ(tree->LabelX(tree->GetRootNode()), left + 16);
    EXPECT_EQ(tree->LineX(tree->GetRootNode()), left + 7);
    EXPECT_EQ(tree->LabelX(Find("A")), left + 30);
    // A press in the expander cell of B opens it; the cell's ends count.
    const YTreeNode* b = Find("B");
    // This is the right end of the cell, the x at which the label zone starts. Row 2 is B, and it
    // stays row 2 when its children appear below it.
    ClickAt(RowPoint(2, tree->LabelX(b)));
    EXPECT_EQ(Rows(), "root A B B1 B2 C D F");
    // The left end of the same cell, one indent before the label, closes B again.
    ClickAt(RowPoint(2, tree->LabelX(b) - tree->indent));
    EXPECT_EQ(Rows(), "root A B C D F");
    // Closing a node above the current one makes it current.
    ClickAt(RowPoint(2, tree->LabelX(b) + 40), kLeftDoubleClick);
    // The row numbers and the key step below count on B being open, so the test stops here if it
    // is not.
    ASSERT_EQ(Rows(), "root A B B1 B2 C D F");
    // Key 40 is the down arrow. It goes from B, which the double click made current, to its first
    // child.
    YInputEvent down = KeyDown(40);
    tree->OnEvent(down);
    EXPECT_EQ(Current(), "B1");
    // Row 1 is A. Closing it hides B1, the current node two levels below, and the selection moves
    // up to A itself and not to B, which is hidden as well.
    ClickAt(RowPoint(1, tree->LabelX(Find("A"))));
    EXPECT_EQ(Rows(), "root A D F");
    EXPECT_EQ(Current(), "A");
}

TEST_F(YTreeControlTests, KeysStopAtTheEnds) {
    // A null start means the whole tree, and the last argument carries the change down through
    // deeper levels.
    tree->OpenBelow(nullptr, true, true);
    EXPECT_EQ(Rows(), "root A B B1 B2 C D E F");
    // The keys are 38 up, 40 down, 36 home, 35 end, 33 page up and 34 page down. The nine rows
    // take 9 * 18 = 162 pixels of a tree 180 high, so one page is expected to reach from one end
    // to the other.
    const struct {
        int32_t key;
        const char* from;
        const char* to;
    } cases[] = {
        {38, "root", "root"}, {40, "root", "A"}, {35, "A", "F"},    {40, "F", "F"},
        {34, "F", "F"},       {36, "F", "root"}, {33, "F", "root"}, {34, "root", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        // Starting from a fresh selection keeps the cases independent of each other's order.
        tree->SelectRow(tree->RowOf(Find(c.from)), false);
        YInputEvent e = KeyDown(c.key);
        // The key counts as handled even where the current node cannot move any further.
        EXPECT_EQ(tree->OnEvent(e), 1);
        EXPECT_EQ(Current(), c.to);
    }
    // Enter closes and opens.
    tree->SelectRow(tree->RowOf(Find("D")), false);
    // Key 13 toggles the current node: D is open here, so the first press hides E and the second
    // shows it again.
    YInputEvent enter = KeyDown(13);
    tree->OnEvent(enter);
    EXPECT_EQ(Rows(), "root A B B1 B2 C D F");
    tree->OnEvent(enter);
    EXPECT_EQ(Rows(), "root A B B1 B2 C D E F");
    // Closing below a node closes only its children; deeper levels keep
    // their flags and show again when their parent opens.
    Node(Find("B1"), "B1a");
    Find("B1")->SetOpen(true);
    tree->OpenBelow(Find("A"), false, false);
    EXPECT_FALSE(Find("B")->IsOpen());
    EXPECT_TRUE(Find("B1")->IsOpen());
}

TEST_F(YTreeControlTests, AHiddenRootListsEveryChildOfIt) {
    // The complement is an int, so it is cast back to the width of the options before the mask is
    // applied.
    tree->treeOptions &= uint8_t(~YTreeControl::kShowRoot);
    tree->Refresh();
    EXPECT_EQ(Rows(), "A B C D F");
    // Without a root row A takes the place of the first level: 16 instead of the 30 it has under a
    // visible root.
    EXPECT_EQ(tree->LabelX(Find("A")), tree->clientRect.x1 + 16);
}

TEST_F(YTreeControlTests, ChecksToggleAloneAndOnlyOnEnabledNodes) {
    tree->listFlags |= YListBox::kItemChecks;
    // A fixed size gives the click zone known ends, from LabelX to LabelX + 12.
    tree->checkBoxSize = 12;
    YTreeNode* a = Find("A");
    const int32_t x = tree->LabelX(a);
    // The zone includes both ends.
    ClickAt(RowPoint(1, x + tree->checkBoxSize));
    EXPECT_EQ(a->GetCheckState(), 1);
    // Neither the child B nor the parent root follows the check set on A.
    EXPECT_EQ(Find("B")->GetCheckState(), 0);
    EXPECT_EQ(tree->GetRootNode()->GetCheckState(), 0);
    // A toggle from state 2 goes to 0, not on to another checked state.
    a->SetCheckState(2);
    tree->ToggleCheck(a);
    EXPECT_EQ(a->GetCheckState(), 0);
    YTreeNode* c = Find("C");
    // A disabled node refuses the toggle even when it is called directly and not through a click.
    c->SetFlag(YTreeNode::kEnabled, false);
    tree->ToggleCheck(c);
    EXPECT_EQ(c->GetCheckState(), 0);
    // Space checks the current node when it has a check box.
    tree->SelectRow(tree->RowOf(Find("D")), false);
    // Key 32 is the space bar.
    YInputEvent space = KeyDown(32);
    tree->OnEvent(space);
    EXPECT_EQ(Find("D")->GetCheckState(), 1);
}

TEST_F(YTreeControlTests, TheStateKeepsPathsByLabelAndSurvivesReorderedChildren) {
    tree->listFlags |= YListBox::kItemChecks;
    // B is closed, so the checked B2 is not a row. The saved state must come from the nodes and
    // not from the visible list.
    YTreeNode* leaf = Find("B2");
    leaf->SetCheckState(1);
    // The path to a node is made of labels, so a node without one cannot be named in it, checked
    // or not.
    Node(Find("B"), "")->SetCheckState(1);
    tree->SelectRow(tree->RowOf(Find("C")), false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(tree->WriteWindowState(state));
    // Only the chain down to the checked leaf and the open nodes, no
    // unnamed node.
    YXMLItem* selected = state.FindSubItem(YString::Static("selected"));
    ASSERT_NE(selected, nullptr);
    // The two entries are the steps A and C; the root is not part of the path.
    EXPECT_EQ(selected->GetSubItemCount(), 2);

    // The unnamed node is never saved, so B holds only B2.
    std::string text;
    // Setting a to null ends the outer loop after the first item, which is A. The inner loops
    // write a pair for a child and its own child, so an entry without children adds nothing to the
    // text.
    for (YXMLItem* a = state.FindSubItem(YString::Static("item")); a; a = nullptr)
        for (YXMLItem* e = a->GetFirstSubItem(); e; e = e->GetNext())
            for (YXMLItem* f = e->GetFirstSubItem(); f; f = f->GetNext())
                text += YAttributeAccess::Find(*e, "id")->GetString().ToUtf8() + "/" +
                        YAttributeAccess::Find(*f, "id")->GetString().ToUtf8() + " ";
    EXPECT_EQ(text, "B/B2 ");

    // A's children reordered and everything closed: restored by names.
    YTreeNode* a = Find("A");
    YTreeNode* b = a->children[0];
    // B is taken out but stays alive, as the next line adds it again behind C. The order is then
    // C, B.
    a->children.RemoveAt(0, true, false);
    a->AddChild(b);
    tree->OpenBelow(nullptr, false, true);
    tree->RestoreWindowState(state);
    EXPECT_EQ(Current(), "C");
    EXPECT_TRUE(Find("A")->IsOpen());
    // B is in the state only as the way to the checked B2. It was closed when saved, so it stays
    // closed and its children do not show.
    EXPECT_EQ(Rows(), "root A C B D F");
    EXPECT_EQ(Find("B2")->GetCheckState(), 1);
    // The queue is global and outlasts the test. Whatever the restore left in it runs here, while
    // the window and tree still exist.
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YTreeControlTests, ADeepCheckedLeafIsSavedAsAChainAndRestoredAfterReordering) {
    tree->listFlags |= YListBox::kItemChecks;
    Find("A")->SetOpen(false);
    Find("B2")->SetCheckState(1);
    tree->Refresh();
    YXMLItem state(YString::Static("state"));
    tree->WriteWindowState(state);
    YXMLItem* chain = state.FindSubItem(YString::Static("item"));
    std::vector<std::string> ids;
    std::string checks;
    // Follows the first "item" at each level down to the end of the chain.
    for (YXMLItem* e = chain; e; e = e->FindSubItem(YString::Static("item"))) {
        ids.push_back(YAttributeAccess::Find(*e, "id")->GetString().ToUtf8());
        checks += YAttributeAccess::Find(*e, "check") ? "1" : "0";
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "B2"}));
    // The nodes on the way carry no check attribute; just the last one, B2, does.
    EXPECT_EQ(checks, "001");

    // New nodes before B2 and a reversed order: B2 is still found.
    YTreeNode* b = Find("B");
    YTreeNode* b2 = b->children[1];
    // B2 is kept for reuse, while B1 is dropped for good by the next call. After the two additions
    // B holds "new" and B2.
    b->children.RemoveAt(1, true, false);
    b->children.RemoveAt(0, false, false);
    Node(b, "new");
    b->AddChild(b2);
    // The check is cleared by hand, so a 1 afterwards can only come from the restore.
    b2->SetCheckState(0);
    tree->RestoreWindowState(state);
    EXPECT_EQ(b2->GetCheckState(), 1);
    EXPECT_EQ(Find("new")->GetCheckState(), 0);
    // Without a "selected" element the root becomes current.
    EXPECT_EQ(Current(), "root");
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YTreeControlTests, OpenOnClickClosesTheOtherBranches) {
    tree->treeOptions |= YTreeControl::kOpenOnClick | YTreeControl::kCloseOthers;
    tree->OpenBelow(nullptr, false, true);
    // Closing everything below null takes the root along, so it is opened again to have rows to
    // click.
    tree->GetRootNode()->SetOpen(true);
    tree->Refresh();
    EXPECT_EQ(Rows(), "root A D F");
    // The x of 120 lies to the right of the expander cell, so this is a click on the row itself.
    // It makes D current and opens it.
    ClickAt(RowPoint(2, 120));
    EXPECT_EQ(Rows(), "root A D E F");
    EXPECT_EQ(Current(), "D");
    // Opening A closes D in the same step, so E disappears while B and C show up.
    ClickAt(RowPoint(1, 120));
    EXPECT_EQ(Rows(), "root A B C D F");
    EXPECT_EQ(Current(), "A");
}

TEST_F(YTreeControlTests, ADescriptionIsReadWithoutChangingIt) {
    YXMLItem element(YString::Static("treecontrol"));
    YAttributeAccess::SetText(element, "showroot", YString::Static("0"));
    YAttributeAccess::SetText(element, "checkboxes", YString::Static("1"));
    // The top item becomes the root, which showroot "0" hides; the three named items are its
    // children.
    YXMLItem& top = element.AddSubItem(YString::Static("item"));
    for (const char* name : {"one", "two", "three"}) {
        YXMLItem& child = top.AddSubItem(YString::Static("item"));
        YAttributeAccess::SetText(child, "text", YString::FromUtf8(name));
        // The std::string makes this a comparison of characters and not of pointers.
        if (std::string(name) == "two") {
            YAttributeAccess::SetText(child, "selected", YString::Static("1"));
            YAttributeAccess::SetText(child, "check", YString::Static("6"));
            YXMLItem& below = child.AddSubItem(YString::Static("item"));
            YAttributeAccess::SetText(below, "text", YString::Static("deep"));
        }
    }
    const std::string before = Dump(element);
    auto* described = new YTreeControl(window, YString::Static("described"));
    described->ReadAttributes(element);
    EXPECT_EQ(Dump(element), before);
    // The rows are one, two, deep and three: five items less the hidden root, with "two" open.
    ASSERT_EQ(described->GetRowCount(), 4);
    EXPECT_EQ(described->GetCurrentNode()->label.GetText().ToUtf8(), "two");
    // The 6 in the description arrives as check state 2.
    EXPECT_EQ(described->GetCurrentNode()->GetCheckState(), 2);
    EXPECT_TRUE(described->listFlags & YListBox::kItemChecks);
    // An element without items gives an empty root and no rows.
    YXMLItem empty(YString::Static("treecontrol"));
    // A second reading replaces the nodes of the first, so the old rows and the old current node
    // must be gone.
    described->ReadAttributes(empty);
    EXPECT_EQ(empty.GetSubItemCount(), 0);
    EXPECT_EQ(described->GetRowCount(), 0);
    EXPECT_EQ(described->GetCurrentNode(), nullptr);
    delete described;
}

TEST_F(YTreeControlTests, NodeListsRefuseIndexesOutsideThem) {
    YTreeNode* a = Find("A");
    // A has the two children B and C, so 2 is the first index past the end.
    for (int32_t bad : {-1, 2, INT32_MAX}) {
        SCOPED_TRACE(bad);
        try {
            a->children.RemoveAt(bad, false, true);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), "Index out of range.");
        }
    }
    a->children.RemoveAt(0, false, true);
    EXPECT_EQ(a->children.Count(), 1);
    // C moves up to the front, and its link back to the removed B must be cleared.
    EXPECT_EQ(a->children[0]->previousSibling, nullptr);
}

} // namespace YTreeControlTestsDetail

namespace YTreeControlTestsDetail {

// A saved path names its nodes as they were: "foo" beside "Foo" comes back
// as "foo"; a name that only differs in case finds its node all the same.
TEST_F(YTreeControlTests, ASavedSelectionFindsItsNodeByExactNameBeforeCase) {
    // "Foo" comes first, so a search that ignored case and took the first hit would wrongly end
    // there.
    Node(tree->GetRootNode(), "Foo");
    Node(tree->GetRootNode(), "foo");
    tree->Refresh();
    tree->SelectRow(tree->RowOf(Find("foo")), false);
    YXMLItem state(YString::Static("state"));
    EXPECT_TRUE(tree->WriteWindowState(state));
    // Moving the selection away first makes sure that the restore has to bring it back.
    tree->SelectRow(tree->RowOf(Find("A")), false);
    tree->RestoreWindowState(state);
    EXPECT_EQ(Current(), "foo");
    // Without an exact twin the case does not matter.
    Find("foo")->label.SetText(YString::Static("bar"));
    // The state still says "foo". No label matches it exactly any more, so "Foo" is taken.
    tree->SelectRow(tree->RowOf(Find("A")), false);
    tree->RestoreWindowState(state);
    EXPECT_EQ(Current(), "Foo");
    YPendingEventQueue::Global().ExecuteAll();
}

} // namespace YTreeControlTestsDetail
