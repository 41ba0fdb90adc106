/*
 * Collects the areas that need repainting and later paints them. Invalidate clips a rectangle,
 * hands it to the window painter and merges it into one window rectangle, which
 * FlushPendingRepaint passes to the window system. PerformPaintDispatch then turns pending
 * rectangles into paint rectangles down the tree, and PaintTree draws parents before their
 * children. A root with RepaintWholeWindow set bypasses the rectangles. The collecting side is
 * guarded by YPaintLock.
 */
#include <algorithm>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YPaintLock.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "runtime/YLock.h"

YCriticalSection& YPaintLock() noexcept {
    // Never destroyed, as the timer hub.
    static YCriticalSection* const lock = new YCriticalSection;
    return *lock;
}

bool YControl::IsShown() const {
    const YPoint shown = GetEffectiveSize();
    if (shown.x <= 0 || shown.y <= 0) return false;
    for (const YControl* c = this; c; c = c->parent)
        if (!c->Has(YControlFlag::Visible)) return false;
    return true;
}

// The result is in this control's coordinates. An overlay child sits at its bare position, a
// layout-managed one adds offsetInParent unless IgnoreOffset is set, and a free one also starts
// from the corner of childRects[0].
YPoint YControl::ChildOrigin(const YControl& child) const noexcept {
    if (child.Has(YControlFlag::OverlayControl)) return child.position;
    YPoint origin{child.position.x, child.position.y};
    if (child.Has(YControlFlag::LayoutManaged)) {
        if (!child.Has(YControlFlag::IgnoreOffset)) {
            origin.x += child.offsetInParent.x;
            origin.y += child.offsetInParent.y;
        }
        return origin;
    }
    return {origin.x + child.offsetInParent.x + childRects[0].x1,
            origin.y + child.offsetInParent.y + childRects[0].y1};
}

void YControl::PerformPaintDispatch() {
    GuardBorder("YControl::PerformPaintDispatch", [&] {
        if (!Has(YControlFlag::RepaintWholeWindow)) PropagateInvalidRect(nullptr);
        PaintTree();
    });
}

void YControl::SetPaintWhole(bool whole) {
    if (whole) {
        // Left pending, they would be painted again by the next partial walk.
        Clear(YControlFlag::RepaintWholeWindow);
        // On a root this would return at once with the flag still set, hence the clearing before
        // and the setting after it.
        PropagateInvalidRect(nullptr);
    }
    Set(YControlFlag::RepaintWholeWindow, whole);
}

// Moves the collected rectangle into paintRect for the coming walk and empties the collection. The
// recursion takes YPaintLock again while it is held, so the lock has to be re-entrant.
void YControl::PropagateInvalidRect(const YRect* rectangle) {
    if (root && root->Has(YControlFlag::RepaintWholeWindow)) return;
    YScopedLock lock(YPaintLock());
    paintPending = invalidPending;
    paintRect = pendingInvalidRect;
    if (rectangle) {
        paintPending = true;
        if (paintRect.IsEmpty())
            paintRect = *rectangle;
        else if (!rectangle->IsEmpty())
            paintRect = YGUIBasics::Union(paintRect, *rectangle);
    }
    for (YControl* child : children) {
        if (!child->IsShown()) {
            child->invalidPending = child->paintPending = false;
            child->pendingInvalidRect = YRect{};
            continue;
        }
        const YPoint origin = ChildOrigin(*child);
        const YPoint shown = child->GetEffectiveSize();
        // Rectangles include their last pixel, hence the minus one. A 30 by 15 child at (10, 20)
        // covers {10, 20, 39, 34}. With a paintRect of {0, 0, 19, 29} the overlap is {10, 20, 19,
        // 29}, which the child receives as {0, 0, 9, 9}.
        YRect overlap = YGUIBasics::Intersect(
            paintRect, {origin.x, origin.y, origin.x + shown.x - 1, origin.y + shown.y - 1});
        if (!paintPending || paintRect.IsEmpty() || overlap.IsEmpty()) {
            // A child outside the rectangle is still visited, as it may have a pending rectangle
            // of its own.
            child->PropagateInvalidRect(nullptr);
        } else {
            overlap = {overlap.x1 - origin.x, overlap.y1 - origin.y, overlap.x2 - origin.x,
                       overlap.y2 - origin.y};
            child->PropagateInvalidRect(&overlap);
        }
    }
    invalidPending = false;
    pendingInvalidRect = YRect{};
}

void YControl::PaintTree() {
    if (!IsShown()) return;
    GetStyleInstance().PaintBackground(*this);
    const bool paintBit = Has(YControlFlag::StylePaintBit);
    Set(YControlFlag::StylePaintSave, paintBit);
    YWindowPainter* painter = root ? root->windowPainter.get() : nullptr;
    if (painter) {
        if (root->Has(YControlFlag::RepaintWholeWindow)) {
            if (!visibleRect.IsEmpty()) painter->PaintControl(*this, visibleRect);
        } else if (paintPending) {
            const YRect part = YGUIBasics::Intersect(visibleRect, paintRect);
            if (!part.IsEmpty()) painter->PaintControl(*this, part);
        }
    }
    // Puts the bit back to its value from before PaintControl.
    Set(YControlFlag::StylePaintBit, Has(YControlFlag::StylePaintSave));
    for (int32_t i = 0; i < children.Count(); ++i) children[i]->PaintTree();
}

// The result is a set of state bits for the style: 1 enabled, 2 focused, 4 hovered, 8 pressed. An
// enabled control with the focus gives 3.
uint8_t YControl::GetEffectiveEnabled() {
    uint8_t state = 0;
    if (IsEffectivelyEnabled()) state |= 0x01;
    if (Has(YControlFlag::Hovered) && Has(YControlFlag::RepaintOnPress)) state |= 0x04;
    if (root && root->focusControl == this) state |= 0x02;
    if (Has(YControlFlag::ShowsPressed) && Has(YControlFlag::LeftPressed)) state |= 0x08;
    return state;
}

YFont* YControl::GetFont() {
    return GetStyleInstance().GetControlFont(fontIndex, *this, GetEffectiveEnabled());
}

uint32_t YControl::GetStyleColor(int32_t number) {
    return GetStyleInstance().GetColor(number, *this, GetEffectiveEnabled());
}

uint32_t YControl::GetColorize() const noexcept {
    // With its switch off the colour loses the top byte: 0xFF102030 becomes 0x00102030.
    return colorizeSwitches[controlType > 6 ? 1 : 0] ? colorize : colorize & 0x00FFFFFFu;
}

// The nearest ancestor of a listed type decides. The control's own type is not looked at, and 2 is
// the answer when no ancestor matches.
int32_t YControl::GetBackgroundType() const {
    for (const YControl* c = parent; c; c = c->parent) switch (c->controlType) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 17:
        case 23:
            return c->controlType;
        default:
            break;
        }
    return 2;
}

void YControl::Invalidate(YRect& r) {
    YControl* const window = root;
    if (!window || !window->Has(YControlFlag::HasNativeWindow) || !window->Has(YControlFlag::LaidOut)) return;
    const YPoint shown = GetEffectiveSize();
    if (shown.x <= 0 || shown.y <= 0) return;
    for (const YControl* c = this; c; c = c->parent)
        if (!c->Has(YControlFlag::Visible)) return;
    if (window->Has(YControlFlag::RepaintWholeWindow)) {
        YScopedLock lock(YPaintLock());
        window->repaintPending = true;
        return;
    }
    r = YGUIBasics::Intersect(r, visibleRect);
    if (!AddPainterRect(r)) return;
    // Window coordinates, with the right and bottom edges one past the last pixel: {0, 0, 9, 9} at
    // (100, 50) becomes {100, 50, 110, 60}.
    const YRect converted{r.x1 + totalPosition.x, r.y1 + totalPosition.y, r.x2 + totalPosition.x + 1,
                          r.y2 + totalPosition.y + 1};
    YScopedLock lock(YPaintLock());
    // The first rectangle after a flush replaces the old one. Later ones widen it, except that an
    // inverted rectangle is replaced, not joined.
    if (!window->repaintPending) {
        window->repaintPending = true;
        window->windowInvalidRect = converted;
    } else if (window->windowInvalidRect.x2 < window->windowInvalidRect.x1 ||
               window->windowInvalidRect.y2 < window->windowInvalidRect.y1) {
        window->windowInvalidRect = converted;
    } else if (!converted.IsEmpty()) {
        window->windowInvalidRect = YGUIBasics::Union(window->windowInvalidRect, converted);
    }
}

void YControl::InvalidateControl() {
    YRect r = visibleRect;
    Invalidate(r);
}

bool YControl::AddPainterRect(const YRect& r) {
    if (r.IsEmpty() || !root || root->Has(YControlFlag::RepaintWholeWindow) || !root->windowPainter)
        return false;
    YScopedLock lock(YPaintLock());
    return root->windowPainter->AddInvalidRect(*this, r);
}

void YControl::RequestFullPaint() {
    const YPoint shown = GetEffectiveSize();
    AddPainterRect({0, 0, shown.x - 1, shown.y - 1});
}

// Has to run on the window itself, where Invalidate leaves its requests, so that many of them
// reach the window system as one call.
void YControl::FlushPendingRepaint() {
    YScopedLock lock(YPaintLock());
    if (!repaintPending) return;
    repaintPending = false;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (Has(YControlFlag::RepaintWholeWindow)) {
        if (system) system->InvalidateRect(*this, nullptr);
    } else {
        if (system) system->InvalidateRect(*this, &windowInvalidRect);
        windowInvalidRect = YRect{};
    }
}

void YControl::PaintPendingNow() {
    if (!root || !root->Has(YControlFlag::HasNativeWindow) || !root->Has(YControlFlag::LaidOut)) return;
    // Flushed first, as the window system has not yet been told of what is still held in
    // windowInvalidRect.
    root->FlushPendingRepaint();
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->UpdateWindow(*root);
}
