/*
 * Implements a tree view with expandable nodes, optional check boxes and a state that can be saved
 * as XML. Nodes form the tree, while visibleRows is a flat list of the nodes on show, in display
 * order; painting, hit testing and the keyboard work on row numbers of that list. It holds plain
 * pointers, so code that opens, closes or removes nodes must rebuild it before rows are used
 * again. The rebuild also sets the scroll range, in pixels, and replaces a current node that has
 * lost its row. Saved state is matched to nodes by label text.
 */
#include "gui/controls/YTreeControl.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YTreeControlDetail {

constexpr int32_t kVkReturn = 13, kVkSpace = 32, kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36,
                  kVkUp = 38, kVkDown = 40;
constexpr int32_t kCursorLink = 4;
// Until the style paints tree rows: the current row's highlight, and lines
// at half the text colour's alpha.
constexpr uint32_t kHighlight = 0x803070C0u;

bool SameTextNoCase(const YString& a, const YString& b) {
    return !a.IsEmpty() && a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

YRect Intersect(const YRect& a, const YRect& b) noexcept {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

int32_t IconNumber(const YString& name) {
    return std::max(FindStandardIcon(name), 0);
}

bool IsItem(const YXMLItem& element) {
    return XMLNamesEqual(element.GetName(), YString::Static("item"));
}

} // namespace YTreeControlDetail

namespace ytc = YTreeControlDetail;

// --- Nodes ---

void YTreeNodeList::Append(YTreeNode* parent, YTreeNode* node) {
    // depth is computed once, from the parent's depth at this moment. A parent must therefore be
    // attached before its children are added; a branch built first and appended later would keep
    // wrong indents.
    node->parent = parent;
    node->depth = parent ? parent->depth + 1 : 0;
    node->nextSibling = nullptr;
    node->previousSibling = nodes.Count() ? nodes[nodes.Count() - 1] : nullptr;
    if (node->previousSibling) node->previousSibling->nextSibling = node;
    nodes.Add(node);
}

// With detachOnly the nodes live on and belong to the caller; otherwise each is deleted, and its
// destructor clears its own children.
void YTreeNodeList::DeleteAll(bool detachOnly, bool freeStorage) noexcept {
    if (!detachOnly)
        for (YTreeNode* node : nodes) delete node;
    nodes.RemoveAll();
    if (freeStorage) nodes.Shrink();
}

void YTreeNodeList::RemoveAt(int32_t index, bool detachOnly, bool shrink) {
    YTreeNode* node = index >= 0 && index < nodes.Count() ? nodes[index] : nullptr;
    nodes.RemoveAt(index, shrink);
    // The neighbours are joined to each other, because painting reads nextSibling to decide
    // whether a connecting line runs on. The node's own links are cleared so that a detached node
    // does not point back into the list.
    if (node->previousSibling) node->previousSibling->nextSibling = node->nextSibling;
    if (node->nextSibling) node->nextSibling->previousSibling = node->previousSibling;
    node->previousSibling = node->nextSibling = nullptr;
    if (!detachOnly) delete node;
}

YTreeNode::YTreeNode() : label(nullptr) {}

YTreeNode::~YTreeNode() {
    children.Clear();
    if (userKind == 2 && deleteUserObject) deleteUserObject(userObject);
}

YTreeNode* YTreeNode::AddChild(YTreeNode* child) {
    children.Append(this, child);
    return child;
}

bool YTreeNode::IsAncestorOf(const YTreeNode* node) const noexcept {
    for (const YTreeNode* p = node ? node->parent : nullptr; p; p = p->parent)
        if (p == this) return true;
    return false;
}

// --- The control ---

YTreeControl::YTreeControl(YControl* parent, const YString& controlId) : YListBox(parent, controlId) {
    itemHeight = GetStyleInstance().GetMetric(kDefaultTreeItemHeight);
    controlType = 4;
    Clear(YControlFlag::StyleBit01);
    // Rows are listed without regard to the scroll position, so a scroll needs a repaint but no
    // rebuild.
    GetScrollBar()->controlEvents[kChangeEvent].ConnectHandler(this, &YTreeControl::OnScrollBarChanged);
}

YTreeControl::~YTreeControl() {
    DeleteRoot();
}

// Drops the tree, deleting it only under kOwnsRoot. currentNode, pendingReveal and visibleRows go
// at the same time, since they would otherwise refer to freed nodes.
void YTreeControl::DeleteRoot() noexcept {
    if (treeOptions & kOwnsRoot) delete root;
    root = nullptr;
    currentNode = pendingReveal = nullptr;
    visibleRows.RemoveAll();
}

void YTreeControl::OnScrollBarChanged(YControlRecord*) {
    InvalidateControl();
}

void YTreeControl::SetRoot(YTreeNode* node) {
    // Setting the same root again must do nothing, since DeleteRoot could free the very node being
    // set. Before the first layout the rows are left for Arrange to build.
    if (node == root) return;
    DeleteRoot();
    root = node;
    if (Has(YControlFlag::LaidOut)) {
        currentNode = nullptr;
        RebuildRows();
        InvalidateControl();
    }
}

YTreeNode* YTreeControl::MakeRoot() {
    SetRoot(new YTreeNode);
    return root;
}

int32_t YTreeControl::RowOf(const YTreeNode* node) const noexcept {
    for (int32_t i = 0; i < visibleRows.Count(); ++i)
        if (visibleRows[i] == node) return i;
    return -1;
}

// A hidden root takes up no column, so showing it moves the whole tree one indent to the right.
int32_t YTreeControl::LevelOf(const YTreeNode* node) const noexcept {
    return node->depth + ((treeOptions & kShowRoot) ? 1 : 0);
}
int32_t YTreeControl::LabelX(const YTreeNode* node) const noexcept {
    return clientRect.x1 + margin + LevelOf(node) * indent;
}
// One level left of the label. With margin 2, indent 16 and lineOffset 8, a node of level 2 has
// its label at 34 and its line at 26 from the left edge.
int32_t YTreeControl::LineX(const YTreeNode* node) const noexcept {
    return clientRect.x1 + margin + (LevelOf(node) - 1) * indent + lineOffset;
}

void YTreeControl::UpdateRowMetrics() {
    YStyleBase& style = GetStyleInstance();
    const YFont* font = style.GetControlFont(fontIndex, *this, GetEffectiveEnabled());
    const int32_t h = (listFlags & kHeightsInPixels) ? itemHeight : style.ScaleY(itemHeight);
    // The largest of three heights wins. With a font line of 14, an item height scaled to 27 and a
    // style default scaled to 30, rows are 30 high; itemHeight can make rows taller but not lower
    // than the style's default.
    rowHeight = std::max<int32_t>({font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0, h,
                                   style.ScaleY(style.GetMetric(kDefaultTreeItemHeight))});
    checkBoxSize = style.ScaleX(style.GetMetric(kTreeItemCheckBoxSize));
}

// Lists a node and then, if it is open, its children in order, so a parent stands directly above
// its branch. metCurrent is set but not cleared here, which lets one flag serve the whole
// recursion.
void YTreeControl::Walk(YTreeNode* node, bool& metCurrent) {
    visibleRows.Add(node);
    if (node == currentNode) metCurrent = true;
    if (!node->IsOpen()) return;
    node->EnsureChildren();
    for (YTreeNode* child : node->children) Walk(child, metCurrent);
}

void YTreeControl::RebuildRows() {
    UpdateRowMetrics();
    visibleRows.RemoveAll();
    bool metCurrent = false;
    if (root) {
        if (treeOptions & kShowRoot) {
            Walk(root, metCurrent);
        } else {
            // Every child of a hidden root is a top-level row.
            root->EnsureChildren();
            for (YTreeNode* child : root->children) Walk(child, metCurrent);
        }
    }
    // The current node may have vanished under a closed branch; the first row replaces it, or null
    // when there are no rows.
    if (!metCurrent) currentNode = visibleRows.Count() ? visibleRows[0] : nullptr;
    if (pendingReveal) {
        // Cleared before the call, because EnsureItemVisible can come back here through Refresh,
        // or set it again while the row height is still unknown.
        YTreeNode* node = pendingReveal;
        pendingReveal = nullptr;
        EnsureItemVisible(node);
    }
    YScrollBar& bar = *GetScrollBar();
    // Counted in 64 bits and capped: 100 million rows of 30 pixels make 3,000,000,000, which does
    // not fit 32 bits. Below, a content of 500 with a page of 200 limits the position to 300.
    const int64_t content64 = int64_t(visibleRows.Count()) * std::max(0, rowHeight);
    const int32_t content = int32_t(std::min<int64_t>(content64, INT32_MAX));
    const int32_t page = std::max(1, std::min(content, GetRowsHeight()));
    bar.SetValues(0, content - 1, std::clamp(bar.GetPosition(), 0, std::max(0, content - page)), page, false);
    // An ordinary refresh leaves the scroll position alone. Only the first layout, or a current
    // node that had to be replaced, brings the current row into view.
    if (!(metCurrent && arrangedBefore)) EnsureItemVisible(currentNode);
}

void YTreeControl::EnsureItemVisible(YTreeNode* node) {
    if (!node) return;
    const auto openAncestors = [&] {
        for (YTreeNode* p = node->parent; p; p = p->parent) p->SetOpen(true);
        Refresh();
    };
    if (visibleRows.Count() == 0) {
        // Refreshing would come back here before any row exists.
        for (YTreeNode* p = node->parent; p; p = p->parent) p->SetOpen(true);
        return;
    }
    // Without a row height there is no position to scroll to, so the request waits in
    // pendingReveal for RebuildRows.
    if (rowHeight <= 0) {
        pendingReveal = node;
        return;
    }
    const int32_t i = RowOf(node);
    if (i < 0) {
        // A node whose ancestors are open already is not in the tree shown.
        bool closedAncestor = false;
        for (YTreeNode* p = node->parent; p; p = p->parent) closedAncestor |= !p->IsOpen();
        if (closedAncestor) openAncestors();
        return;
    }
    const int64_t top = int64_t(rowHeight) * i;
    if (top + rowHeight - 1 <= INT32_MAX)
        GetScrollBar()->ScrollIntoView(int32_t(top), int32_t(top + rowHeight - 1), true);
    InvalidateControl();
}

void YTreeControl::PostSelection() {
    selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
}

void YTreeControl::PostNode(YEvent<YListEventRecord>& event, YTreeNode* node) {
    event.Post(YListEventRecord{nullptr, this, nullptr, YListEventRecord::FromPointer(node)});
}

void YTreeControl::SelectRow(int32_t row, bool post) {
    YTreeNode* node = GetRowNode(row);
    // Selecting the current row again posts nothing, so this method reports real changes only.
    if (!node || node == currentNode) return;
    currentNode = node;
    EnsureItemVisible(node);
    InvalidateControl();
    if (post) PostSelection();
}

void YTreeControl::ToggleCheck(YTreeNode* node) {
    if (!node || !node->IsEnabled()) return;
    // Any state other than 0 goes back to 0, so a half mark clears rather than becoming a full
    // one. The event follows the change, and its handlers read the new state.
    node->SetCheckState(node->GetCheckState() == 0 ? 1 : 0);
    InvalidateControl();
    PostNode(checkChanged, node);
}

void YTreeControl::ToggleOpen(YTreeNode* node) {
    if (!node || !node->HasChildren()) return;
    if (node->IsOpen()) {
        node->SetOpen(false);
        // Must come before the branch is released and the rows rebuilt: the current node may be
        // destroyed with its branch, and the rebuild would otherwise jump to the first row.
        if (node->IsAncestorOf(currentNode)) currentNode = node;
        node->ReleaseChildren();
        Refresh();
    } else {
        node->EnsureChildren();
        node->SetOpen(true);
        Refresh();
        // The last child is scrolled into view first and the node second, so when the branch is
        // taller than the view, the node itself stays visible.
        if (node->children.Count()) EnsureItemVisible(node->children[node->children.Count() - 1]);
        EnsureItemVisible(node);
    }
    PostNode(openChanged, node);
    PostSelection();
}

// Opening goes down level by level, while closing touches the direct children only: deeper nodes
// keep their open flag and show again when their parent is reopened. The node's own flag is not
// changed. With refresh false the caller must rebuild the rows.
void YTreeControl::OpenBelow(YTreeNode* node, bool open, bool refresh) {
    if (!node) node = root;
    if (!node) return;
    if (open) {
        // Depth first over what exists; a node type that makes children on
        // demand caps its own depth.
        YArray<YTreeNode*> stack;
        stack.Add(node);
        while (stack.Count()) {
            YTreeNode* n = stack[stack.Count() - 1];
            stack.RemoveAt(stack.Count() - 1, false);
            n->EnsureChildren();
            for (YTreeNode* child : n->children) {
                // A child that refuses is neither opened nor searched, which is what ends the walk
                // for nodes that create children on demand.
                if (!child->MayOpenBelow()) continue;
                child->SetOpen(true);
                stack.Add(child);
            }
        }
    } else {
        for (YTreeNode* child : node->children) child->SetOpen(false);
    }
    for (YTreeNode* p = node->parent; p; p = p->parent) p->SetOpen(open);
    if (refresh) Refresh();
}

void YTreeControl::Refresh() {
    RebuildRows();
    InvalidateControl();
}

YPoint YTreeControl::GetPreferredSize() {
    UpdateRowMetrics();
    return {0, minVisibleRows * rowHeight};
}

void YTreeControl::Arrange() {
    // The base class lays out first, since the page size used by the rebuild depends on the new
    // area. arrangedBefore is set last, so that the first rebuild still scrolls to the current
    // node.
    YControl::Arrange();
    RebuildRows();
    arrangedBefore = true;
}

void YTreeControl::ReadAttributes(YXMLItem& element) {
    YListBox::ReadAttributes(element);
    const auto readShowRoot = [&] {
        if (const YVariant* v = YAttributeAccess::Find(element, "showroot"))
            treeOptions = v->GetBool() ? uint8_t(treeOptions | kShowRoot) : uint8_t(treeOptions & ~kShowRoot);
    };
    readShowRoot();
    // The old root is dropped under the old ownership flag, so one that belonged to someone else
    // is not deleted. kOwnsRoot is set afterwards and covers the new root.
    MakeRoot();
    treeOptions |= kOwnsRoot;
    YTreeNode* selected = nullptr;
    // Read-only: a description may be shared, so nothing is added to it.
    for (YXMLItem* entry = element.GetFirstSubItem(); entry; entry = entry->GetNext())
        if (ytc::IsItem(*entry)) {
            // This entry describes the root itself; the loop stops here, so further items beside
            // it are not read.
            selected = ReadNode(root, *entry);
            break;
        }
    Refresh();
    if (selected && selected != currentNode) {
        currentNode = selected;
        EnsureItemVisible(selected);
        InvalidateControl();
    }
    if (const YVariant* v = YAttributeAccess::Find(element, "checkboxes"))
        listFlags = v->GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
    readShowRoot();
    if (const YVariant* v = YAttributeAccess::Find(element, "open")) {
        OpenBelow(root, v->GetBool(), false);
        Refresh();
    }
}

YTreeNode* YTreeControl::ReadNode(YTreeNode* node, const YXMLItem& element) {
    node->label.ReadAttributes(element, ytc::IconNumber);
    if (const YVariant* v = YAttributeAccess::Find(element, "check")) node->SetCheckState(v->GetInt() & 3);
    if (const YVariant* v = YAttributeAccess::Find(element, "hascheckbox"))
        node->SetFlag(YTreeNode::kHasCheckBox, v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "enabled"))
        node->SetFlag(YTreeNode::kEnabled, v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "open")) node->SetOpen(v->GetBool());
    YTreeNode* selected = nullptr;
    if (const YVariant* v = YAttributeAccess::Find(element, "selected"))
        if (v->GetInt() != 0) selected = node;
    for (YXMLItem* entry = element.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        if (!ytc::IsItem(*entry)) continue;
        // The node joins its parent before its own content is read, which gives it the depth its
        // children build on. A nested or later selected entry replaces an earlier one, so the last
        // in document order is returned.
        YTreeNode* below = ReadNode(node->AddChild(new YTreeNode), *entry);
        if (below) selected = below;
    }
    return selected;
}

// --- Painting ---

void YTreeControl::Paint(YDrawer& drawer) {
    if (!root || rowHeight <= 0) return;
    const YRect saved = drawer.GetClipRect();
    const YRect clip = ytc::Intersect(clientRect, saved);
    const int32_t s = GetScrollBar()->GetPosition();
    // Starts at the row that holds the scroll position. At position 50 with rows of 20 this is row
    // 2, whose top lies 10 pixels above the client area; clipping cuts that part off.
    for (int32_t i = s / rowHeight; i < visibleRows.Count(); ++i) {
        const int32_t top = clientRect.y1 + i * rowHeight - s;
        if (top > clip.y2) break;
        const YRect r{clientRect.x1 + 2, top, clientRect.x2 - 2, top + rowHeight - 1};
        const YRect visible = ytc::Intersect(r, clip);
        if (visible.x2 < visible.x1 || visible.y2 < visible.y1) continue;
        drawer.SetClipRect(visible);
        PaintRow(drawer, r, clientRect, i);
    }
    drawer.SetClipRect(saved);
}

YTexturedStyle* YTreeControl::TexturedStyle() const {
    return dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
}

void YTreeControl::PaintLine(YDrawer& drawer, YPoint from, YPoint to) {
    if (YTexturedStyle* textured = TexturedStyle()) {
        textured->PaintTreeLine(*this, drawer, from, to);
        return;
    }
    const uint32_t text = GetStyleInstance().GetColor(0, *this, drawer.GetState());
    // Halves the alpha: 0xFF becomes 0x7F, while the colour bits stay.
    const uint32_t colour = (text & 0x00FFFFFFu) | ((text >> 25) << 24);
    drawer.FillRectangle(
        {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)},
        colour, YMixingMode::AlphaBlend);
}

void YTreeControl::PaintExpander(YDrawer& drawer, YPoint c, bool open) {
    const uint32_t text = GetStyleInstance().GetColor(0, *this, drawer.GetState());
    const int32_t h = expanderSize / 2;
    const YRect box{c.x - h, c.y - h, c.x - h + expanderSize - 1, c.y - h + expanderSize - 1};
    if (YTexturedStyle* textured = TexturedStyle()) {
        textured->PaintTreeExpander(*this, drawer, box, c.x, c.y, open);
        return;
    }
    // Filled with the inverse of the text colour, fully opaque, to cover the lines that cross
    // behind the box. The vertical stroke is added only to closed nodes, giving a plus for closed
    // and a minus for open.
    drawer.FillRectangle(box, 0xFF000000u | (~text & 0x00FFFFFFu), YMixingMode::AlphaBlend);
    drawer.Rectangle(box, text, YMixingMode::AlphaBlend);
    drawer.FillRectangle({box.x1 + 2, c.y, box.x2 - 2, c.y}, text, YMixingMode::AlphaBlend);
    if (!open) drawer.FillRectangle({c.x, box.y1 + 2, c.x, box.y2 - 2}, text, YMixingMode::AlphaBlend);
}

void YTreeControl::PaintCheckBox(YDrawer& drawer, const YRect& cell, uint8_t nodeFlags) {
    if (YTexturedStyle* textured = TexturedStyle()) {
        textured->PaintCheckIcon(*this, drawer, nodeFlags & 0x03, cell);
        return;
    }
    const uint32_t text = GetStyleInstance().GetColor(0, *this, drawer.GetState());
    drawer.Rectangle(cell, text, YMixingMode::AlphaBlend);
    const int32_t check = nodeFlags & 0x03;
    if (check == 0) return;
    YRect mark{cell.x1 + 3, cell.y1 + 3, cell.x2 - 3, cell.y2 - 3};
    // State 2 fills the lower half only. In a cell 13 high from y 0, the full mark runs from 3 to
    // 9 and this one from 6 to 9.
    if (check == 2) mark.y1 = (mark.y1 + mark.y2 + 1) / 2;
    if (mark.x1 <= mark.x2 && mark.y1 <= mark.y2) drawer.FillRectangle(mark, text, YMixingMode::AlphaBlend);
}

void YTreeControl::PaintRow(YDrawer& drawer, const YRect& r, const YRect&, int32_t index) {
    YTreeNode* node = GetRowNode(index);
    if (!node) return;
    const uint8_t savedState = drawer.GetState();
    uint8_t e = GetEffectiveEnabled();
    // A disabled node clears the enabled bit for its row. The helpers below pick their colours
    // from the drawer state, so it has to be set before they run and restored at the end.
    if (!node->IsEnabled()) e = uint8_t(e & ~0x01);
    drawer.SetState(e);
    // The style shows the enabled current node as selected.
    if (YTexturedStyle* textured = TexturedStyle())
        textured->PaintItemBackground(*this, drawer, r,
                                      uint8_t((e & 0x01) ? (node == currentNode ? 0x0C : 0x04) : 0x00),
                                      node == currentNode);
    else if (node == currentNode)
        drawer.FillRectangle(r, ytc::kHighlight, YMixingMode::AlphaBlend);
    const int32_t middle = r.y1 + rowHeight / 2;
    const int32_t labelX = LabelX(node);
    if (showLines) {
        const int32_t lineX = LineX(node);
        // The line runs on to the bottom only if another sibling follows; for the last one it
        // stops at the middle and forms a corner.
        PaintLine(drawer, {lineX, r.y1}, {lineX, node->nextSibling ? r.y2 : middle});
        PaintLine(drawer, {lineX, middle}, {labelX - connectorGap, middle});
        if (node->HasChildren()) PaintExpander(drawer, {lineX, middle}, node->IsOpen());
        int32_t x = lineX;
        // One column further left per ancestor: a line passes through this row where that ancestor
        // still has a sibling below. A hidden root has no column, so the walk ends there.
        for (YTreeNode* p = node->parent; p && !(p == root && !(treeOptions & kShowRoot)); p = p->parent) {
            x -= indent;
            if (p->nextSibling) PaintLine(drawer, {x, r.y1}, {x, r.y2});
        }
    }
    int32_t textX = labelX;
    const bool check = (listFlags & kItemChecks) && node->HasCheckBox();
    YRect cell;
    if (check) {
        const int32_t top = r.y1 + rowHeight / 2 - checkBoxSize / 2;
        cell = {labelX, top, labelX + checkBoxSize - 1, top + checkBoxSize - 1};
        textX = cell.x2 + checkBoxMargin;
    }
    YLabelRef label = GetNodeLabel(node);
    if (textX <= r.x2)
        const_cast<YLabelContent&>(YLabelContent::Of(label))
            .Paint(drawer, {textX, r.y1, r.x2, r.y2}, nullptr, 255);
    if (check) PaintCheckBox(drawer, cell, node->flags);
    drawer.SetState(savedState);
}

// --- Input ---

int32_t YTreeControl::RowAt(YPoint at) const noexcept {
    if (rowHeight <= 0) return -1;
    const int64_t y = int64_t(at.y) - clientRect.y1 + GetScrollBar()->GetPosition();
    // A negative offset has to be caught before the division: -5 / 20 truncates to 0 and would hit
    // the first row.
    if (y < 0) return -1;
    const int64_t i = y / rowHeight;
    return i < visibleRows.Count() ? int32_t(i) : -1;
}

bool YTreeControl::InCheckZone(const YTreeNode* node, YPoint at) const noexcept {
    if (!(listFlags & kItemChecks) || !node->HasCheckBox()) return false;
    const int32_t x = LabelX(node);
    return at.x >= x && at.x <= x + checkBoxSize;
}

// The whole indent column left of the label reacts, whatever the size of the drawn box. Its last
// pixel column is shared with the check box; OnEvent tests the check box first, which therefore
// wins there.
bool YTreeControl::InExpanderZone(const YTreeNode* node, YPoint at) const noexcept {
    const int32_t x = LabelX(node);
    return at.x >= x - indent && at.x <= x;
}

int32_t YTreeControl::OnEvent(YInputEvent& event) {
    if (!root) return YControl::OnEvent(event);
    // Events come in window coordinates.
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick: {
        const bool inside =
            at.x >= clientRect.x1 && at.x <= clientRect.x2 && at.y >= clientRect.y1 && at.y <= clientRect.y2;
        if (!inside) return YControl::OnEvent(event);
        if (visibleRows.Count() == 0) return 1;
        const int32_t i = RowAt(at);
        YTreeNode* node = GetRowNode(i);
        if (!node) return 1;
        if (InCheckZone(node, at)) {
            ToggleCheck(node);
        } else if (node->HasChildren() && InExpanderZone(node, at)) {
            ToggleOpen(node);
        } else if (treeOptions & kOpenOnClick) {
            // The others are closed first and the path to the clicked node opened after, or the
            // click would close its own branch. The row number is looked up after the refresh,
            // since rows may have moved.
            if (treeOptions & kCloseOthers) OpenBelow(root, false, false);
            for (YTreeNode* p = node; p; p = p->parent) p->SetOpen(true);
            Refresh();
            const int32_t row = RowOf(node);
            if (node != currentNode) {
                currentNode = node;
                PostSelection();
            }
            // Goes by row number, not by node: a selection handler may have changed the tree and
            // left node dangling.
            EnsureItemVisible(GetRowNode(row));
            InvalidateControl();
        } else {
            SelectRow(i, true);
            if (event.Type == kLeftDoubleClick) ToggleOpen(node);
        }
        return 1;
    }
    case kMouseWheel:
        if (event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift))
            return YControl::OnEvent(event);
        return GetScrollBar()->OnEvent(event);
    case kKeyDown:
        // OnKeyDown uses currentNode without a test, so without one the key goes to the base
        // class.
        return currentNode ? OnKeyDown(event) : YControl::OnEvent(event);
    case kKeyUp:
        switch (event.KeyCode) {
        case ytc::kVkReturn:
        case ytc::kVkSpace:
        case ytc::kVkPageUp:
        case ytc::kVkPageDown:
        case ytc::kVkEnd:
        case ytc::kVkHome:
        case ytc::kVkUp:
        case ytc::kVkDown:
            return 1;
        default:
            return YControl::OnEvent(event);
        }
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YTreeControl::OnKeyDown(YInputEvent& event) {
    const int32_t n = visibleRows.Count();
    const int32_t c = RowOf(currentNode);
    // Whole rows per page: a page of 210 pixels with rows of 20 moves the selection by 10.
    const int32_t pageRows = rowHeight > 0 ? GetScrollBar()->GetPageSize() / rowHeight : 0;
    switch (event.KeyCode) {
    case ytc::kVkReturn:
        ToggleOpen(currentNode);
        return 1;
    case ytc::kVkSpace:
        if ((listFlags & kItemChecks) && currentNode->HasCheckBox())
            ToggleCheck(currentNode);
        else
            ToggleOpen(currentNode);
        return 1;
    case ytc::kVkPageUp:
        // The inner max keeps the upper bound from dropping below the lower one when there are no
        // rows, which std::clamp does not allow.
        SelectRow(std::clamp(c - pageRows, 0, std::max(0, n - 1)), true);
        return 1;
    case ytc::kVkPageDown:
        SelectRow(std::clamp(c + pageRows, 0, std::max(0, n - 1)), true);
        return 1;
    case ytc::kVkEnd:
        SelectRow(n - 1, true);
        return 1;
    case ytc::kVkHome:
        SelectRow(0, true);
        return 1;
    case ytc::kVkUp:
        if (c > 0) SelectRow(c - 1, true);
        return 1;
    case ytc::kVkDown:
        if (c + 1 < n) SelectRow(c + 1, true);
        return 1;
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YTreeControl::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    // Uses the same zones as OnEvent, so the link cursor marks the places where a click ticks or
    // expands.
    if (YTreeNode* node = GetRowNode(RowAt(at)))
        if (InCheckZone(node, at) || (node->HasChildren() && InExpanderZone(node, at))) {
            custom = nullptr;
            return ytc::kCursorLink;
        }
    return YControl::GetMouseCursor(at, custom);
}

void YTreeControl::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Tree-control"));
    for (const char* entry :
         {"<control>Left mouse button</control> selects an item. If you click on a check-box, the item will "
          "be "
          "checked/unchecked.",
          "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
          "<control>Page Up</control> and <control> Page Down</control> move the selection.",
          "<control>Enter</control> opens/closes the selected item.",
          "<control>Space</control> checks or unchecks the selected item.",
          "<control>Home</control> key selects the topmost item, <control>End</control> selects the last "
          "one."})
        YControlConstants::AddHelpItem(item, entry);
}

// --- Window state ---

void YTreeControl::SavePath(YTreeNode* node, YXMLItem& item, const char* key) {
    if (!node) return;
    YArray<YString> texts;
    // Collected from the node upwards and written in reverse, so FindByPath can follow the names
    // down from the root. The root is left out, and levels without text are skipped.
    for (YTreeNode* p = node; p && p != root; p = p->parent) {
        YString text = p->label.GetText();
        if (!text.IsEmpty()) texts.Add(text);
    }
    YXMLItem& path = item.AddSubItem(YString::FromUtf8(key));
    for (int32_t i = texts.Count() - 1; i >= 0; --i)
        YAttributeAccess::SetText(path.AddSubItem(YString::Static("item")), "id", texts[i]);
}

bool YTreeControl::StoreNode(YTreeNode* node, YXMLItem& item) {
    bool stored = false;
    const bool checks = (listFlags & kItemChecks) != 0;
    if (checks && node->GetCheckState() != 0) {
        YAttributeAccess::SetBool(item, "check", true);
        stored = true;
    }
    if (node->IsOpen()) {
        YAttributeAccess::SetBool(item, "open", true);
        stored = true;
    }
    // Below a closed node only check marks are worth storing, so without check boxes the walk ends
    // here.
    if (!node->IsOpen() && !checks) return stored;
    for (YTreeNode* child : node->children) {
        const YString text = child->label.GetText();
        if (text.IsEmpty()) continue;
        YXMLItem& element = item.AddSubItem(YString::Static("item"));
        // The element has to exist before the branch can write into it, and is deleted again when
        // the branch had nothing to store. A child without text was passed over above, as a
        // restore could not find it by name.
        if (!StoreNode(child, element)) {
            element.Delete();
            continue;
        }
        YAttributeAccess::SetText(element, "id", text);
        stored = true;
    }
    return stored;
}

bool YTreeControl::WriteWindowState(YXMLItem& element) {
    element.Clear();
    bool wrote = YControl::WriteWindowState(element);
    if (!root) return wrote;
    if (currentNode) {
        SavePath(currentNode, element, "selected");
        wrote = true;
    }
    // A closed root would keep StoreNode from descending when there are no check boxes, though a
    // hidden root's children are on show whatever its flag.
    if (!(treeOptions & kShowRoot)) root->SetOpen(true);
    // StoreNode stands on the left so that it runs even when wrote is already true.
    return StoreNode(root, element) || wrote;
}

void YTreeControl::ClearStates(YTreeNode* node) noexcept {
    node->SetCheckState(0);
    node->SetOpen(false);
    for (YTreeNode* child : node->children) ClearStates(child);
}

void YTreeControl::LoadNode(YTreeNode* node, YXMLItem& item) {
    if (listFlags & kItemChecks) {
        const YVariant* v = YAttributeAccess::Find(item, "check");
        node->SetCheckState(v ? (v->GetInt() & 3) : 0);
    }
    const YVariant* open = YAttributeAccess::Find(item, "open");
    node->SetOpen(open && open->GetBool());
    if (node->IsOpen()) node->EnsureChildren();
    for (YXMLItem* entry = item.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        if (!ytc::IsItem(*entry)) continue;
        const YVariant* id = YAttributeAccess::Find(*entry, "id");
        // Needed for closed nodes as well, since check marks below them are stored too. An entry
        // whose name is not found is skipped with everything under it.
        node->EnsureChildren();
        if (YTreeNode* child = id ? ChildByName(node, id->GetString()) : nullptr) LoadNode(child, *entry);
    }
    // In that mode a restore leaves only the root's own level open.
    if (node == root && (treeOptions & kOpenOnClick)) {
        OpenBelow(root, false, false);
        Refresh();
    }
}

YTreeNode* YTreeControl::ChildByName(YTreeNode* node, const YString& text) {
    if (!node || text.IsEmpty()) return nullptr;
    // The exact text first: folder names on Linux differ by case alone.
    for (YTreeNode* child : node->children)
        if (child->label.GetText() == text) return child;
    // Reached only when no exact match exists: asking for "docs" beside "Docs" and "docs" gives
    // the second. Among labels equal but for case the first sibling wins.
    for (YTreeNode* child : node->children)
        if (ytc::SameTextNoCase(child->label.GetText(), text)) return child;
    return nullptr;
}

// Follows the saved names down as far as they match, so a path whose last node is gone ends at the
// deepest one still found. Without a saved path the answer is the root.
YTreeNode* YTreeControl::FindByPath(YXMLItem& item, const char* key) {
    YTreeNode* node = root;
    YXMLItem* path = item.FindSubItem(YString::FromUtf8(key));
    if (!path) return node;
    for (YXMLItem* entry = path->GetFirstSubItem(); entry && node; entry = entry->GetNext()) {
        if (!ytc::IsItem(*entry)) continue;
        const YVariant* id = YAttributeAccess::Find(*entry, "id");
        node->EnsureChildren();
        YTreeNode* child = id ? ChildByName(node, id->GetString()) : nullptr;
        if (!child) break;
        node = child;
    }
    return node;
}

void YTreeControl::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (!root) return;
    currentNode = nullptr;
    // LoadNode only visits nodes named in the saved state, so the rest must be reset first.
    ClearStates(root);
    LoadNode(root, element);
    // The rows show a hidden root's children whatever its flag, but EnsureItemVisible would count
    // a closed root as a closed ancestor.
    if (!(treeOptions & kShowRoot)) root->SetOpen(true);
    RebuildRows();
    if (YTreeNode* node = FindByPath(element, "selected")) {
        currentNode = node;
        EnsureItemVisible(node);
        InvalidateControl();
        PostSelection();
    }
}
