/*
 * Changes the focus, the enabled and visible states and the collapsed state of controls, and
 * carries the effects to labels, groups and the window. Focus is held twice: focusControl on the
 * window names the control, and focusChild links lead down to it from the root. Hiding or
 * disabling moves the focus along the tab ring when it was inside the control. Changes to a window
 * that is laid out also start a layout or a repaint.
 */
#include <algorithm>

#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"

// A hidden control is refused only when its native window is itself visible.
bool YControl::CanTakeFocus() const {
    if (!Has(YControlFlag::TabStop) || !IsEffectivelyEnabled() || !Has(YControlFlag::HitTestable))
        return false;
    if (IsShown()) return true;
    // A control of a window that is not on screen yet may take the focus.
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return true;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return !system || !system->IsVisible(*root);
}

void YControl::SetFocus() {
    if (IsRoot()) ActivateWindow();
    YControl* window = root ? root : this;
    if (window->focusControl == this || !CanTakeFocus()) return;
    YControl* old = window->focusControl;
    // The new state is complete before the events go out, first to the old control and then to the
    // new one, so handlers already see the new focus.
    window->focusControl = this;
    // Ends the path here. Without this, a path to a former focus below this control would still
    // look alive to MoveFocusAway.
    focusChild = nullptr;
    for (YControl* below = this; below->parent; below = below->parent) below->parent->focusChild = below;
    if (old) {
        YInputEvent out;
        out.Control = old;
        out.Type = kFocusOut;
        old->DispatchEvent(out);
    }
    YInputEvent in;
    in.Control = this;
    in.Type = kFocusIn;
    DispatchEvent(in);
}

void YControl::FocusNext() {
    // Walks until a control can take the focus, the ring comes back to this control, or a link is
    // null. The ring therefore has to lead back here.
    YControl* c = tabNext;
    while (c && c != this && !c->CanTakeFocus()) c = c->tabNext;
    if (c) c->SetFocus();
}

void YControl::FocusPrevious() {
    YControl* c = tabPrevious;
    while (c && c != this && !c->CanTakeFocus()) c = c->tabPrevious;
    if (c) c->SetFocus();
}

// Acts only if the focusChild links lead from the root to this control. Links left over in a
// branch without focus fail at the ancestor where the paths part. Callers change their flag first,
// so CanTakeFocus turns this control down.
void YControl::MoveFocusAway() {
    if (!root || !root->focusControl) return;
    for (const YControl* c = this; c != root; c = c->parent)
        if (!c->parent || c->parent->focusChild != c) return;
    FocusNext();
}

void YControl::SetEnabled(bool on) {
    if (Has(YControlFlag::Enabled) == on) return;
    Set(YControlFlag::Enabled, on);
    InvalidateControl();
    // The label follows, and the test at the top ends the calls if labels link back to each other.
    if (linkedLabel) linkedLabel->SetEnabled(on);
    if (!on) MoveFocusAway();
}

void YControl::SetEnabledAll(const YArray<YControl*>& controls, bool on) {
    for (YControl* c : controls) c->SetEnabled(on);
}

bool YControl::IsVisibleInTree() const noexcept {
    for (const YControl* c = this; c; c = c->parent)
        if (!c->Has(YControlFlag::Visible)) return false;
    return true;
}

// Returns whether the flag changed. Showing is refused without ShowAllowed.
bool YControl::SetVisible(bool on) {
    if (Has(YControlFlag::Visible) == on || (on && !Has(YControlFlag::ShowAllowed))) return false;
    // Read before the flag changes, so that hidden events go out only for a control that was on
    // screen.
    const bool wasShown = IsShown();
    Set(YControlFlag::Visible, on);
    if (linkedLabel && linkedLabel->Has(YControlFlag::Visible) != on) linkedLabel->SetVisible(on);
    if (!on && wasShown) NotifyHidden();
    if (!root || !root->Has(YControlFlag::LaidOut)) return true;
    if (!on) MoveFocusAway();
    if (!parent) {
        InvalidateControl();
    } else if (!parent->IsShown()) {
    } else if (Has(YControlFlag::LayoutManaged)) {
        parent->UpdateLayout();
    } else if (parent->root && parent->root->Has(YControlFlag::LaidOut)) {
        if (parent->IsRoot()) {
            parent->Relayout();
        } else if (parent->Has(YControlFlag::Visible)) {
            parent->InvalidateControl();
            parent->ArrangeTree();
        }
    }
    return true;
}

void YControl::NotifyHidden() {
    YInputEvent hidden;
    hidden.Control = root;
    hidden.Type = kHidden;
    DispatchEvent(hidden);
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i]->Has(YControlFlag::Visible)) children[i]->NotifyHidden();
}

// A request with a target binds the state to that variable, a valid one writes its value through
// the current binding, and any other returns to the control's own variable. A bound variable must
// outlive the binding. The result tells whether to go on; stopEarly makes it false when nothing
// changed.
bool YControl::ApplyCollapseRequest(const YCollapseRequest& r, bool stopEarly) {
    if (r.target) {
        collapsed.valid = true;
        if (collapsed.current == r.target) return !stopEarly;
        collapsed.current = r.target;
        return true;
    }
    if (r.valid) {
        collapsed.valid = true;
        if (*collapsed.current == r.value) return !stopEarly;
        *collapsed.current = r.value;
        return true;
    }
    if (collapsed.current == &collapsed.own) return !stopEarly;
    collapsed.current = &collapsed.own;
    return true;
}

void YControl::SetCollapsed(const YCollapseRequest& request) {
    if (!ApplyCollapseRequest(request, true)) return;
    OnChanged();
    for (YControl* member = groupNext; member && member != this; member = member->groupNext)
        member->ApplyCollapseRequest(request, false);
    if (!root || !root->Has(YControlFlag::LaidOut)) return;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!parent) {
        Clear(YControlFlag::MinimalSizeValid);
        if (IsRoot()) {
            Relayout();
        } else if (Has(YControlFlag::Visible)) {
            InvalidateControl();
            ArrangeTree();
        }
        if (Has(YControlFlag::HasNativeWindow) && system) ApplyWindowGeometry();
        return;
    }
    YControl& window = *root;
    const YPoint before = window.GetEffectiveSize();
    int32_t w = before.x, h = before.y;
    const bool nowCollapsed = IsCollapsed();
    if (nowCollapsed) {
        if (Has(YControlFlag::CollapseOption)) {
            window.GetStyleInstance().ResetControlMetrics(window);
            window.Clear(YControlFlag::SaveWindowSize);
        }
        // The size it collapses to, as the next arrange gives it.
        collapsedSize = GetStyleInstance().GetCaptionSize(*this);
        // The window gives back what collapsing frees: a control 150 high with a caption of 20
        // takes 130 off a window height of 400, leaving 270.
        if (Has(YControlFlag::CollapseWidth)) w -= std::max(0, size.x - collapsedSize.x);
        if (Has(YControlFlag::CollapseHeight)) h -= std::max(0, size.y - collapsedSize.y);
        window.size = {w, h};
    }
    window.Clear(YControlFlag::MinimalSizeValid);
    if (window.Has(YControlFlag::LaidOut)) window.Relayout();
    if (!nowCollapsed) {
        const YPoint after = window.GetEffectiveSize();
        // Remembers in which directions expanding enlarged the window, so that the next collapse
        // shrinks it in those alone.
        Set(YControlFlag::CollapseWidth, after.x > w);
        Set(YControlFlag::CollapseHeight, after.y > h);
    }
}

void YControl::ToggleCollapsed() {
    SetCollapsed({!IsCollapsed(), nullptr, true});
}
