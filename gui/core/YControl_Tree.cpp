/*
 * Maintains the control tree and what depends on its shape: roots, the tab ring, styles, minimal
 * sizes, hover paths and native windows. SetParent and DeleteChildren change the tree and reset
 * the window's focus and input paths, because these hold plain pointers to controls.
 * ComputeMinimalSize measures children before their parent, and may then grow the control. Changes
 * of style or scale drop the style data first and then lead to new measuring or layout. The window
 * methods at the end take owned windows before their owner when hiding or closing.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YPointerSort.h"

namespace {

YPoint Max(YPoint a, YPoint b) noexcept {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Walks up from the focus, so the cost depends on the depth and not on the number of controls. The
// control itself counts as containing it.
bool ContainsFocus(const YControl& control, const YControl* focus) {
    if (!focus) return false;
    for (const YControl* c = focus; c; c = c->GetParent())
        if (c == &control) return true;
    return false;
}

} // namespace

// The control leaves its layout and drops its style data while parent and root still name the old
// place. A null parent makes it its own root and deletes nothing. A new parent must have its root
// set, as root is used unchecked below.
void YControl::SetParent(YControl* newParent) {
    if (newParent == parent) return;
    if (ownerLayout) {
        ownerLayout->Remove(*this);
    } else if (parent && parent->clientLayoutControl == this) {
        parent->clientLayoutControl = nullptr;
        Clear(YControlFlag::LayoutManaged);
    }
    ReleaseStyleData();
    if (parent) YGUIBasics::RemoveFirst(parent->children, this);
    parent = newParent;
    if (newParent) {
        root = newParent->root;
        newParent->children.Add(this);
    } else {
        root = this;
    }
    root->PropagateRoot();
    // The window the control now belongs to starts with no focus, no input paths and no default
    // buttons.
    root->focusControl = nullptr;
    root->offsetInParent = {};
    root->ClearInputPaths();
    root->defaultButtons.RemoveAll();
    root->MarkAcceptsFiles();
}

void YControl::PropagateRoot() {
    for (YControl* child : children) {
        child->root = root;
        child->PropagateRoot();
    }
}

// Looks at descendants only, not at the control's own flag. A hit marks the root and any roots
// above it, and a miss leaves existing marks as they are.
bool YControl::MarkAcceptsFiles() {
    std::vector<const YControl*> stack;
    for (int32_t i = children.Count() - 1; i >= 0; --i) stack.push_back(children[i]);
    bool found = false;
    while (!stack.empty() && !found) {
        const YControl* c = stack.back();
        stack.pop_back();
        if (c->Has(YControlFlag::AcceptsFiles)) found = true;
        for (int32_t i = c->children.Count() - 1; i >= 0; --i) stack.push_back(c->children[i]);
    }
    if (!found) return false;
    for (YControl* r = root; r; r = r->root == r ? nullptr : r->root) {
        r->Set(YControlFlag::AcceptsFiles);
        if (r->root == r) break;
    }
    return true;
}

// Links the tree in depth-first order. If A has the children B and D, and B has the child C, the
// ring is A, B, C, D and back to A. A control without children links to itself.
void YControl::LinkTabRing() {
    YControl* previous = this;
    std::vector<YControl*> stack;
    // Pushed from last to first, so that the first child comes off the stack first.
    for (int32_t i = children.Count() - 1; i >= 0; --i) stack.push_back(children[i]);
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        previous->tabNext = c;
        c->tabPrevious = previous;
        previous = c;
        for (int32_t i = c->children.Count() - 1; i >= 0; --i) stack.push_back(c->children[i]);
    }
    previous->tabNext = this;
    tabPrevious = previous;
}

// Deletes the children from index first on and returns whether the focus was among them. Layouts
// go in any case, while style data and the painter's arrangement go only when first is 0.
bool YControl::DeleteChildren(int32_t first) {
    if (captureChild && !IsRoot()) ReleaseCaptureUpwards();
    if (clientLayoutControl) {
        clientLayoutControl->Clear(YControlFlag::LayoutManaged);
        clientLayoutControl = nullptr;
    }
    DeleteLayouts();
    if (first == 0) {
        Clear(YControlFlag::StyleDataAttached);
        if (root && root->windowPainter) root->windowPainter->ArrangementDropped(this);
        GetStyleInstance().ReleaseControlData(*this);
    }
    bool focusDeleted = false;
    // Taken before any deletion: each one clears the window's focus.
    const YControl* focus = root ? root->focusControl : nullptr;
    while (children.Count() > first) {
        YControl* child = children[first];
        // Kept children are stepped over by raising first. With first = 1 and the children a, b,
        // keep, d, what remains is a and keep. With first = 0, KeepOnClear is ignored.
        if (first != 0 && child->Has(YControlFlag::KeepOnClear)) {
            ++first;
            continue;
        }
        // If the capture path ends at this child, the capture is released while the child still
        // exists.
        if (captureChild == child && !child->captureChild) ReleaseCaptureUpwards();
        if (ContainsFocus(*child, focus)) focusDeleted = true;
        child->DeleteChildren(0);
        // The index is not advanced, so the loop counts on the deletion taking the child out of
        // children.
        delete child;
    }
    if (root) root->focusControl = nullptr;
    offsetInParent = {};
    ClearInputPaths();
    defaultButtons.RemoveAll();
    return focusDeleted;
}

int32_t YControl::CountDescendants() const {
    int32_t count = children.Count();
    for (const YControl* child : children) count += child->CountDescendants();
    return count;
}

// The order of children is also the order of painting and of LinkTabRing, and the ring is not
// linked again here.
void YControl::SortChildren() {
    SortPointers(children, [](const YControl* left, const YControl* right) {
        return int32_t(left->sortKey) - int32_t(right->sortKey);
    });
}

// LayoutManaged moves from the old child to the new one, so the flag does not stay on a child the
// layout no longer fills in.
void YControl::SetClientLayoutControl(YControl* child) {
    if (child == clientLayoutControl) return;
    if (clientLayoutControl) clientLayoutControl->Clear(YControlFlag::LayoutManaged);
    clientLayoutControl = child;
    if (child) child->Set(YControlFlag::LayoutManaged);
}

void YControl::SetStyle(YStyleBase* newStyle) {
    YControl& window = root ? *root : *this;
    // A different style object that yields the same instance for this window counts as no change.
    if (newStyle && window.style && &window.GetStyleInstance() == &newStyle->GetInstance(window)) return;
    if (newStyle == window.style) return;
    // Dropped before the switch, while the window still has the style it was made for.
    ReleaseStyleData();
    style = newStyle;
    window.style = newStyle;
    window.GetStyleInstance();
    InvalidateMinimalSize();
}

void YControl::CopyStyleFrom(const YControl* other) {
    if (!other) return;
    const YControl& otherWindow = other->root ? *other->root : *other;
    YControl& window = root ? *root : *this;
    if (otherWindow.style == window.style) return;
    ReleaseStyleData();
    window.style = otherWindow.style;
    window.GetStyleInstance();
    InvalidateMinimalSize();
}

void YControl::ComputeMinimalSize() {
    YStyleBase& styleInstance = GetStyleInstance();
    // 1. The control measures itself and the style prepares it, then the
    // children are measured.
    MeasureMinimalSize();
    styleInstance.ArrangeControl(*this);
    // Children are measured first because the steps below read their minimalSize and effective
    // size.
    for (int32_t i = 0; i < children.Count(); ++i) children[i]->ComputeMinimalSize();
    // 2. The layouts: frame (consumed), content (inner) and the margins.
    YLayoutMeasure measured;
    if (Has(YControlFlag::MeasureLayouts))
        for (int32_t i = 0; i < layouts.Count(); ++i) layouts[i]->MeasureMinimal(*this, measured);
    YPoint frame{measured.consumedWidth, measured.consumedHeight};
    YPoint content{measured.innerWidth, measured.innerHeight};
    // 3. The minimal client size.
    if (minimalClientSize.x != 0)
        content.x = std::max({0, content.x, styleInstance.ScaleX(minimalClientSize.x) - frame.x});
    // The minimum covers frame and content together. At a scale of 1, a minimum of 100 with a
    // frame of 30 needs a content of at least 70. A value of 0 means no minimum.
    if (minimalClientSize.y != 0)
        content.y = std::max({0, content.y, styleInstance.ScaleY(minimalClientSize.y) - frame.y});
    // 4. The client-layout child.
    bool freePlacement = true;
    if (Has(YControlFlag::MeasureLayouts) && clientLayoutControl &&
        clientLayoutControl->Has(YControlFlag::Visible)) {
        YControl& c = *clientLayoutControl;
        if (!c.Has(YControlFlag::Plastic)) {
            content = Max(content, c.IsCollapsed() ? c.collapsedSize : c.minimalSize);
        } else {
            // Fixed height, plastic width (A), or fixed width, plastic height
            // (B): the one that grows the content less wins, B on a tie.
            YStyleBase& own = c.GetStyleInstance();
            const int32_t heightA = std::max(content.y, c.minimalSize.y);
            const int32_t widthA = std::max(
                content.x, own.AddBorders(c, 0, c.ComputePlasticSize(1, own.RemoveBorders(c, 1, heightA))));
            const int32_t widthB = std::max(content.x, c.minimalSize.x);
            const int32_t heightB = std::max(
                content.y, own.AddBorders(c, 1, c.ComputePlasticSize(0, own.RemoveBorders(c, 0, widthB))));
            auto growth = [&](int32_t w, int32_t h) {
                return std::max(0, w - content.x) + std::max(0, h - content.y);
            };
            // For a content of 100 by 50, A at 140 by 50 grows it by 40 and B at 100 by 80 by 30,
            // so B is taken.
            content = growth(widthA, heightA) < growth(widthB, heightB) ? YPoint{widthA, heightA}
                                                                        : YPoint{widthB, heightB};
        }
        // The border is there on both sides, hence twice.
        content.x += 2 * c.effectiveLayoutBorder.x;
        content.y += 2 * c.effectiveLayoutBorder.y;
        freePlacement = false;
    }
    // 5. The last visible decoration child bounds the result.
    YPoint decorationBound;
    for (const YControl* child : children)
        if (child->Has(YControlFlag::Visible) && child->Has(YControlFlag::Decoration))
            decorationBound = child->minimalSize;
    // 6. Freely placed children.
    if (Has(YControlFlag::ChildrenExtent))
        for (const YControl* child : children) {
            if (!child->Has(YControlFlag::Visible) || child->Has(YControlFlag::LayoutManaged) ||
                child->Has(YControlFlag::OverlayControl))
                continue;
            const YPoint shown = child->GetEffectiveSize();
            // Content has to reach the right and bottom edges of the child: at (20, 10) with a
            // size of 50 by 30 it needs 70 by 40.
            content = Max(content, {child->position.x + shown.x, child->position.y + shown.y});
            freePlacement = false;
        }
    // 7, 8. The plastic adapt size or the preferred size.
    bool keepMargins = false;
    if (Has(YControlFlag::PlasticAdaptSize)) {
        int32_t w = content.x, h = content.y;
        AdaptPlasticSize(w, h);
        content = Max(content, {w, h});
    } else {
        const YPoint preferred = GetPreferredSize();
        content = Max(content, preferred);
        // The gaps stay only if both directions have a preferred size.
        keepMargins = preferred.x != 0 && preferred.y != 0;
    }
    // 9. The last layout's trailing gaps go when nothing fills the rest.
    if (!keepMargins && freePlacement) {
        // Gaps lead up to something that follows. They are dropped when there is no visible client
        // child, no freely placed child and no full preferred size.
        frame.x -= measured.gapLeft + measured.gapRight;
        frame.y -= measured.gapTop + measured.gapBottom;
    }
    // 10, 11. Frame and content, at least the borders; the outer size.
    YPoint total = Max({frame.x + content.x, frame.y + content.y}, styleInstance.GetBorderSizes(*this));
    YPoint result = styleInstance.GetContentRect(*this, total);
    // 12, 13.
    if (IsCollapsed()) {
        collapsedSize = styleInstance.GetCaptionSize(*this);
        result = Max(result, collapsedSize);
    }
    result = Max(result, decorationBound);
    AdjustMinimalSize(result);
    // 14. The maximal size bounds it.
    if (maximalSize.x != kNoBound) result.x = std::min(result.x, styleInstance.ScaleX(maximalSize.x));
    // Applied after the decoration bound and AdjustMinimalSize, so the maximum wins over both.
    if (maximalSize.y != kNoBound) result.y = std::min(result.y, styleInstance.ScaleY(maximalSize.y));
    // 15, 16.
    if (Has(YControlFlag::AutoMinimalWidth) && !Has(YControlFlag::FixedSize)) minimalSize.x = result.x;
    if (Has(YControlFlag::AutoMinimalHeight) && !Has(YControlFlag::FixedSize)) minimalSize.y = result.y;
    if (Has(YControlFlag::MinimalSizeIsRatio)) layoutRatio = minimalSize;
    // 17. Growing to the minimal size.
    if (Has(YControlFlag::GrowToMinimal)) {
        // Normally the size only grows: 300 stays 300 with a minimum of 200. The force flags set
        // it to the minimum, here 200.
        int32_t w = Has(YControlFlag::ForceMinimalWidth) ? minimalSize.x : std::max(size.x, minimalSize.x);
        int32_t h = Has(YControlFlag::ForceMinimalHeight) ? minimalSize.y : std::max(size.y, minimalSize.y);
        if (IsRoot() && !Has(YControlFlag::NoResizableQuery) && Has(YControlFlag::AskResizable)) {
            const uint8_t resizable = GetResizable();
            // A direction the user may not resize takes exactly the minimal length.
            if (!(resizable & 0x01)) w = minimalSize.x;
            if (!(resizable & 0x02)) h = minimalSize.y;
        }
        // On a window that is laid out this would start a layout, which is why GrowToMinimalSize
        // switches LaidOut off around the measuring.
        SetSize(w, h);
    }
}

void YControl::UpdateLayout() {
    RelayoutOrArrange();
}

void YControl::InvalidateMinimalSize() {
    // Measuring takes the larger of size and minimum, so without this reset the control could not
    // shrink to a smaller minimum.
    if (Has(YControlFlag::GrowToMinimal)) size = {};
    if (!root || !root->Has(YControlFlag::LaidOut)) {
        ComputeMinimalSize();
        return;
    }
    Clear(YControlFlag::MinimalSizeValid);
    UpdateLayout();
}

void YControl::ResetClientLayoutSizes() {
    if (Has(YControlFlag::LayoutManaged) && Has(YControlFlag::GrowToMinimal)) size = {};
    for (YControl* child : children) child->ResetClientLayoutSizes();
}

void YControl::Rescale(double oldFactor, double newFactor) {
    ResetInputPaths();
    ReleaseStyleData();
    // A factor of 0 would scale every size to nothing or to infinity.
    const double ratio = oldFactor > 0 && newFactor > 0 ? newFactor / oldFactor : 1.0;
    const YPoint before = GetEffectiveSize();
    // Going from a factor of 1 to 1.5 turns 200 by 100 into 300 by 150. Fractions are cut off.
    const YPoint scaled{int32_t(double(before.x) * ratio), int32_t(double(before.y) * ratio)};
    if (Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) {
            const YRect r = system->GetWindowRect(*this);
            if (!r.IsEmpty()) position = {r.x1, r.y1};
        }
    size = scaled;
    Clear(YControlFlag::MinimalSizeValid);
    // The layout comes before OnSizeChanged, so the new size reported there is the one after
    // layout and may differ from the scaled one.
    RelayoutOrArrange();
    OnSizeChanged(before, GetEffectiveSize());
}

// Children end their hover first, so leave notices go out from the innermost control upwards. Each
// link is cleared before the call it leads to, so a handler does not find the old path.
void YControl::EndHover() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (IsRoot() && Has(YControlFlag::HasNativeWindow) && system) system->TrackMouseLeave(*this, false);
    if (hoverChild) {
        YControl* child = hoverChild;
        hoverChild = nullptr;
        child->EndHover();
    }
    Clear(YControlFlag::Hovered);
    captureChild = nullptr;
    if (parent && parent->hoverChild == this) parent->hoverChild = nullptr;
    DispatchPointerNotice(kMouseLeave);
}

void YControl::ResetInputPaths() {
    EndHover();
    // EndHover has already emptied hoverChild, so this runs only if something set it again during
    // the leave notices.
    if (hoverChild) {
        YControl* child = hoverChild;
        hoverChild = nullptr;
        child->EndHover();
    }
    focusControl = nullptr;
    focusChild = nullptr;
}

// Only drops state. With MinimalSizeValid cleared, measuring and layout are left to a later step.
void YControl::ResetForStyleChange() {
    ResetInputPaths();
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->NotifyWindowReset(*this);
    ReleaseStyleData();
    ResetClientLayoutSizes();
    Clear(YControlFlag::MinimalSizeValid);
}

void YControl::HideWindow() {
    // Owned windows are hidden before their owner.
    for (YControl* owned : ownedWindows) owned->HideWindow();
    if (Has(YControlFlag::Visible)) {
        OnWindowHidden();
        Clear(YControlFlag::Shown);
        if (ownerWindow) ownerWindow->ActivateWindow();
        YWindows* windows = YWindows::Get();
        // The application quits with its last visible window, but only if it runs its own message
        // loop.
        if (windows && windows->runsOwnMessageLoop && !windows->AnyWindowVisible())
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->Quit();
    }
    // Called even if the window was not visible.
    OnWindowClosed();
}

// A control not shown as a window is simply hidden. A modal window gets a posted message, so it
// ends later through its message handling and not inside this call. A modeless one gets its result
// and is hidden at once.
void YControl::CloseNativeWindows() {
    for (YControl* owned : ownedWindows) owned->CloseNativeWindows();
    if (!Has(YControlFlag::ShownAsWindow)) {
        HideWindow();
    } else if (!Has(YControlFlag::Modeless)) {
        if (Has(YControlFlag::HasNativeWindow))
            if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem())
                system->PostUserMessage(*this, 2);
    } else if (Has(YControlFlag::HasNativeWindow)) {
        modalResult = 2;
        HideWindow();
    }
}

void YControl::DestroyNativeWindow() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    // Cleared first, so that a second call during the teardown returns at once. The window then
    // leaves the window lists before the native window is destroyed. The control object itself
    // lives on.
    Clear(YControlFlag::HasNativeWindow);
    if (YWindows* windows = YWindows::Get()) {
        windows->RemoveWindow(this);
        if (ownerWindow) YGUIBasics::RemoveFirst(ownerWindow->ownedWindows, this);
        if (YWindowSystem* system = windows->GetWindowSystem()) system->DestroyNativeWindow(*this);
    }
}
