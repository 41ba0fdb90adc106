/*
 * Builds, copies and tears down the nodes of the GUI's control tree and gives their virtual
 * operations a base behaviour. A control that is not a root enters its parent's children when made
 * and leaves them when destroyed; it deletes its own children, layouts, switch items and mode 2
 * service objects. The root holds what the whole window shares, such as style, painter, focus and
 * the LaidOut flag, so many methods go through it first. The order of teardown matters: others'
 * pointers to a control are cut while those others still exist, and the painter goes after the
 * children that report to it.
 */
#include "gui/core/YControl.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/xml/YXMLItem.h"

namespace {

// The construction values of the twelve flag bytes.
constexpr uint8_t kInitialFlags[12] = {0x0e, 0x12, 0xc0, 0xc0, 0x01, 0x23,
                                       0x6a, 0x01, 0x03, 0xf8, 0x51, 0x0f};

// XORs the tag's four bytes into one and takes it modulo the table size. "ABCD" gives 0x41 ^ 0x42
// ^ 0x43 ^ 0x44 = 0x04, so slot 4. The order of the characters does not count: "DCBA" starts at
// the same slot.
int32_t HomeSlot(uint32_t tag) noexcept {
    const uint32_t folded = (tag ^ (tag >> 8) ^ (tag >> 16) ^ (tag >> 24)) & 0xFF;
    return int32_t(folded % YControl::kServiceEntries);
}

} // namespace

YControl::YControl(YControl* parentControl, const YString& controlId) {
    collapsed.current = &collapsed.own;
    // Must run before the lines below, since it writes a placeholder id and the default colorize
    // over whatever is there.
    InitDefaults();
    id = controlId;
    if (parentControl) {
        module = parentControl->module;
        colorize = parentControl->colorize;
    }
    // A child of the context control takes its module and colorize but is not entered in its
    // children, so the context control neither lists nor deletes it.
    if (!parentControl || parentControl->Has(YControlFlag::ContextRecord)) {
        root = this;
        parent = nullptr;
    } else {
        parent = parentControl;
        root = parentControl->root;
        parentControl->children.Add(this);
    }
}

YControl::YControl(const YControl& o) : YEventReceiver() {
    for (int32_t i = 0; i < 12; ++i) flags[i] = o.flags[i];
    sortKey = o.sortKey;
    // Referenced objects are shared; an owned one stays the source's.
    for (int32_t i = 0; i < kServiceEntries; ++i)
        if (o.serviceData[i].mode != 2) serviceData[i] = o.serviceData[i];
    id = o.id;
    module = o.module;
    style = o.style;
    // The copy keeps pointing at the source's root and parent, and its destructor reaches through
    // both. Unless these links are replaced first, root and parent have to outlive the copy.
    root = o.root;
    parent = o.parent;
    tabNext = o.tabNext;
    tabPrevious = o.tabPrevious;
    position = o.position;
    size = o.size;
    minimalSize = o.minimalSize;
    maximalSize = o.maximalSize;
    minimalClientSize = o.minimalClientSize;
    collapsedSize = o.collapsedSize;
    offsetInParent = o.offsetInParent;
    totalPosition = o.totalPosition;
    clientRect = o.clientRect;
    childRects[0] = o.childRects[0];
    childRects[1] = o.childRects[1];
    visibleRect = o.visibleRect;
    scale = o.scale;
    // A source that uses its own value has current pointing into itself. Copying that pointer
    // would tie the copy to the source's field and leave it dangling once the source is gone, so
    // the copy points to its own field. A shared group value is followed as it is.
    if (o.collapsed.current == &o.collapsed.own) {
        collapsed.current = &collapsed.own;
        if (o.collapsed.valid) collapsed.own = o.collapsed.own;
    } else {
        collapsed.current = o.collapsed.current;
    }
    collapsed.valid = o.collapsed.valid;
    groupNext = o.groupNext;
    layoutValue = o.layoutValue;
    layoutRatio = o.layoutRatio;
    layoutBorder = o.layoutBorder;
    effectiveLayoutBorder = o.effectiveLayoutBorder;
    clientLayoutControl = nullptr;
    ownerLayout = o.ownerLayout;
    layoutPlacement = o.layoutPlacement;
    pendingInvalidRect = o.pendingInvalidRect;
    paintRect = o.paintRect;
    invalidPending = o.invalidPending;
    paintPending = o.paintPending;
    windowInvalidRect = o.windowInvalidRect;
    repaintPending = o.repaintPending;
    caption = o.caption;
    captionType = o.captionType;
    controlType = o.controlType;
    fontIndex = o.fontIndex;
    helpFlags = o.helpFlags;
    colorize = o.colorize;
    help = o.help;
    focusControl = o.focusControl;
    focusChild = o.focusChild;
    hoverChild = o.hoverChild;
    captureChild = o.captureChild;
    linkedLabel = o.linkedLabel;
    modalResult = o.modalResult;
    ownerWindow = o.ownerWindow;
    resizeGrabSize = o.resizeGrabSize;
    resizeDragBorders = o.resizeDragBorders;
    resizeDragFrame = o.resizeDragFrame;
    // A copy is in no layout and no parent's children: it must not take a
    // layout's or a parent's state with it when it goes.
    ownerLayout = nullptr;
    Clear(YControlFlag::LayoutManaged);
    Clear(YControlFlag::HasNativeWindow);
    Clear(YControlFlag::TickClient);
    // The destructor deletes its items, so the two controls cannot share them; each copy also
    // needs its owner set to the new control.
    for (const YSwitchItem* item : o.items) {
        auto* copy = new YSwitchItem(*item);
        copy->owner = this;
        items.Add(copy);
    }
}

// Resets values only. Root, parent, module, style, children, layouts, items and service data stay
// as they are, so calling it on a control in use does not detach or free anything.
void YControl::InitDefaults() {
    id = YString::Static("IDNotDefined");
    for (int32_t i = 0; i < 11; ++i) flags[i] = kInitialFlags[i];
    // The two top bits of the twelfth byte keep their value.
    flags[11] = uint8_t((flags[11] & 0xC0) | kInitialFlags[11]);
    if (YWindows::GetGlobalSettings().closeOnDeactivateDefault) Set(YControlFlag::CloseOnDeactivate);
    sortKey = 0;
    position = size = minimalSize = minimalClientSize = collapsedSize = offsetInParent = totalPosition = {};
    maximalSize = {kNoBound, kNoBound};
    clientRect = childRects[0] = childRects[1] = visibleRect = YRect{};
    pendingInvalidRect = paintRect = windowInvalidRect = YRect{};
    collapsed.own = false;
    // Also ends the following of a shared collapse value: from here on the control reads its own.
    collapsed.current = &collapsed.own;
    collapsed.valid = true;
    layoutRatio = {100, 100};
    layoutBorder = effectiveLayoutBorder = {};
    layoutPlacement = 1;
    layoutValue = 0;
    captionType = 0;
    controlType = 4;
    fontIndex = 0;
    helpFlags = 0x1f;
    colorize = 0x808080;
    focusControl = focusChild = hoverChild = captureChild = nullptr;
    modalResult = 0;
    resizeGrabSize = 24;
    resizeDragBorders = 0;
    resizeDragFrame = {};
}

YControl::~YControl() {
    // Controls made under a context control are roots of their own, so there is no tree, window or
    // layout to take down here, just the owned service objects and the event connections.
    if (Has(YControlFlag::ContextRecord)) {
        for (ServiceEntry& entry : serviceData)
            if (entry.mode == 2 && entry.object) delete static_cast<YControlService*>(entry.object);
        DisconnectAll();
        return;
    }
    YControl* const windowRoot = root;
    const bool laidOut = windowRoot && windowRoot->Has(YControlFlag::LaidOut);
    // With LaidOut off, changes of state during the teardown only store values and do not lay out
    // a window that is half gone. The outermost destructor puts the flag back at the end; those of
    // its descendants find it already clear and leave it so.
    if (windowRoot) windowRoot->Clear(YControlFlag::LaidOut);
    YControlRecord record{nullptr, this, nullptr};
    // Run at once and not posted, because the record points to this control. Children, layouts and
    // items still exist for the handlers, but the derived parts are already destroyed, so virtual
    // calls reach YControl's versions.
    controlEvents[kDestroyedEvent].ExecuteImmediately(record);
    YWindows* windows = YWindows::Get();
    if (Has(YControlFlag::TickClient) && windows) windows->CancelPendingInvalidation(this);
    if (windows && windows->dragSource == this) windows->dragSource = nullptr;
    for (YControl* child : children) child->OnParentDestroying();
    // The root keeps direct pointers to controls anywhere in its window, so these are cleared
    // here, separately from the walk over the ancestors further down.
    if (windowRoot && windowRoot != this) {
        if (windowRoot->focusControl == this) windowRoot->focusControl = nullptr;
        YGUIBasics::RemoveFirst(windowRoot->defaultButtons, this);
    }
    offsetInParent = {};
    ClearInputPaths();
    defaultButtons.RemoveAll();
    captionImage.reset();
    if (IsRoot() && Has(YControlFlag::HasNativeWindow) && IsWindowVisible())
        GuardBorder("YControl::~YControl", [&] { HideWindow(); });
    if (ownerLayout) {
        ownerLayout->Remove(*this);
    } else if (parent && parent->clientLayoutControl == this) {
        parent->clientLayoutControl = nullptr;
        Clear(YControlFlag::LayoutManaged);
    }
    ownerLayout = nullptr;
    DeleteLayouts();
    Clear(YControlFlag::StyleDataAttached);
    if (windowRoot && windowRoot->windowPainter) windowRoot->windowPainter->ArrangementDropped(this);
    for (YSwitchItem* item : items) delete item;
    items.Free();
    DestroyChildren();
    // When the parent is itself destroying its children, its list is already empty: the removal
    // finds nothing and the sibling loop does not run. Only the walk up the ancestors is left to
    // do.
    if (parent) {
        YGUIBasics::RemoveFirst(parent->children, this);
        // The parent's paths and labels must not keep pointing here.
        for (YControl* c = parent; c; c = c->parent) {
            if (c->hoverChild == this) c->hoverChild = nullptr;
            if (c->captureChild == this) c->captureChild = nullptr;
            if (c->focusChild == this) c->focusChild = nullptr;
        }
        for (YControl* sibling : parent->children)
            if (sibling->linkedLabel == this) sibling->linkedLabel = nullptr;
    }
    if (IsRoot()) DestroyNativeWindow();
    if (ownerWindow) YGUIBasics::RemoveFirst(ownerWindow->ownedWindows, this);
    auxiliaryRecord.reset();
    if (IsRoot()) {
        Clear(YControlFlag::AutoSaveState);
        // Owned windows are closed, not deleted. Each leaves the list and loses its link back
        // before it is closed, so it cannot reach this control while that runs or later. The count
        // is read anew each round, as closing may change the list.
        while (ownedWindows.Count() > 0) {
            YControl* owned = ownedWindows[0];
            ownedWindows.RemoveAt(0, false);
            owned->ownerWindow = nullptr;
            GuardBorder("YControl::~YControl", [&] { owned->CloseNativeWindows(); });
        }
    }
    if (windowRoot && windowRoot != this && laidOut) windowRoot->Set(YControlFlag::LaidOut);
    ownedWindows.RemoveAll();
    // Service objects go this late so that the steps above can still look them up. Those of mode 1
    // belong to others and are left alone.
    for (ServiceEntry& entry : serviceData)
        if (entry.mode == 2 && entry.object) delete static_cast<YControlService*>(entry.object);
    // Must stay behind DestroyChildren: each child's destructor calls ArrangementDropped on the
    // root's painter.
    windowPainter.reset();
    DisconnectAll();
}

void YControl::DestroyChildren() {
    // The children leave the list all at once and are destroyed first to
    // last: each one taking itself out of the front of the list, and
    // clearing its siblings' label links, would cost the square of their
    // number. Links between them go first, so that none points at a
    // destroyed sibling while the others go.
    while (children.Count() > 0) {
        // The outer loop runs again if a destructor adds a new child meanwhile.
        YArray<YControl*> doomed = std::move(children);
        for (YControl* child : doomed)
            if (child->linkedLabel && child->linkedLabel->parent == this) child->linkedLabel = nullptr;
        for (YControl* child : doomed) delete child;
    }
    children.Free();
}

// Clears just the pointers this control holds. Those that other controls hold to it are the
// destructor's work.
void YControl::ClearInputPaths() noexcept {
    tabNext = tabPrevious = nullptr;
    focusControl = focusChild = hoverChild = captureChild = nullptr;
}

void YControl::SetWindowPainter(std::unique_ptr<YWindowPainter> painter) {
    windowPainter = std::move(painter);
}

int32_t YControl::IndexOfChild(const YControl* child) const noexcept {
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i] == child) return i;
    return -1;
}

// The style is looked up at the root, so one stored on a control further down has no effect. Null
// when neither the root nor its module has one.
YStyleBase* YControl::GetStyle() const noexcept {
    const YControl* window = root ? root : this;
    if (window->style) return window->style;
    return window->module ? window->module->GetStyle() : nullptr;
}

// Falls back to the default style, so callers get an instance even where GetStyle answers null.
YStyleBase& YControl::GetStyleInstance() const {
    YStyleBase* windowStyle = GetStyle();
    YStyleBase& base = windowStyle ? *windowStyle : YStyleBase::Default();
    return base.GetInstance(root ? *root : *this);
}

// --- Service data ---

int32_t YControl::FindServiceIndex(uint32_t tag) const noexcept {
    // Starts at the home slot and wraps from 15 to 0. The step limit ends the search in a full
    // table too.
    int32_t slot = HomeSlot(tag);
    for (int32_t step = 0; step < kServiceEntries; ++step) {
        const ServiceEntry& entry = serviceData[slot];
        if (entry.tag == tag) return slot;
        if (entry.tag == 0xFFFFFFFFu) return -1;
        slot = (slot + 1) % kServiceEntries;
    }
    return -1;
}

// Null can also mean that the entry exists and holds a null object; FindServiceIndex tells the two
// apart.
void* YControl::FindService(uint32_t tag) const noexcept {
    const int32_t index = FindServiceIndex(tag);
    return index < 0 ? nullptr : serviceData[index].object;
}

// Takes the first free entry from the home slot on and does not check whether the tag is already
// there, so callers who need it unique look it up first. 0xFFFFFFFF marks a free entry and cannot
// serve as a tag. On -1 nothing was stored, and an object meant for mode 2 still belongs to the
// caller.
int32_t YControl::InsertService(uint32_t tag, int32_t mode, void* object) noexcept {
    int32_t slot = HomeSlot(tag);
    for (int32_t step = 0; step < kServiceEntries; ++step) {
        ServiceEntry& entry = serviceData[slot];
        if (entry.tag == 0xFFFFFFFFu) {
            entry = {tag, mode, object};
            return slot;
        }
        slot = (slot + 1) % kServiceEntries;
    }
    return -1;
}

void YControl::RemoveService(uint32_t tag) noexcept {
    const int32_t index = FindServiceIndex(tag);
    if (index < 0) return;
    ServiceEntry& entry = serviceData[index];
    void* object = entry.object;
    const int32_t mode = entry.mode;
    // The entry is emptied before the object is deleted, so a destructor that looks up the same
    // tag does not get the dying object.
    entry = ServiceEntry{};
    // The cast comes from void*, so a mode 2 object must have been handed in as a YControlService
    // pointer; a pointer to another base of the same object would be read wrongly.
    if (mode == 2 && object) delete static_cast<YControlService*>(object);
}

// --- Layouts and items ---

void YControl::AppendLayout(YControlLayout* layout) {
    layouts.Add(layout);
}

// An index that is out of range, or 0, changes nothing. Moving index 2 of A, B, C gives C, A, B.
void YControl::MoveLayoutToFront(int32_t index) {
    if (index <= 0 || index >= layouts.Count()) return;
    YControlLayout* moved = layouts[index];
    layouts.RemoveAt(index, false);
    layouts.InsertAt(0, moved);
}

void YControl::DeleteLayouts() {
    // Each layout releases its controls as it goes.
    while (layouts.Count() > 0) {
        // Last to first, each taken off the list before its deletion, so the list never holds a
        // layout that is being destroyed.
        YControlLayout* last = layouts[layouts.Count() - 1];
        layouts.RemoveAt(layouts.Count() - 1, false);
        delete last;
    }
    layouts.Free();
}

void YControl::AttachItem(YSwitchItem* item) {
    item->owner = this;
    // The colour is copied once, at the time of attaching.
    if (!item->hasOwnColour) item->colour = colorize;
    items.Add(item);
}

// With a collapsed size of 120 x 20, a control of 200 x 150 counts as 200 x 20 and one of 80 x 150
// as 120 x 20: the width never falls below the collapsed one, while the height is replaced.
YPoint YControl::GetEffectiveSize() const noexcept {
    if (!IsCollapsed()) return size;
    return {std::max(size.x, collapsedSize.x), collapsedSize.y};
}

// --- Base virtual operations ---

void YControl::ReleaseStyleData() {
    // The flag goes first, so a repeated call does not release twice. The data is handed to the
    // window's current style instance, so this has to run before the style is changed. Children
    // are visited even when this control has no data of its own.
    if (Has(YControlFlag::StyleDataAttached)) {
        Clear(YControlFlag::StyleDataAttached);
        if (root && root->windowPainter) root->windowPainter->ArrangementDropped(this);
        GetStyleInstance().ReleaseControlData(*this);
    }
    for (YControl* child : children) child->ReleaseStyleData();
}

void YControl::MeasureMinimalSize() {
    // Kinds from 25 on lie outside the named control types and get no border from the style.
    // Otherwise the larger value wins on each axis: 4, 0 of the control and 2, 6 of the style give
    // 4, 6.
    const YPoint styleBorder =
        controlType >= 25 ? YPoint{} : GetStyleInstance().GetDefaultLayoutBorder(controlType);
    effectiveLayoutBorder = {std::max(layoutBorder.x, styleBorder.x),
                             std::max(layoutBorder.y, styleBorder.y)};
}

uint8_t YControl::GetResizable() {
    MeasureMinimalSize();
    uint8_t answer = 0;
    // A hidden client child has no say. An answer of 3 already means both directions, so the
    // layouts are not asked; otherwise the answers are combined, 1 from one layout and 2 from
    // another giving 3.
    if (clientLayoutControl && clientLayoutControl->Has(YControlFlag::Visible)) {
        answer = clientLayoutControl->GetResizable();
        if (answer == 3) return answer;
    }
    for (YControlLayout* layout : layouts) answer |= layout->GetResizable();
    return answer;
}

int32_t YControl::ComputePlasticSize(int32_t, int32_t) {
    ThrowYException(YString::Static("Service \"compute plastic control size\" is not implemented."));
}

bool YControl::PaintDecoration(YDrawer& drawer) {
    return GetStyleInstance().PaintDecoration(*this, drawer);
}

// Tells about the native window of the root, not about this control, which may be hidden inside a
// visible window.
bool YControl::IsWindowVisible() const {
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return false;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return system && system->IsVisible(*root);
}

void YControl::GetHelpEntry(YXMLItem& item) {
    if (help.IsEmpty()) return;
    YVariant text;
    text.SetText(help);
    item.SetAttribute(YHashedString("info"), text);
}

// Nothing here restores the former state. CloseOnDeactivate is cleared so that the window stays
// when it loses activation, and AutoSaveState so that the forced expansion is not saved as the
// user's window state.
void YControl::ExpandAndEnable() {
    SetCollapsed({false, nullptr, true});
    SetEnabled(true);
    Set(YControlFlag::EnabledSubControls);
    Clear(YControlFlag::CloseOnDeactivate);
    Clear(YControlFlag::AutoSaveState);
    for (int32_t i = 0; i < children.Count(); ++i) children[i]->ExpandAndEnable();
}

bool YControl::RequestClose() {
    // Without ConfirmClose the window may close with no question asked.
    if (!Has(YControlFlag::ConfirmClose)) return true;
    return YDialogServices::Get().ShowQuestionBox(
        *this, YString::Static("Are you sure you want to close the application?"), 1);
}

bool YControl::OnDragOver(YControl* source, const YString& text, YPoint at) {
    return parent ? parent->OnDragOver(source, text, at) : false;
}

bool YControl::OnDrop(YControl* source, const YString& text, YPoint at) {
    return parent ? parent->OnDrop(source, text, at) : false;
}

bool YControl::OnDropFiles(const YStringArray& files) {
    return parent ? parent->OnDropFiles(files) : false;
}

void YControl::OnWindowClosed() {
    // Posted, unlike the destroyed event, so the handlers do not run in the middle of the closing.
    controlEvents[kCloseEvent].Post(YControlRecord{nullptr, this, nullptr});
}
