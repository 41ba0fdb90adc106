#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "gui/YInputEvent.h"
#include "runtime/YEvent.h"

class YDrawer;
class YWindowPainter;
class YWindowsModule;
class YStyle;

// A flag of YControl: the byte of the twelve flag bytes in the high byte and
// the bit inside it in the low byte.
enum class YControlFlag : uint16_t {
    // First byte.
    ContextRecord = 0x0001,
    Enabled = 0x0002,
    ShowAllowed = 0x0004,
    Visible = 0x0008,
    Arranged = 0x0010,
    LaidOut = 0x0020,
    Relayouting = 0x0040,
    HasNativeWindow = 0x0080,
    // Second byte.
    TickClient = 0x0101,
    TabStop = 0x0102,
    ShownAsWindow = 0x0104,
    WindowFocused = 0x0108,
    CloseOnEscape = 0x0110,
    Collapsable = 0x0120,
    CollapseOption = 0x0140,
    CollapseWidth = 0x0180,
    // Third byte.
    CollapseHeight = 0x0201,
    LayoutManaged = 0x0202,
    LayoutSaveRatioX = 0x0204,
    LayoutSaveRatioY = 0x0208,
    KeepOnClear = 0x0210,
    StyleDataAttached = 0x0220,
    AutoMinimalWidth = 0x0240,
    AutoMinimalHeight = 0x0280,
    // Fourth byte.
    MinimalSizeIsRatio = 0x0301,
    FixedSize = 0x0302,
    MinimalSizeValid = 0x0304,
    NoResizableQuery = 0x0308,
    ForceMinimalWidth = 0x0310,
    ForceMinimalHeight = 0x0320,
    GrowToMinimal = 0x0340,
    ChildrenExtent = 0x0380,
    // Fifth byte.
    MeasureLayouts = 0x0401,
    IgnoreOffset = 0x0402,
    OverlayControl = 0x0404,
    Plastic = 0x0410,
    PlasticAdaptSize = 0x0420,
    Decoration = 0x0440,
    // Sixth byte.
    CursorFromParent = 0x0504,
    MouseTransparent = 0x0508,
    RepaintOnPress = 0x0510,
    ShowsPressed = 0x0520,
    StylePaintBit = 0x0540,
    StylePaintSave = 0x0580,
    // Seventh byte.
    RepaintWholeWindow = 0x0604,
    HelpKey = 0x0608,
    UseParentHelp = 0x0610,
    ListedInParentHelp = 0x0620,
    HelpRoot = 0x0680,
    // Eighth byte.
    ShowSubControlHelp = 0x0701,
    LeftPressed = 0x0704,
    MiddlePressed = 0x0708,
    RightPressed = 0x0710,
    RaisesPressEvent = 0x0720,
    WorksWithoutFocus = 0x0740,
    ConfirmClose = 0x0780,
    // Ninth byte.
    HitTestable = 0x0801,
    EnabledSubControls = 0x0802,
    InheritEnabled = 0x0804,
    Hovered = 0x0808,
    WindowDragActive = 0x0810,
    NoCaptureOnLeftPress = 0x0820,
    NoActivate = 0x0840,
    Modeless = 0x0880,
    // Tenth byte.
    HostAttached = 0x0901,
    WindowMoveActive = 0x0902,
    Shown = 0x0904,
    ResizableX = 0x0908,
    ResizableY = 0x0910,
    AskResizable = 0x0920,
    DragMovesWindow = 0x0940,
    DragOnlyOnCaption = 0x0980,
    // Eleventh byte.
    MoveToScreenCenter = 0x0A01,
    ActivateOnMouse = 0x0A02,
    AttachToOwnerWindow = 0x0A04,
    CloseOnDeactivate = 0x0A08,
    AcceptsFiles = 0x0A20,
    AutoSaveState = 0x0A40,
    SaveOnlyOnSuccess = 0x0A80,
    // Twelfth byte.
    SaveWindowPos = 0x0B01,
    SaveWindowSize = 0x0B02,
    EnableSaveState = 0x0B04,
    SaveSubControlState = 0x0B08,
    WindowStateLoaded = 0x0B10,
    PositionRestored = 0x0B20,
};

// An object attached to a control's service data that the control owns
// (mode 2) and destroys with itself.
class YControlService {
public:
    virtual ~YControlService() = default;
};

// A four-character service-data tag: the bytes in memory are the characters.
constexpr uint32_t MakeServiceTag(const char (&code)[5]) noexcept {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// The argument of the click events.
struct YClickRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    int32_t x = 0, y = 0;
};
// The argument of the input event: a copy of the event delivered.
struct YInputEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YInputEvent event;
};
// The argument of the control events (change, close, destroyed).
struct YControlRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
};

// Base of every object of the GUI: one parent, ordered children, the root
// (the top-level window control that holds it), geometry in pixels of its
// window, twelve flag bytes, an id, caption and help text, sixteen tagged
// service-data entries through which other parts attach their records, and
// its events. A root also keeps its window's focus, hover and capture paths,
// pending invalid rectangles and its window painter. Rectangles are
// inclusive, {0, 0, -1, -1} is the empty one; a root's windowInvalidRect has
// exclusive right and bottom edges.
// Threads: the GUI thread, under the global GUI lock that the window system
// and the GUI tick hold; the paint lock guards the invalid rectangles.
class YControl : public YEventReceiver {
public:
    static constexpr int32_t kServiceEntries = 16;
    static constexpr int32_t kNoBound = 2147483647;

    // A control inside parent, or a root of its own when parent is the
    // module's context control.
    YControl(YControl* parent, const YString& id);
    ~YControl() override;
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // Puts every construction value in place (also for the context control).
    void InitDefaults();

    // --- Flags ---
    bool Has(YControlFlag flag) const noexcept {
        return (flags[uint16_t(flag) >> 8] & uint8_t(uint16_t(flag) & 0xFF)) != 0;
    }
    void Set(YControlFlag flag, bool on = true) noexcept {
        uint8_t& byte = flags[uint16_t(flag) >> 8];
        const uint8_t bit = uint8_t(uint16_t(flag) & 0xFF);
        byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
    void Clear(YControlFlag flag) noexcept { Set(flag, false); }
    uint8_t FlagByte(int32_t index) const noexcept { return flags[index]; }

    // --- Identity and tree ---
    const YString& GetId() const noexcept { return id; }
    YControl* GetParent() const noexcept { return parent; }
    YControl* GetRoot() const noexcept { return root; }
    bool IsRoot() const noexcept { return root == this; }
    int32_t GetChildCount() const noexcept { return children.Count(); }
    YControl* GetChild(int32_t index) const { return children[index]; }
    YWindowsModule* GetModule() const noexcept { return module; }
    void SetModule(YWindowsModule* newModule) noexcept { module = newModule; }
    YStyle* GetStyle() const noexcept { return root ? root->style : style; }
    int8_t sortKey = 0;

    // --- Service data ---
    // The object under the tag, or null.
    void* FindService(uint32_t tag) const noexcept;
    // Enters the object under the tag by the probing rule (mode 1 refers,
    // mode 2 owns); the entry index, or -1 when the table is full.
    int32_t InsertService(uint32_t tag, int32_t mode, void* object) noexcept;
    // Frees the entry of the tag, destroying an owned object.
    void RemoveService(uint32_t tag) noexcept;
    // The index of the entry of the tag, or -1.
    int32_t FindServiceIndex(uint32_t tag) const noexcept;

    // --- Geometry ---
    YPoint position;
    YPoint size;
    YPoint minimalSize;
    YPoint maximalSize{kNoBound, kNoBound};
    YPoint minimalClientSize;
    YPoint collapsedSize;
    YPoint offsetInParent;
    YPoint totalPosition;
    YRect clientRect;
    YRect childRects[2];
    YRect visibleRect;
    bool collapsed = false;
    YPoint layoutRatio{100, 100};
    YPoint layoutBorder;
    YPoint effectiveLayoutBorder;
    uint8_t layoutPlacement = 1;
    // The effective size: (max(width, collapsed width), collapsed height)
    // while collapsed, else the size.
    YPoint GetEffectiveSize() const noexcept;
    // Stores the size, reports the change (OnSizeChanged) and, once the
    // window is laid out, re-lays it out or repaints the changed parent.
    void SetSize(int32_t width, int32_t height);

    // --- Texts and looks ---
    YString caption;
    YString help;
    int32_t captionType = 0;
    int32_t controlType = 4;
    int32_t fontIndex = 0;
    uint8_t helpFlags = 0x1f;
    uint32_t colorize = 0x808080;
    int32_t modalResult = 0;
    int8_t resizeGrabSize = 24;
    uint8_t resizeDragBorders = 0;

    // --- Window state of a root ---
    YControl* focusControl = nullptr;
    YControl* focusChild = nullptr;
    YControl* hoverChild = nullptr;
    YControl* captureChild = nullptr;
    YControl* tabNext = nullptr;
    YControl* tabPrevious = nullptr;
    YControl* ownerWindow = nullptr;
    YArray<YControl*> ownedWindows;
    YArray<YControl*> defaultButtons;
    YControl* clientLayoutControl = nullptr;
    YWindowPainter* GetWindowPainter() const noexcept { return windowPainter.get(); }
    // An optional record another part attaches; destroyed with the control.
    std::unique_ptr<YControlService> auxiliaryRecord;
    // The collapse group: a ring of controls whose collapsed state is one.
    YControl* groupNext = nullptr;
    std::atomic<int32_t> groupLock{0};
    // Target width-to-height factor of the plastic adapt-size search.
    float scale = 1.0f;
    // The holding layout's value for this control.
    int32_t layoutValue = 0;
    void SetWindowPainter(std::unique_ptr<YWindowPainter> painter);

    // --- Events ---
    // Left click, right click, middle click, left press, left, right and
    // middle double click.
    YEvent<YClickRecord> clickEvents[7];
    // Change, (unused), close, destroyed.
    YEvent<YControlRecord> controlEvents[4];
    YEvent<YInputEventRecord> inputEvent;
    static constexpr int32_t kChangeEvent = 0, kCloseEvent = 2, kDestroyedEvent = 3;

    // --- Virtual operations ---
    // Called on every child when a control is destroyed.
    virtual void OnParentDestroying() {}
    virtual void ReleaseStyleData();
    virtual void MeasureMinimalSize() {}
    virtual void AdjustMinimalSize(YPoint&) {}
    virtual YPoint GetPreferredSize() { return {}; }
    // 0x01 resizable horizontally, 0x02 vertically.
    virtual uint8_t GetResizable();
    // The other side of a plastic control for an offered one: direction 0
    // offers a width and answers the height, 1 offers a height and answers
    // the width. Throws: controls that set Plastic override it.
    virtual int32_t ComputePlasticSize(int32_t direction, int32_t offered);
    virtual void OnSizeChanged(YPoint, YPoint) {}
    // The paint-state byte: 0x01 enabled, 0x02 focused, 0x04 hot, 0x08 pressed.
    virtual uint8_t GetEffectiveEnabled();
    // Paints the control's decoration; true when the content is to be painted.
    virtual bool PaintDecoration(YDrawer& drawer);
    // Paints the content, in control coordinates.
    virtual void Paint(YDrawer&) {}
    virtual void InvalidateControl();
    virtual void Refresh() { InvalidateControl(); }
    // An input event delivered to this control; nonzero when it took it.
    virtual int32_t OnEvent(YInputEvent&) { return 0; }
    // An event that no control took.
    virtual int32_t HandleUnclaimedInput(YInputEvent&) { return 0; }
    // Runs an event-source control's value event at once; false in the base.
    virtual bool FireEvent(int32_t) { return false; }
    // Sees an input event before it goes down to child; nonzero takes it.
    virtual int32_t PreviewInput(YControl*, YInputEvent&) { return 0; }
    // Whether the window may close.
    virtual bool RequestClose() { return true; }
    // A control whose value changed; controls that report changes post their
    // change event.
    virtual void OnChanged() {}
    // Drag-and-drop requests: the base passes them to the parent (0 at a root).
    virtual int32_t OnDragOver(void* source, YPoint at) {
        return parent ? parent->OnDragOver(source, at) : 0;
    }
    virtual int32_t OnDrop(void* source, YPoint at) { return parent ? parent->OnDrop(source, at) : 0; }
    // Tells a drag source how its drag ended.
    virtual void OnDragFinished(int32_t) {}
    virtual int32_t GetMouseCursor() { return 0; }
    virtual void OnWindowHidden();
    virtual void OnWindowClosed();
    // Lets a window adjust the size a border drag computes; the base keeps it.
    virtual YPoint AdjustDragSize(YPoint proposed) { return proposed; }
    // The base width of a root's resize borders.
    virtual int32_t GetResizeGrabSize() { return resizeGrabSize; }
    // Dropped files: the base passes them to the parent (0 at a root).
    virtual int32_t OnDropFiles(const YStringArray& files) { return parent ? parent->OnDropFiles(files) : 0; }

    // --- Tree maintenance ---
    void SetParent(YControl* newParent);
    void PropagateRoot();
    void LinkTabRing();
    // True when the window's focused control was among those deleted.
    bool DeleteChildren(int32_t first);
    int32_t CountDescendants() const;
    void SortChildren();
    void SetClientLayoutControl(YControl* child);
    void SetFont(int32_t index) noexcept { fontIndex = index; }
    YString GetCaption() const { return caption; }
    bool MarkAcceptsFiles();
    bool IsWindowVisible() const;
    bool HasFocus() const noexcept { return root && root->focusControl == this; }

    // --- Style ---
    // A window's style (null: the module's default); a change drops the
    // style's data of the tree and measures it again.
    void SetStyle(YStyle* newStyle);
    // Takes the style of other's window.
    void CopyStyleFrom(const YControl* other);

    // --- Sizing ---
    void ComputeMinimalSize();
    void UpdateLayout();
    void InvalidateMinimalSize();
    void ResetClientLayoutSizes();
    void Rescale(double oldFactor, double newFactor);
    // Lays the window out: minimal sizes, the children's window positions
    // and visible rectangles, then LaidOut. Root only.
    void Relayout();
    // Places the subtree: every control's total position in the window and
    // its visible rectangle, clipped by its parents.
    void ArrangeTree();

    // --- Input paths and windows ---
    void EndHover();
    void ResetInputPaths();
    void ResetForStyleChange();
    void HideWindow();
    void CloseNativeWindows();
    void DestroyNativeWindow();
    // The deepest shown, hit-testable control under the point (control
    // coordinates) and the point in its coordinates; this control when no
    // child is there, null outside it.
    YControl* FindControlAt(YPoint point, YPoint* local = nullptr);
    // Routes an input event from the root down the tree: pointer events to
    // the control that holds the capture or else to the deepest one under
    // the pointer, keys to the focused control; each control that does not
    // take it passes it to its parent. A left, middle or right press
    // captures the pointer for its control until the last button is up.
    int32_t DispatchEvent(YInputEvent& event);

    // --- Top-level windows ---
    // Makes this control a top-level window (owned by owner's window when
    // given) and creates its native window. Throws when the window system
    // cannot make it.
    void OpenWindow(YControl* owner, const YString& title, bool applicationWindow, YPoint at,
                    YPoint windowSize, bool embedded);
    void CreateNativeWindow(const YString& title, bool applicationWindow, YPoint at, YPoint windowSize,
                            YControl* owner, bool embedded);
    // Creates the native window of a root that has none from its caption,
    // position and size; false when it has one.
    bool RecreateNativeWindow(bool applicationWindow, bool embedded);
    void SetOwnerWindow(YControl* owner);
    // Embeds the native window into a host window (0 detaches it); false
    // when the host window is gone.
    bool SetHostParent(unsigned long hostWindow);
    // Lays the window out when it is not, shows it and paints it.
    void ShowWindow();
    virtual int32_t ShowModal();
    virtual void ShowModeless();
    // Moves the window to the point, pulled into the work area of the
    // monitor there.
    void SetPositionInWorkArea(YPoint point);
    // Places the window centred on control, at its top edge or below it,
    // inside the monitor's work area; the size stays.
    void PlaceNearControl(YControl& control, bool below);
    // Places the window at the pointer, inside the work area, and shows it
    // modal; its result.
    int32_t PlaceAtCursor();
    // Whether the window's caption offers collapsing and minimizing.
    bool CanCollapse() const noexcept;
    bool CanMinimize() const noexcept;

    // --- Paint dispatch ---
    void PerformPaintDispatch();
    void PropagateInvalidRect(const YRect* rectangle);
    void PaintTree();
    // The control type of the nearest ancestor with a background kind; 2
    // when none.
    int32_t GetBackgroundType() const;
    // Whether the control and all its ancestors are Visible and its
    // effective size is positive.
    bool IsShown() const;
    // Where child starts in this control's coordinates.
    YPoint ChildOrigin(const YControl& child) const noexcept;

    // --- Invalidation ---
    // Records the rectangle (control coordinates; left clipped) for repaint.
    void Invalidate(YRect& rectangle);
    bool AddPainterRect(const YRect& rectangle);
    void RequestFullPaint();
    // Root: hands the pending repaint work to the window system.
    void FlushPendingRepaint();
    void PaintPendingNow();
    YRect pendingInvalidRect, paintRect;
    bool invalidPending = false, paintPending = false;
    // Root: right and bottom exclusive.
    YRect windowInvalidRect;
    bool repaintPending = false;

protected:
    YString id;
    YWindowsModule* module = nullptr;
    YStyle* style = nullptr;

private:
    struct ServiceEntry {
        uint32_t tag = 0xFFFFFFFFu;
        int32_t mode = 0;
        void* object = nullptr;
    };
    void ClearInputPaths() noexcept;
    // What a control becomes as a window: its own root, moved by dragging,
    // no tab stop, of control type "window".
    void PrepareAsWindow();
    // Clears captureChild on this control and its ancestors and releases the
    // window's pointer grab.
    void ReleaseCaptureUpwards();
    int32_t Deliver(YControl* target, YInputEvent& event, YPoint local);

    uint8_t flags[12] = {};
    ServiceEntry serviceData[kServiceEntries];
    YArray<YControl*> children;
    YControl* root = nullptr;
    YControl* parent = nullptr;
    std::unique_ptr<YWindowPainter> windowPainter;
};
