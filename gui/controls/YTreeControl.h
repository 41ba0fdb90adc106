#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YLabelRef.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListControl.h"

class YDrawer;
class YTexturedStyle;
class YTreeNode;

// The children of a node, owned, in display order.
class YTreeNodeList {
public:
    YTreeNodeList() = default;
    ~YTreeNodeList() { DeleteAll(false, true); }
    YTreeNodeList(const YTreeNodeList&) = delete;
    YTreeNodeList& operator=(const YTreeNodeList&) = delete;

    int32_t Count() const noexcept { return nodes.Count(); }
    YTreeNode* operator[](int32_t index) const { return nodes[index]; }
    YTreeNode** begin() noexcept { return nodes.begin(); }
    YTreeNode** end() noexcept { return nodes.end(); }
    // Links the node after the last child.
    void Append(YTreeNode* parent, YTreeNode* node);
    // Destroys the nodes (unless detachOnly) and empties the list.
    void DeleteAll(bool detachOnly, bool freeStorage) noexcept;
    void Clear() noexcept { DeleteAll(false, true); }
    // Throws "Index out of range." outside the list.
    void RemoveAt(int32_t index, bool detachOnly, bool shrink);

private:
    YArray<YTreeNode*> nodes;
};

// A node of a tree control: its links, depth, children, flags and label.
// The three hooks let a node make its children on demand (directory nodes
// read the file system); the general node keeps the children it was given.
// Threads: the GUI thread.
class YTreeNode {
public:
    // Flags: bits 0-1 the check state, then these.
    static constexpr uint8_t kEnabled = 0x04, kSelected = 0x08, kOpen = 0x10, kHasCheckBox = 0x20;
    static constexpr uint8_t kNewNodeFlags = kEnabled | kOpen | kHasCheckBox;

    YTreeNode();
    virtual ~YTreeNode();
    YTreeNode(const YTreeNode&) = delete;
    YTreeNode& operator=(const YTreeNode&) = delete;

    virtual bool HasChildren() { return children.Count() > 0; }
    virtual void EnsureChildren() {}
    virtual void ReleaseChildren() {}
    // Whether opening everything below a node may enter this one's
    // children (directory nodes refuse links and great depths).
    virtual bool MayOpenBelow() { return true; }

    // A new child with the default flags, linked after the last one.
    YTreeNode* AddChild(YTreeNode* child);
    int32_t GetCheckState() const noexcept { return flags & 0x03; }
    void SetCheckState(int32_t state) noexcept { flags = uint8_t((flags & ~0x03) | (state & 0x03)); }
    bool IsOpen() const noexcept { return (flags & kOpen) != 0; }
    void SetOpen(bool on) noexcept { SetFlag(kOpen, on); }
    bool IsEnabled() const noexcept { return (flags & kEnabled) != 0; }
    bool HasCheckBox() const noexcept { return (flags & kHasCheckBox) != 0; }
    void SetFlag(uint8_t bit, bool on) noexcept { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    // Whether node lies below this one.
    bool IsAncestorOf(const YTreeNode* node) const noexcept;

    YTreeNode* parent = nullptr;
    YTreeNode* nextSibling = nullptr;
    YTreeNode* previousSibling = nullptr;
    int32_t depth = 0;
    YTreeNodeList children;
    uint8_t flags = kNewNodeFlags;
    YLabelRef label;
    // Kind 2: userObject is owned and deleted with the node.
    int32_t userKind = 0;
    void* userObject = nullptr;
    void (*deleteUserObject)(void*) = nullptr;
};

// A tree of nodes shown as a scrolling list of rows, one per visible node,
// indented by depth with connector lines, expanders, optional check boxes
// and labels. Opened nodes, checks and the selection are saved in the
// window state by label paths, so they survive reordered children.
// Threads: the GUI thread.
class YTreeControl : public YListBox {
public:
    // treeOptions bits.
    static constexpr uint8_t kOwnsRoot = 0x01, kShowRoot = 0x02, kOpenOnClick = 0x04, kCloseOthers = 0x08;
    static constexpr int32_t kDefaultTreeItemHeight = 10, kTreeItemCheckBoxSize = 11;

    YTreeControl(YControl* parent, const YString& id);
    ~YTreeControl() override;

    // Replaces the root (deleting an owned one).
    void SetRoot(YTreeNode* node);
    YTreeNode* MakeRoot();
    YTreeNode* GetRootNode() const noexcept { return root; }
    YTreeNode* GetCurrentNode() const noexcept { return currentNode; }
    int32_t GetRowCount() const noexcept { return visibleRows.Count(); }
    YTreeNode* GetRowNode(int32_t index) const noexcept {
        return index >= 0 && index < visibleRows.Count() ? visibleRows[index] : nullptr;
    }
    int32_t RowOf(const YTreeNode* node) const noexcept;

    void SelectRow(int32_t row, bool post);
    void EnsureItemVisible(YTreeNode* node);
    void ToggleOpen(YTreeNode* node);
    void ToggleCheck(YTreeNode* node);
    void OpenBelow(YTreeNode* node, bool open, bool refresh);
    void RebuildRows();
    void SavePath(YTreeNode* node, YXMLItem& item, const char* key);
    YTreeNode* FindByPath(YXMLItem& item, const char* key);
    YTreeNode* ChildByName(YTreeNode* node, const YString& text);

    // The node's level (depth, one more with the root shown) and the x of
    // its label, vertical line and expander cell in control coordinates.
    int32_t LevelOf(const YTreeNode* node) const noexcept;
    int32_t LabelX(const YTreeNode* node) const noexcept;
    int32_t LineX(const YTreeNode* node) const noexcept;

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void Refresh() override;
    void GetHelpEntry(YXMLItem& item) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    virtual void PaintRow(YDrawer& drawer, const YRect& row, const YRect& client, int32_t index);
    virtual YLabelRef GetNodeLabel(YTreeNode* node) { return node->label; }
    virtual bool StoreNode(YTreeNode* node, YXMLItem& item);
    virtual void LoadNode(YTreeNode* node, YXMLItem& item);

    YEvent<YListEventRecord> checkChanged;
    YEvent<YListEventRecord> openChanged;
    int32_t showLines = 1;
    int32_t margin = 2;
    int32_t indent = 14;
    int32_t lineOffset = 5;
    int32_t connectorGap = 2;
    int32_t expanderSize = 9;
    uint8_t treeOptions = kOwnsRoot | kShowRoot | kCloseOthers;

protected:
    // Reads a described node and its "item" children; the last node marked
    // "selected" in document order, or null.
    YTreeNode* ReadNode(YTreeNode* node, const YXMLItem& element);

private:
    void OnScrollBarChanged(YControlRecord*);
    void UpdateRowMetrics();
    void Walk(YTreeNode* node, bool& metCurrent);
    void PostSelection();
    void PostNode(YEvent<YListEventRecord>& event, YTreeNode* node);
    void DeleteRoot() noexcept;
    int32_t RowAt(YPoint at) const noexcept;
    bool InCheckZone(const YTreeNode* node, YPoint at) const noexcept;
    bool InExpanderZone(const YTreeNode* node, YPoint at) const noexcept;
    int32_t OnKeyDown(YInputEvent& event);
    void ClearStates(YTreeNode* node) noexcept;
    // The textured style's painters where the window has one, else plain ones.
    YTexturedStyle* TexturedStyle() const;
    void PaintLine(YDrawer& drawer, YPoint from, YPoint to);
    void PaintExpander(YDrawer& drawer, YPoint centre, bool open);
    void PaintCheckBox(YDrawer& drawer, const YRect& cell, uint8_t flags);

    YTreeNode* root = nullptr;
    YTreeNode* currentNode = nullptr;
    YArray<YTreeNode*> visibleRows;
    YTreeNode* pendingReveal = nullptr;
    bool arrangedBefore = false;
};
