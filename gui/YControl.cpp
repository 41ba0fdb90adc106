/*
 * Builds and tears down the controls of the GUI tree, keeps their tagged service entries and
 * passes on changes of size and visibility. A parent deletes its children, and each child takes
 * itself out of the parent's array. Window-wide state such as focus, painter and the LaidOut flag
 * sits in the root, so many methods go through root first. LaidOut decides whether a new size
 * leads to layout and repainting or is just stored.
 */
#include "gui/YControl.h"
#include "gui/YGUIBasics.h"

#include "core/YException.h"
#include "gui/YWindowPainter.h"
#include "gui/YWindowSystem.h"
#include "gui/YWindows.h"

namespace {

// The construction values of the twelve flag bytes.
constexpr uint8_t kInitialFlags[12] = {0x0e, 0x12, 0xc0, 0xc0, 0x01, 0x23,
                                       0x6a, 0x01, 0x03, 0xf8, 0x51, 0x0f};

// XORs the four bytes of the tag and reduces the result to a slot. For the characters ABCD that is
// 0x41 ^ 0x42 ^ 0x43 ^ 0x44 = 0x04, so slot 4; the order of the bytes makes no difference.
int32_t HomeSlot(uint32_t tag) noexcept {
    const uint32_t folded = (tag ^ (tag >> 8) ^ (tag >> 16) ^ (tag >> 24)) & 0xFF;
    return int32_t(folded % YControl::kServiceEntries);
}

} // namespace

YControl::YControl(YControl* parentControl, const YString& controlId) {
    // Must come first: it writes a placeholder id and a default colorize, which the lines below
    // replace.
    InitDefaults();
    id = controlId;
    if (parentControl) {
        module = parentControl->module;
        colorize = parentControl->colorize;
    }
    // Under the context control a new control becomes a root: it takes over module and colorize
    // but is not entered in the children, so the context control will not delete it.
    if (!parentControl || parentControl->Has(YControlFlag::ContextRecord)) {
        root = this;
        parent = nullptr;
    } else {
        parent = parentControl;
        root = parentControl->root;
        parentControl->children.Add(this);
    }
}

void YControl::InitDefaults() {
    id = YString::Static("IDNotDefined");
    for (int32_t i = 0; i < 11; ++i) flags[i] = kInitialFlags[i];
    // The two top bits of the twelfth byte keep their value.
    flags[11] = uint8_t((flags[11] & 0xC0) | kInitialFlags[11]);
    // Has to follow the loop above, which would overwrite this flag.
    if (YWindows::GetGlobalSettings().closeOnDeactivateDefault) Set(YControlFlag::CloseOnDeactivate);
    sortKey = 0;
    position = size = minimalSize = minimalClientSize = collapsedSize = offsetInParent = totalPosition = {};
    maximalSize = {kNoBound, kNoBound};
    clientRect = childRects[0] = childRects[1] = visibleRect = YRect{};
    pendingInvalidRect = paintRect = windowInvalidRect = YRect{};
    collapsed = false;
    layoutRatio = {100, 100};
    layoutBorder = effectiveLayoutBorder = {};
    layoutPlacement = 1;
    captionType = 0;
    controlType = 4;
    fontIndex = 0;
    helpFlags = 0x1f;
    colorize = 0x808080;
    focusControl = focusChild = hoverChild = captureChild = nullptr;
    modalResult = 0;
    resizeGrabSize = 24;
    resizeDragBorders = 0;
}

YControl::~YControl() {
    if (Has(YControlFlag::ContextRecord)) {
        for (ServiceEntry& entry : serviceData)
            if (entry.mode == 2 && entry.object) delete static_cast<YControlService*>(entry.object);
        DisconnectAll();
        return;
    }
    YControl* const windowRoot = root;
    // With LaidOut cleared, a SetSize during the teardown does not start a layout over a
    // half-destroyed tree. The children's destructors then read false here, so they leave the flag
    // alone and the outermost destructor restores it.
    const bool laidOut = windowRoot && windowRoot->Has(YControlFlag::LaidOut);
    if (windowRoot) windowRoot->Clear(YControlFlag::LaidOut);
    YControlRecord record{nullptr, this, nullptr};
    // Run at once and not posted, because the record points to this control; parent and children
    // are still linked at this point.
    controlEvents[kDestroyedEvent].ExecuteImmediately(record);
    if (Has(YControlFlag::TickClient))
        if (YWindows* windows = YWindows::Get()) windows->CancelPendingInvalidation(this);
    for (YControl* child : children) child->OnParentDestroying();
    if (windowRoot && windowRoot->focusControl == this) windowRoot->focusControl = nullptr;
    offsetInParent = {};
    ClearInputPaths();
    defaultButtons.RemoveAll();
    if (IsRoot() && Has(YControlFlag::HasNativeWindow) && IsWindowVisible())
        GuardBorder("YControl::~YControl", [&] { HideWindow(); });
    if (parent && parent->clientLayoutControl == this) {
        parent->clientLayoutControl = nullptr;
        Clear(YControlFlag::LayoutManaged);
    }
    Clear(YControlFlag::StyleDataAttached);
    // Children report to the same painter from their own destructors, so a root must keep its
    // painter until they are deleted.
    if (windowRoot && windowRoot->windowPainter) windowRoot->windowPainter->ControlGone(this);
    while (children.Count() > 0) delete children[0];
    if (parent) {
        // The loop above deletes children[0] until the array is empty, so it ends only because
        // each child removes itself here.
        YGUIBasics::RemoveFirst(parent->children, this);
        // The parent's paths must not keep pointing here.
        for (YControl* c = parent; c; c = c->parent) {
            if (c->hoverChild == this) c->hoverChild = nullptr;
            if (c->captureChild == this) c->captureChild = nullptr;
            if (c->focusChild == this) c->focusChild = nullptr;
        }
    }
    if (IsRoot()) DestroyNativeWindow();
    auxiliaryRecord.reset();
    if (IsRoot()) {
        Clear(YControlFlag::AutoSaveState);
        for (YControl* owned : ownedWindows) {
            // Owned windows are not deleted, just detached and closed; the link is cut first so
            // that closing cannot lead back to this control.
            owned->ownerWindow = nullptr;
            GuardBorder("YControl::~YControl", [&] { owned->CloseNativeWindows(); });
        }
    }
    if (windowRoot && windowRoot != this && laidOut) windowRoot->Set(YControlFlag::LaidOut);
    ownedWindows.RemoveAll();
    for (ServiceEntry& entry : serviceData)
        if (entry.mode == 2 && entry.object) delete static_cast<YControlService*>(entry.object);
    windowPainter.reset();
    DisconnectAll();
}

void YControl::ClearInputPaths() noexcept {
    tabNext = tabPrevious = nullptr;
    focusControl = focusChild = hoverChild = captureChild = nullptr;
}

void YControl::SetWindowPainter(std::unique_ptr<YWindowPainter> painter) {
    windowPainter = std::move(painter);
}

// Starts at the home slot and goes on from 15 to 0, for at most 16 steps; the tag 0xFFFFFFFF marks
// a free entry and ends the search.
int32_t YControl::FindServiceIndex(uint32_t tag) const noexcept {
    int32_t slot = HomeSlot(tag);
    for (int32_t step = 0; step < kServiceEntries; ++step) {
        const ServiceEntry& entry = serviceData[slot];
        if (entry.tag == tag) return slot;
        if (entry.tag == 0xFFFFFFFFu) return -1;
        slot = (slot + 1) % kServiceEntries;
    }
    return -1;
}

void* YControl::FindService(uint32_t tag) const noexcept {
    const int32_t index = FindServiceIndex(tag);
    return index < 0 ? nullptr : serviceData[index].object;
}

// Does not look for an entry that already has the tag. An object of mode 2 must be passed as a
// YControlService pointer, since it is cast back from void* for deletion; after -1 it still
// belongs to the caller.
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
    // The entry is freed before the object is deleted, so the object's destructor no longer finds
    // itself in the table.
    entry = ServiceEntry{};
    if (mode == 2 && object) delete static_cast<YControlService*>(object);
}

// Size {200, 100} with a collapsed size of {120, 20} gives {200, 20} while collapsed.
YPoint YControl::GetEffectiveSize() const noexcept {
    if (!collapsed) return size;
    return {std::max(size.x, collapsedSize.x), collapsedSize.y};
}

void YControl::ReleaseStyleData() {
    if (Has(YControlFlag::StyleDataAttached)) {
        Clear(YControlFlag::StyleDataAttached);
        if (root && root->windowPainter) root->windowPainter->ControlGone(this);
    }
    for (YControl* child : children) child->ReleaseStyleData();
}

// The base has no answer of its own: it takes that of a visible client layout control, else 0.
uint8_t YControl::GetResizable() {
    MeasureMinimalSize();
    uint8_t answer = 0;
    if (clientLayoutControl && clientLayoutControl->Has(YControlFlag::Visible)) {
        answer = clientLayoutControl->GetResizable();
        if (answer == 3) return answer;
    }
    return answer;
}

int32_t YControl::ComputePlasticSize(int32_t, int32_t) {
    ThrowYException(YString::Static("Service \"compute plastic control size\" is not implemented."));
}

bool YControl::IsWindowVisible() const {
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return false;
    YWindows* windows = YWindows::Get();
    YWindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    return system && system->IsVisible(*root);
}

void YControl::OnWindowHidden() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    Clear(YControlFlag::ShownAsWindow);
    // Owned windows are hidden before their owner; those without a native window return at once.
    for (YControl* owned : ownedWindows) owned->OnWindowHidden();
    ReleaseCaptureUpwards();
    if (YWindows* windows = YWindows::Get())
        if (YWindowSystem* system = windows->GetWindowSystem()) system->Hide(*root);
    Clear(YControlFlag::Visible);
}

void YControl::OnWindowClosed() {
    controlEvents[kCloseEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YControl::SetSize(int32_t width, int32_t height) {
    // Taken before the store so that both effective sizes can be reported. They may be equal:
    // while collapsed, a new height alone changes neither.
    const YPoint before = GetEffectiveSize();
    if (size.x == width && size.y == height) return;
    size = {width, height};
    OnSizeChanged(before, GetEffectiveSize());
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    if (IsRoot()) {
        Relayout();
        // The window system gets inclusive edges: x = 10 with width 200 ends at 209.
        if (Has(YControlFlag::HasNativeWindow))
            if (YWindows* windows = YWindows::Get())
                if (YWindowSystem* system = windows->GetWindowSystem())
                    system->SetSize(*this, YRect{position.x, position.y, position.x + width - 1,
                                                 position.y + height - 1});
    } else if (parent) {
        // The parent is arranged again before it is repainted, so the repaint uses the new
        // positions.
        parent->ArrangeTree();
        parent->InvalidateControl();
    }
}
