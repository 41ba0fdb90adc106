#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include <functional>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "gui/core/YControlEventList.h"
#include "gui/core/YInputEvent.h"
#include "runtime/YEvent.h"

class YBitmap;
class YButton;
class YControlLayout;
class YDrawer;
class YFont;
class YLabelRef;
class YManualGenerator;
class YStringArray;
class YStyleBase;
class YSwitchItem;
class YWindowPainter;
class YWindowsModule;
class YXMLItem;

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
    // Set by the plug-in core on a plug-in's status control.
    PluginControl = 0x0408,
    Plastic = 0x0410,
    PlasticAdaptSize = 0x0420,
    Decoration = 0x0440,
    // Set by the plug-in core on a status control and its ancestors.
    HoldsPluginControl = 0x0480,
    // Sixth byte.
    StyleBit01 = 0x0501,
    StyleBit02 = 0x0502,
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
    HelpPageBit = 0x0640,
    HelpRoot = 0x0680,
    // Eighth byte.
    ShowSubControlHelp = 0x0701,
    // The style measures the control with its window border metrics
    // (WindowBorderSizeX and Y) in place of its element's borders.
    WindowFrame = 0x0702,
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

// The argument of the click events; position in window coordinates.
struct YClickRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    int32_t x = 0, y = 0;
};
// The argument of the input event: a copy of the event delivered. A handler
// that sets the copy's Type to -1 swallows a pointer event.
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

// A control's collapsed state: its own value, or the shared value of a
// collapse group that current points to.
struct YCollapsedState {
    bool own = false;
    bool* current = nullptr;
    bool valid = true;
};
// A change of the collapsed state: a value (target null) or the shared value
// to follow (target set).
struct YCollapseRequest {
    bool value = false;
    bool* target = nullptr;
    bool valid = true;
};

// The frame a window border drag proposes, screen pixels.
struct YDragFrame {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Base of every object of the GUI: one parent, ordered children, the root
// (the top-level window control that holds it), geometry in pixels of its
// window, twelve flag bytes, an id, caption and help text, the layouts that
// arrange its children, sixteen tagged service-data entries through which
// other parts attach their records, and its events. A root also keeps its
// window's focus, hover and capture paths, pending invalid rectangles, its
// window painter, default buttons and owned windows. Rectangles are
// inclusive, {0, 0, -1, -1} is the empty one; a root's windowInvalidRect has
// exclusive right and bottom edges. Input event positions are window client
// coordinates.
// Changes of state only store values until the window was laid out once
// (LaidOut); afterwards they re-lay out the window or re-arrange and repaint
// the changed control's parent.
// Threads: the GUI thread, under the global GUI lock that the window system
// and the GUI tick hold; the paint lock guards the invalid rectangles.
class YControl : public YEventReceiver {
public:
    static constexpr int32_t kServiceEntries = 16;
    static constexpr int32_t kNoBound = 2147483647;

    // A control inside parent, or a root of its own when parent is the
    // module's context control.
    YControl(YControl* parent, const YString& id);
    // A copy of a template control: its flags, geometry, texts and state,
    // and copies of its switch items; it owns nothing of the source's (no
    // children, layouts, owned service objects, caption label, painter,
    // auxiliary record, default buttons or owned windows), and its events
    // are new. It is in no parent's children.
    explicit YControl(const YControl& source);
    ~YControl() override;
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
    void SetFlagByte(int32_t index, uint8_t value) noexcept { flags[index] = value; }

    // --- Identity and tree ---
    const YString& GetId() const noexcept { return id; }
    void SetId(const YString& newId) { id = newId; }
    YControl* GetParent() const noexcept { return parent; }
    YControl* GetRoot() const noexcept { return root; }
    bool IsRoot() const noexcept { return root == this; }
    int32_t GetChildCount() const noexcept { return children.Count(); }
    YControl* GetChild(int32_t index) const { return children[index]; }
    int32_t IndexOfChild(const YControl* child) const noexcept;
    YWindowsModule* GetModule() const noexcept { return module; }
    void SetModule(YWindowsModule* newModule) noexcept { module = newModule; }
    // The root's style when it has one, else the module's default style.
    YStyleBase* GetStyle() const noexcept;
    // The window's style instance.
    YStyleBase& GetStyleInstance() const;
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
    YCollapsedState collapsed;
    YPoint layoutRatio{100, 100};
    YPoint layoutBorder;
    YPoint effectiveLayoutBorder;
    uint8_t layoutPlacement = 1;
    bool IsCollapsed() const noexcept { return *collapsed.current; }
    // The effective size: (max(width, collapsed width), collapsed height)
    // while collapsed, else the size.
    YPoint GetEffectiveSize() const noexcept;

    // --- Texts and looks ---
    // The keys of the control kinds ("empty" .. "menubar") and of the font
    // indexes ("normal" .. "large4"), index = number.
    static constexpr int32_t kControlTypeCount = 25;
    static constexpr int32_t kFontCount = 8;
    static const char* const kControlTypeNames[kControlTypeCount];
    static const char* const kFontNames[kFontCount];
    // The caption sizes ("none" .. "large"), index = caption type. The GUI
    // description language reads these three lists too: one list each.
    static constexpr int32_t kCaptionTypeCount = 4;
    static const char* const kCaptionTypeNames[kCaptionTypeCount];

    YString caption;
    YString help;
    // How the manual generator documents the control.
    static constexpr uint8_t kManualSection = 0x01, kManualChildren = 0x02, kManualOwnPage = 0x04,
                             kManualExclude = 0x08, kManualProductTitle = 0x10;
    uint8_t manualFlags = kManualChildren | kManualOwnPage;
    int32_t captionType = 0;
    // The buttons of the caption band: 1 close, 2 maximize, 4 minimize,
    // 16 collapse.
    uint8_t captionButtons = 0;
    int32_t controlType = 4;
    int32_t fontIndex = 0;
    uint8_t helpFlags = 0x1f;
    uint32_t colorize = 0x808080;
    // Whether text and symbols over the control's background are drawn
    // inverted: written by the style as it paints the background, and set
    // on its own while a list paints the item being drawn.
    bool contentInverted = false;
    bool paintInverted = false;
    // The style's background step leaves contentInverted alone: the caption
    // panel takes its caption band's.
    bool ownInversion = false;
    // A root window that can be resized shows a grip in its corner.
    bool sizeGrip = false;
    int32_t modalResult = 0;
    int8_t resizeGrabSize = 24;
    uint8_t resizeDragBorders = 0;
    YDragFrame resizeDragFrame;
    static constexpr uint8_t kAllowMaximize = 0x02, kShowHelp = 0x08, kCollapseAllowed = 0x10;

    // --- Window state of a root ---
    YControl* focusControl = nullptr;
    YControl* focusChild = nullptr;
    YControl* hoverChild = nullptr;
    YControl* captureChild = nullptr;
    YControl* tabNext = nullptr;
    YControl* tabPrevious = nullptr;
    YControl* ownerWindow = nullptr;
    YControl* linkedLabel = nullptr;
    YArray<YControl*> ownedWindows;
    YArray<YControl*> defaultButtons;
    YControl* clientLayoutControl = nullptr;
    YWindowPainter* GetWindowPainter() const noexcept { return windowPainter.get(); }
    void SetWindowPainter(std::unique_ptr<YWindowPainter> painter);
    // An optional record another part attaches; destroyed with the control.
    std::unique_ptr<YControlService> auxiliaryRecord;
    // The collapse group: a ring of controls whose collapsed state is one.
    YControl* groupNext = nullptr;
    std::atomic<int32_t> groupLock{0};
    // Target width-to-height factor of the plastic adapt-size search.
    float scale = 1.0f;

    // --- Layouts and items ---
    // The holding layout's value for this control.
    int32_t layoutValue = 0;
    YControlLayout* ownerLayout = nullptr;
    int32_t GetLayoutCount() const noexcept { return layouts.Count(); }
    YControlLayout* GetLayout(int32_t index) const { return layouts[index]; }
    YControlLayout* GetLastLayout() const noexcept {
        return layouts.Count() ? layouts[layouts.Count() - 1] : nullptr;
    }
    // Appends a layout the control owns from now on (layouts do so when
    // they are made for an owner).
    void AppendLayout(YControlLayout* layout);
    // Moves the layout at index to the front, the others keeping their order.
    void MoveLayoutToFront(int32_t index);
    // Destroys every layout.
    void DeleteLayouts();
    int32_t GetItemCount() const noexcept { return items.Count(); }
    YSwitchItem* GetItem(int32_t index) const { return items[index]; }
    // Appends an item the control owns; it takes the control's colorize
    // unless it has a colour of its own.
    void AttachItem(YSwitchItem* item);

    // --- Events ---
    // Left click, right click, middle click, left press, left, right and
    // middle double click.
    YEvent<YClickRecord> clickEvents[7];
    // Change, state (run after a control restored or reset its state),
    // close, destroyed.
    YEvent<YControlRecord> controlEvents[4];
    YEvent<YInputEventRecord> inputEvent;
    YControlEventList keyBindings;
    static constexpr int32_t kLeftClick = 0, kRightClick = 1, kMiddleClick = 2, kLeftPress = 3,
                             kLeftDoubleClickEvent = 4;
    static constexpr int32_t kChangeEvent = 0, kStateEvent = 1, kCloseEvent = 2, kDestroyedEvent = 3;

    // --- Virtual operations ---
    // The window state into the preset's "state" item (the control's share
    // of saving a preset); true.
    virtual bool SavePreset(YXMLItem& preset);
    // The window state back from the preset's "state" item; the window keeps
    // its place, size and collapsed state.
    virtual bool LoadPreset(YXMLItem& preset);
    // The description's attributes, then its child elements.
    virtual void ReadAttributes(YXMLItem& element);
    // Makes the controls and layouts of an element's children: the GUI
    // description language's registry, which installs itself wherever the
    // GUI is linked. Without one, ReadAttributes reads no children.
    using ChildElementReader = void (*)(YControl& control, YXMLItem& element);
    static void SetChildElementReader(ChildElementReader reader) noexcept;
    // Called on every child when a control is destroyed.
    virtual void OnParentDestroying() {}
    virtual void ReleaseStyleData();
    // Measures the content; the base sets the effective layout border.
    virtual void MeasureMinimalSize();
    virtual void AdjustMinimalSize(YPoint&) {}
    virtual YPoint GetPreferredSize() { return {}; }
    // 0x01 resizable horizontally, 0x02 vertically.
    virtual uint8_t GetResizable();
    // The other side of a plastic control for an offered one: direction 0
    // offers a width and answers the height, 1 offers a height and answers
    // the width. Throws: controls that set Plastic override it.
    virtual int32_t ComputePlasticSize(int32_t direction, int32_t offered);
    // Places the control: its client and children's areas, its layouts'
    // controls, its client-layout child and its visible rectangle.
    virtual void Arrange();
    virtual void OnSizeChanged(YPoint, YPoint) {}
    // The paint-state byte: 0x01 enabled, 0x02 focused, 0x04 hot, 0x08 pressed.
    virtual uint8_t GetEffectiveEnabled();
    // Paints the control's decoration; true when the content is to be painted.
    virtual bool PaintDecoration(YDrawer& drawer);
    // Paints the content, in control coordinates.
    virtual void Paint(YDrawer&) {}
    virtual void InvalidateControl();
    // A value the control shows moved (a parameter it is bound to, a meter
    // it reads). A control that can tell it would paint the same pixels
    // again leaves the window alone, so that a display at rest costs no
    // paint; the base repaints.
    virtual void InvalidateShownValue() { InvalidateControl(); }
    virtual void Refresh() { InvalidateControl(); }
    // Writes the control's help entry ("info") into item.
    virtual void GetHelpEntry(YXMLItem& item);
    // Expands and enables the whole subtree (for screenshots).
    virtual void ExpandAndEnable();
    // The manual generator's hook: opens the sub-windows the control
    // documents (YManualGenerator::OpenSubWindow). The base opens none.
    virtual void AddManualSubPages(YManualGenerator&) {}
    // Developer tools on Ctrl and Shift (+Alt) clicks on a caption's plain
    // area: save the window's image, write its structure dump. Null unless a
    // developer build or a test installs them (InstallDeveloperCaptionTools),
    // so a shipped product's windows never write either.
    static inline void (*windowScreenshotSaver)(YControl& window) = nullptr;
    static inline void (*structureDumper)(YControl& window) = nullptr;
    // Runs an event-source control's value event at once; false in the base.
    virtual bool FireEvent(int64_t) { return false; }
    // Sees an input event before it goes down to child; nonzero takes it.
    virtual int32_t PreviewInput(YControl* child, YInputEvent& event);
    // An event that no control took: at a root the base starts a border
    // resize or a window move.
    virtual int32_t HandleUnclaimedInput(YInputEvent& event);
    // An input event delivered to this control; nonzero when it took it.
    virtual int32_t OnEvent(YInputEvent& event);
    // Whether the window may close.
    virtual bool RequestClose();
    // A control whose value changed; controls that report changes post their
    // change event.
    virtual void OnChanged() {}
    // Drag-and-drop requests (position relative to the control): the base
    // passes them to the parent (false at a root).
    virtual bool OnDragOver(YControl* source, const YString& text, YPoint at);
    virtual bool OnDrop(YControl* source, const YString& text, YPoint at);
    // Tells a drag source how its drag ended.
    virtual void OnDragFinished(YControl*, const YString&, YPoint, bool) {}
    // The cursor kind at a point relative to the control; -1 lets the
    // control below decide. custom may be given an image of its own.
    virtual int32_t GetMouseCursor(YPoint at, const YBitmap*& custom);
    virtual void OnWindowHidden();
    virtual void OnWindowClosed();
    virtual int32_t ShowModal();
    virtual void ShowModeless();
    // Starts a border drag at a window point; borders 0x01 left, 0x02
    // right, 0x04 top, 0x08 bottom.
    virtual void BeginResizeDrag(YPoint at, uint8_t borders);
    // Lets a window adjust the size a border drag computes; the base keeps it.
    virtual void AdjustDragSize(YPoint& out, YPoint proposed) { out = proposed; }
    // The base width of a root's resize borders.
    virtual int32_t GetResizeGrabSize() { return resizeGrabSize; }
    // Dropped files: the base passes them to the parent (false at a root).
    virtual bool OnDropFiles(const YStringArray& files);
    // Writes the control's window state into element; whether it wrote any.
    virtual bool WriteWindowState(YXMLItem& element);
    virtual void RestoreWindowState(YXMLItem& element);
    // For a child that a window state does not mention.
    virtual void RestoreDefaultState();

    // The note-to-frequency popup for owner (a piano keyboard that writes
    // the note into owner), made by the factory of the layer that owns the
    // note picker; null without a factory or when owner takes no note. The
    // caller owns the popup.
    using NotePopupFactory = YControl* (*)(YControl& owner);
    static YControl* CreateNoteToFrequencyPopup(YControl& owner);
    // Installs the factory (null removes it); returns the one replaced.
    static NotePopupFactory InstallNoteToFrequencyPopup(NotePopupFactory factory) noexcept;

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
    void SetStyle(YStyleBase* newStyle);
    // Takes the style of other's window.
    void CopyStyleFrom(const YControl* other);

    // --- Sizing ---
    void ComputeMinimalSize();
    void UpdateLayout();
    void InvalidateMinimalSize();
    void ResetClientLayoutSizes();
    void Rescale(double oldFactor, double newFactor);
    void SetSize(int32_t width, int32_t height);
    // A size change that respects the minimal size; a size below 1 gives
    // the minimal size.
    void Resize(int32_t width, int32_t height);
    void SetFixedSize(int32_t width, int32_t height);
    // Raises width and height to a pleasant plastic shape for the screen.
    void AdaptPlasticSize(int32_t& width, int32_t& height);
    // The work area of the window's monitor in unscaled units.
    YPoint GetWorkAreaSize();
    void ComputeDragFrame(YPoint at);
    void GrowToMinimalSize(bool grow);

    // --- Arranging ---
    void UpdateGeometry();
    void ArrangeTree();
    // Lays the window out: the window state once, the focus ring, minimal
    // sizes, centring once, the whole tree, and the native window.
    void Relayout();
    // True when nothing was loaded; a state file that is there but refused
    // is reported in one warning line.
    bool LoadWindowState();
    void ApplyWindowGeometry();
    void PlaceInCell(const YRect& cell);
    void SetCaption(const YString& text, int32_t type);
    void SetCaptionType(int32_t type);
    // The caption as a label: the cached caption label, or a new one.
    YLabelRef GetCaptionLabel();
    bool HasCaptionLabel() const noexcept { return captionImage != nullptr; }
    // Drops the cached caption label.
    void DropCaptionLabel() noexcept;
    // Re-lays out the window (a root) or re-arranges and repaints the
    // control, once the window is laid out.
    void RelayoutOrArrange();

    // --- Input dispatch ---
    // Routes an input event (window coordinates) through the tree: pointer
    // events along the capture path or to the first child under the
    // pointer, keys along the focus path with the key bindings tried on the
    // way down and up; unhandled input goes to the default buttons and the
    // window. Nonzero when handled.
    int32_t DispatchEvent(YInputEvent& event);
    int32_t SendEvent(YInputEvent& event) { return DispatchEvent(event); }
    int32_t SendEventTo(YControl& target, YInputEvent& event);
    int32_t DeliverEvent(YInputEvent& event, bool redispatch);
    YControl* FindChildAt(YPoint windowPoint, bool enabledOnly) const;
    YControl* FindDeepestChildAt(YPoint windowPoint, bool enabledOnly);
    YControl* FindNextSiblingAt(YPoint windowPoint, bool enabledOnly) const;
    bool IsEffectivelyEnabled() const noexcept;
    void UpdateHover(YPoint windowPoint, YControl* hit);
    void BeginHover();
    void OnCaptureChanged();
    void CaptureMouse();

    // --- Cursor and pointer ---
    void UpdateMouseCursor();
    void ApplyMouseCursor(YPoint at);
    uint8_t HitTestResizeBorder(YPoint at);
    bool IsResizable(bool both) const noexcept;
    uint8_t GetModifierKeys() const;
    YPoint GetCursorClientPosition() const;
    YPoint GetCursorScreenPosition() const;
    YPoint GetCursorPosition() const;
    // Moves the pointer to wanted (relative to the control) unless keep is
    // set, the tablet mode is on or there is no window; where it is now.
    YPoint SetCursorPosition(YPoint wanted, YPoint fallback, bool keep);
    bool IsWindowMaximized() const;

    // --- Focus, enabled, visible, collapsed ---
    void SetFocus();
    void FocusNext();
    void FocusPrevious();
    bool CanTakeFocus() const;
    void SetEnabled(bool on);
    static void SetEnabledAll(const YArray<YControl*>& controls, bool on);
    // False when nothing changed.
    bool SetVisible(bool on);
    bool IsVisibleInTree() const noexcept;
    void NotifyHidden();
    void SetCollapsed(const YCollapseRequest& request);
    void ToggleCollapsed();

    // --- Help ---
    void SetHelp(const YString& text);
    void ShowHelp(int32_t flag, YControl* target);
    // Writes the tree into "ControlStructure_" + id + ".xml" in the
    // framework's temporary folder.
    void DumpControlStructure();
    // The tree with its computed geometry and state, for diagnosis.
    void DumpStructure(YXMLItem& item);

    // --- Drag and drop ---
    static void StartDragDrop(YControl& source, const YString& text);
    void FinishDragDrop(YInputEvent& event);
    // Files dropped on the window: to the nearest control under the pointer
    // that accepts files; whether it took them.
    bool DropFiles(const YStringArray& files);

    // --- Windows: showing, activation, closing ---
    void ShowWindow();
    void ActivateWindow();
    YControl* FindModalOwnedWindow();
    // False while a modal window of the window's owner chain blocks it.
    bool AcceptsInput();
    void CloseWithResult(int32_t result);
    // Paints the window before it returns.
    void RepaintNow();
    void ToggleMaximized();
    void RestoreWindow();
    void MaximizeWindow();
    void MinimizeWindow();
    void CloseFromButton();
    void OnCollapseButtonPress();

    // --- Window move and resize ---
    void BeginWindowMove(YPoint at);
    bool TrackWindowDrag(YPoint at);
    bool EndWindowDrag(YPoint at);

    // --- Button rows ---
    YButton* AddButton(const YString& caption, int32_t result, bool isDefault);
    YButton* AddOkCancelButtons(int32_t defaultChoice, YButton** ok, std::function<void()> okAction,
                                std::function<void()> cancelAction);
    YButton* AddCloseButton(std::function<void()> action);

    // --- Window state files ---
    YString GetWindowStatePath() const;
    // 0 on success, 1 when the file could not be written.
    int32_t SaveWindowStateFile();
    // The root window goes away while its contents stay (a host closes the
    // editor it lent a window to): writes the window state when the window
    // keeps it (AutoSaveState).
    virtual void OnRootWindowClosing();

    // --- Tree maintenance of windows ---
    void EndHover();
    void ResetInputPaths();
    void ResetForStyleChange();
    void HideWindow();
    void CloseNativeWindows();
    void DestroyNativeWindow();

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
    // Root, before its paint walk: whether the walk paints the whole window
    // (what controls have pending is then covered and dropped) or only the
    // invalid rectangles.
    void SetPaintWhole(bool whole);
    void PropagateInvalidRect(const YRect* rectangle);
    void PaintTree();
    // The control type of the nearest ancestor with a background kind; 2
    // when none.
    int32_t GetBackgroundType() const;
    // The control's font (by fontIndex) and its colour of the number, as
    // the window's style instance gives them for the control's paint state.
    YFont* GetFont();
    uint32_t GetStyleColor(int32_t number);
    // The colorize colour, its alpha cleared while the colorize switch of
    // the control's group is off.
    uint32_t GetColorize() const noexcept;
    // The process-wide colorize switches: [0] for control types up to 6,
    // [1] for those above. Both are on.
    static inline bool colorizeSwitches[2] = {true, true};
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
    YStyleBase* style = nullptr;

private:
    struct ServiceEntry {
        uint32_t tag = 0xFFFFFFFFu;
        int32_t mode = 0;
        void* object = nullptr;
    };
    friend class YControlLayout;
    void ClearInputPaths() noexcept;
    // Destroys the children first to last (the destructor's step).
    void DestroyChildren();
    // What a control becomes as a window: its own root, moved by dragging,
    // no tab stop, of control type "window".
    void PrepareAsWindow();
    // Clears captureChild on this control and its ancestors and releases the
    // window's pointer grab.
    void ReleaseCaptureUpwards();
    // Builds the capture path from the root down to this control, ending
    // other hovers on the way; grabs the pointer when set.
    void BuildCapturePath(bool grab);
    // The walk of the focus leaving this control.
    void MoveFocusAway();
    int32_t DispatchPointer(YInputEvent& event);
    // Dispatches the tree's own pointer notice (enter, leave) to this
    // control at the pointer's place, with the modifier keys.
    int32_t DispatchPointerNotice(int32_t type);
    int32_t DispatchTail(YInputEvent& event, int32_t result);
    void TrackInputState(YInputEvent& event);
    int32_t RaiseClickEvents(YInputEvent& event, int32_t result);
    void ReleasePress(YControlFlag pressed);
    // Applies the border drag's frame to the window, live.
    void ApplyDragFrame();
    // The repaint rule of presses: repaint unless the cursor comes from the
    // parent.
    void RepaintOnPressRule();
    bool ApplyCollapseRequest(const YCollapseRequest& request, bool stopEarly);

    uint8_t flags[12] = {};
    ServiceEntry serviceData[kServiceEntries];
    YArray<YControl*> children;
    YControl* root = nullptr;
    YControl* parent = nullptr;
    std::unique_ptr<YWindowPainter> windowPainter;
    YArray<YControlLayout*> layouts;
    YArray<YSwitchItem*> items;
    std::unique_ptr<YLabelRef> captionImage;
};
