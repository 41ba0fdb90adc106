/*
 * Routes input through the control tree: finds the control under the pointer, keeps hover, capture
 * and pressed buttons, raises clicks and picks the cursor. DispatchEvent sends pointer events to
 * DispatchPointer and keys along the focusChild links. What no child answers is handled by the
 * control itself, and DispatchTail then tries key bindings and, at the root, the default buttons.
 * A non-zero answer from a control ends the search for a handler. Parents hold one step of the
 * path each, in hoverChild and captureChild, so these links must agree along the whole path.
 * Dispatch works in window coordinates, and LocalPoint converts them.
 */
#include <algorithm>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"

namespace {

// Virtual-key codes.
constexpr int32_t kVkTab = 9, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr int32_t kVkF1 = 112, kVkH = 72;

// All four edges count as inside, so a point on an edge shared by two controls hits both, and the
// search order decides.
bool InsideRect(const YRect& r, YPoint p) noexcept {
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

YPoint LocalPoint(const YControl& c, YPoint windowPoint) noexcept {
    return {windowPoint.x - c.totalPosition.x, windowPoint.y - c.totalPosition.y};
}

// Whether the child passes the hit test at a window point.
bool Hits(const YControl& child, YPoint windowPoint, bool enabledOnly) {
    // A skipped child hides its whole subtree from the hit test, because the search goes down only
    // through hits.
    if (!child.Has(YControlFlag::Visible) || child.Has(YControlFlag::MouseTransparent)) return false;
    if (enabledOnly && (!child.IsEffectivelyEnabled() || !child.Has(YControlFlag::HitTestable))) return false;
    return InsideRect(child.visibleRect, LocalPoint(child, windowPoint));
}

YWindows* TheWindows() noexcept {
    return YWindows::Get();
}

// The cursor of resize borders: 10 both ways, 11 vertical, 12 horizontal.
int32_t ResizeCursorKind(uint8_t borders) noexcept {
    // Bits 0x01 and 0x02 are left and right, 0x04 and 0x08 top and bottom, as HitTestResizeBorder
    // sets them. For 0x0A both tests are true, which gives 10. Zero would give 12, so callers
    // check for it first.
    const bool vertical = borders & 0x0C, horizontal = borders & 0x03;
    return vertical && horizontal ? 10 : vertical ? 11 : 12;
}

bool DragRuns() noexcept {
    YWindows* windows = TheWindows();
    return windows && windows->dragSource;
}

} // namespace

// --- Hit tests ---

bool YControl::IsEffectivelyEnabled() const noexcept {
    for (const YControl* c = this;; c = c->parent) {
        if (!c->Has(YControlFlag::Enabled)) return false;
        if (!c->parent) return true;
        // Being enabled is not enough below a parent: one of these three flags must allow the step
        // up, and then the parent has to pass the same tests.
        if (!(c->Has(YControlFlag::Decoration) || c->parent->Has(YControlFlag::EnabledSubControls) ||
              c->Has(YControlFlag::InheritEnabled)))
            return false;
    }
}

YControl* YControl::FindChildAt(YPoint windowPoint, bool enabledOnly) const {
    // The first hit wins, so where siblings overlap, the one with the lower index gets the
    // pointer.
    for (YControl* child : children)
        if (Hits(*child, windowPoint, enabledOnly)) return child;
    return nullptr;
}

YControl* YControl::FindDeepestChildAt(YPoint windowPoint, bool enabledOnly) {
    // The result is never null, and this control is not tested against the point itself. A caller
    // that needs the point to be inside has to check that first, as UpdateMouseCursor does.
    YControl* deepest = this;
    while (YControl* next = deepest->FindChildAt(windowPoint, enabledOnly)) deepest = next;
    return deepest;
}

YControl* YControl::FindNextSiblingAt(YPoint windowPoint, bool enabledOnly) const {
    if (!parent) return nullptr;
    const int32_t index = parent->IndexOfChild(this);
    // Starting behind the own index lets repeated calls walk the overlapping siblings one by one
    // without meeting any of them twice.
    for (int32_t i = index + 1; i < parent->children.Count(); ++i)
        if (Hits(*parent->children[i], windowPoint, enabledOnly)) return parent->children[i];
    return nullptr;
}

// --- Dispatch ---

int32_t YControl::DispatchEvent(YInputEvent& event) {
    // The range tests here and below depend on the order of the event type constants, so a new
    // type has to be placed with care.
    if (event.Type >= 0 && event.Type <= kMouseLeave) return DispatchPointer(event);
    if (int32_t answer = GetStyleInstance().PreviewEvent(*this, event)) return answer;
    int32_t result = 0;
    if (event.Type >= kKeyDown && event.Type <= kChar) {
        // Runs at each level on the way down, so an early key binding of a parent comes before the
        // focused control sees the key.
        if (int32_t answer = PreviewInput(focusChild, event)) return answer;
        if (root && root->focusControl && focusChild) {
            // The child finishes its own DispatchTail before this control runs one, so an
            // unanswered key is offered from the focused control upwards to the root.
            result = focusChild->DispatchEvent(event);
            return DispatchTail(event, result);
        }
    }
    // Keys here and notifications: this control itself.
    TrackInputState(event);
    // OnEvent sits between the two helpers: on a press the pressed flag is already set, and on a
    // release it is not yet cleared.
    result = OnEvent(event);
    result = RaiseClickEvents(event, result);
    return DispatchTail(event, result);
}

int32_t YControl::DispatchPointer(YInputEvent& event) {
    const YPoint at{event.X, event.Y};
    YControl* const hit = FindChildAt(at, true);
    // Hover is brought up to date before the event is delivered. Touch points from 1 upwards do
    // not move it.
    if (event.Type <= kMouseWheel && event.TouchPoint < 1) UpdateHover(at, hit);
    if (int32_t answer = GetStyleInstance().PreviewEvent(*this, event)) return answer;
    // Handlers of inputEvent see the event before the controls do, except for a left release,
    // which they get after the delivery further down. A handler claims the event by setting Type
    // to -1, and DispatchTail is then skipped.
    if (event.Type != kLeftUp) {
        YInputEventRecord copy{nullptr, event};
        inputEvent.ExecuteImmediately(copy);
        if (copy.event.Type == -1) return 1;
    }
    int32_t result = 0;
    if (PreviewInput(hit, event) == 0) {
        // A captured child gets the event wherever the pointer is; the hit child is not asked.
        if (captureChild) {
            result = captureChild->DispatchEvent(event);
        } else {
            bool declined = false, handled = false;
            // True for the last control of a capture path. Its own children are then passed over,
            // so that a press held on it is not taken by a child under the pointer.
            const bool endOfCapture = parent && parent->captureChild == this && !captureChild;
            if (hit && hit->IsShown() && hit->Has(YControlFlag::HitTestable) && !endOfCapture) {
                result = hit->DispatchEvent(event);
                handled = result != 0;
                declined = !handled;
            }
            if (!handled) {
                bool deliver = true;
                switch (event.Type) {
                case kLeftUp:
                    // FinishDragDrop empties dragSource. The result stays 0, so the parents see
                    // the release next, but they find no running drag and do not finish it a
                    // second time.
                    if (DragRuns()) {
                        FinishDragDrop(event);
                        result = 0;
                        deliver = false;
                    } else if (!Has(YControlFlag::LeftPressed)) {
                        // The press did not begin on this control, so its release is not delivered
                        // and cannot turn into a click.
                        result = 0;
                        deliver = false;
                    }
                    break;
                case kRightUp:
                    if (!Has(YControlFlag::RightPressed)) result = 0, deliver = false;
                    break;
                case kMiddleUp:
                    if (!Has(YControlFlag::MiddlePressed)) result = 0, deliver = false;
                    break;
                case kMouseMove:
                    if (YWindows* windows = TheWindows(); windows && windows->dragSource)
                        OnDragOver(windows->dragSource, windows->dragText, LocalPoint(*this, at));
                    break;
                default:
                    break;
                }
                // Passing false matters: a redispatch through the root would lead straight back
                // here.
                if (deliver) result = Has(YControlFlag::MouseTransparent) ? 0 : DeliverEvent(event, false);
                // A child that was asked and declined has already had its turn at the cursor,
                // which this control must not replace.
                if (!declined && !Has(YControlFlag::MouseTransparent))
                    ApplyMouseCursor(LocalPoint(*this, at));
            }
        }
    }
    if (event.Type == kLeftUp) {
        YInputEventRecord copy{nullptr, event};
        inputEvent.ExecuteImmediately(copy);
        if (copy.event.Type == -1) return 1;
    }
    return DispatchTail(event, result);
}

int32_t YControl::DispatchTail(YInputEvent& event, int32_t result) {
    // An answered event skips everything below, including the help key.
    if (result != 0) return result;
    if (event.Type == kKeyUp) {
        result = keyBindings.MatchesKeyUp(event.KeyCode, event.Modifiers, false) ? 1 : 0;
    } else if (event.Type == kKeyDown) {
        YOfferedKey key;
        key.keyCode = event.KeyCode;
        key.modifiers = event.Modifiers;
        // Second offer of the same key; the first, with early set to 1, was made by PreviewInput
        // on the way down.
        key.early = 0;
        key.control = this;
        key.x = event.X;
        key.y = event.Y;
        result = keyBindings.OfferKey(YPendingEventQueue::Global(), key) ? 1 : 0;
    }
    if (IsRoot() && result == 0) {
        // Default buttons come before the root's own handling, and the loop stops at the first one
        // that answers.
        for (int32_t i = 0; i < defaultButtons.Count() && result == 0; ++i)
            result = defaultButtons[i]->HandleUnclaimedInput(event);
        if (result == 0) result = HandleUnclaimedInput(event);
    }
    if (IsRoot() && Has(YControlFlag::HelpKey) && event.Type == kKeyDown &&
        (event.KeyCode == kVkF1 || (event.KeyCode == kVkH && (event.Modifiers & kModifierCtrl)))) {
        YControl* target = this;
        const YPoint at{event.X, event.Y};
        // Goes down without looking at the enabled state, unlike the normal dispatch, so that help
        // also works on a disabled control.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (YControl* child : target->children)
                if (child->Has(YControlFlag::Visible) && !child->Has(YControlFlag::MouseTransparent) &&
                    InsideRect(child->visibleRect, LocalPoint(*child, at))) {
                    target = child;
                    deeper = true;
                    break;
                }
        }
        // The key stays unhandled: the help is a side effect.
        ShowHelp(0, target);
    }
    if (result == 0 && !Has(YControlFlag::Decoration)) {
        // Claiming the press here keeps it from the parents, whose TrackInputState would otherwise
        // take over the focus and the capture. A left press goes on upwards unless the window has
        // DragOnlyOnCaption.
        if (event.Type == kRightDown || event.Type == kMiddleDown) return 1;
        if (event.Type == kLeftDown && root && root->Has(YControlFlag::DragOnlyOnCaption)) return 1;
    }
    return result;
}

int32_t YControl::SendEventTo(YControl& target, YInputEvent& event) {
    // Only pointer events are shifted. The shift is made in the caller's event and is still there
    // after the call.
    if (event.Type >= 0 && event.Type <= kMouseLeave) {
        const YPoint from = root ? root->position : YPoint{};
        const YPoint to = target.root ? target.root->position : YPoint{};
        event.X += totalPosition.x + from.x - target.totalPosition.x - to.x;
        event.Y += totalPosition.y + from.y - target.totalPosition.y - to.y;
    }
    return target.DispatchEvent(event);
}

int32_t YControl::DeliverEvent(YInputEvent& event, bool redispatch) {
    TrackInputState(event);
    const int32_t answer = OnEvent(event);
    const int32_t result = RaiseClickEvents(event, answer);
    // Only an event that OnEvent left unanswered goes to the root, and only if the caller asked
    // for it.
    if (redispatch && answer == 0 && root) return root->DispatchEvent(event);
    return result;
}

// --- Input state ---

void YControl::RepaintOnPressRule() {
    if (Has(YControlFlag::RepaintOnPress) && !Has(YControlFlag::CursorFromParent)) InvalidateControl();
}

void YControl::TrackInputState(YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown:
        // Other touch points set the pressed flag but take neither focus nor capture.
        if (event.TouchPoint == 0) SetFocus();
        if (Has(YControlFlag::RaisesPressEvent) &&
            InsideRect(clientRect, LocalPoint(*this, {event.X, event.Y})))
            clickEvents[kLeftPress].Post(YClickRecord{nullptr, this, nullptr, event.X, event.Y});
        if (event.TouchPoint == 0 && !Has(YControlFlag::NoCaptureOnLeftPress)) CaptureMouse();
        Set(YControlFlag::LeftPressed);
        RepaintOnPressRule();
        break;
    case kRightDown:
    case kMiddleDown:
        SetFocus();
        CaptureMouse();
        Set(event.Type == kRightDown ? YControlFlag::RightPressed : YControlFlag::MiddlePressed);
        RepaintOnPressRule();
        break;
    case kLeftDoubleClick:
        if (event.TouchPoint == 0) CaptureMouse();
        // The second press of a double click arrives as this type, so the flag must be set here
        // too, or DispatchPointer would drop the release that follows.
        Set(YControlFlag::LeftPressed);
        RepaintOnPressRule();
        break;
    case kRightDoubleClick:
    case kMiddleDoubleClick:
        CaptureMouse();
        Set(event.Type == kRightDoubleClick ? YControlFlag::RightPressed : YControlFlag::MiddlePressed);
        RepaintOnPressRule();
        break;
    case kMouseEnter:
        RepaintOnPressRule();
        break;
    case kFocusIn:
    case kFocusOut:
        if (!Has(YControlFlag::CursorFromParent)) InvalidateControl();
        break;
    case kFocusChange:
        if (event.FocusGained) {
            Set(YControlFlag::WindowFocused);
            UpdateMouseCursor();
            InvalidateControl();
        } else {
            // The window loses focus, not the control: focusControl stays set and is only told.
            // OnEvent is called directly, so TrackInputState does not run for this notice.
            if (root && root->focusControl) {
                YInputEvent lost;
                lost.Control = this;
                lost.Type = kFocusOut;
                root->focusControl->OnEvent(lost);
            }
            Clear(YControlFlag::WindowFocused);
            InvalidateControl();
        }
        break;
    default:
        break;
    }
}

void YControl::ReleasePress(YControlFlag pressed) {
    Clear(pressed);
    // Capture ends with any button release, whichever other flags are still set.
    ReleaseCaptureUpwards();
    RepaintOnPressRule();
}

int32_t YControl::RaiseClickEvents(YInputEvent& event, int32_t result) {
    // A click needs the release inside clientRect. A press that is dragged out and released there
    // clears the flag and raises nothing.
    const bool inside = InsideRect(clientRect, LocalPoint(*this, {event.X, event.Y}));
    const YClickRecord click{nullptr, this, nullptr, event.X, event.Y};
    switch (event.Type) {
    case kLeftUp:
        ReleasePress(YControlFlag::LeftPressed);
        if (inside) clickEvents[kLeftClick].Post(click);
        break;
    case kRightUp:
        ReleasePress(YControlFlag::RightPressed);
        if (inside) clickEvents[kRightClick].Post(click);
        break;
    case kMiddleUp:
        ReleasePress(YControlFlag::MiddlePressed);
        if (inside) clickEvents[kMiddleClick].Post(click);
        break;
    case kLeftDoubleClick:
    case kRightDoubleClick:
    case kMiddleDoubleClick:
        // The offset works only while the double click types and the click event indexes are in
        // the same order. kLeftDoubleClick gives offset 0, and the other two follow from their
        // distance to it.
        if (inside) clickEvents[kLeftDoubleClickEvent + (event.Type - kLeftDoubleClick)].Post(click);
        break;
    case kMouseLeave:
        // Presses are forgotten when the pointer leaves, so a button released after coming back
        // does not count as a click.
        Clear(YControlFlag::LeftPressed);
        Clear(YControlFlag::MiddlePressed);
        Clear(YControlFlag::RightPressed);
        RepaintOnPressRule();
        break;
    default:
        break;
    }
    // Handed through unchanged: raising a click does not make the event handled.
    return result;
}

// --- Hover and capture ---

void YControl::UpdateHover(YPoint windowPoint, YControl* hit) {
    // During a capture BuildCapturePath has already set the hover path, which must stay put until
    // the capture ends.
    if (captureChild || Has(YControlFlag::WindowDragActive) || (parent && parent->captureChild == this))
        return;
    if (!hit) hit = FindChildAt(windowPoint, true);
    if (hoverChild != hit) {
        if (YControl* old = hoverChild) {
            // The link is cut before EndHover, so code that runs from there no longer finds the
            // old child as hovered.
            hoverChild = nullptr;
            old->EndHover();
        }
        hoverChild = hit;
    }
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // With this bit set, a point outside visibleRect neither prevents the hover from beginning nor
    // ends it here.
    const bool systemLeaves = system && (system->GetKind() & 0x01);
    if (systemLeaves || InsideRect(visibleRect, LocalPoint(*this, windowPoint))) {
        // The flag test keeps kMouseEnter to one notice per stay, although this runs for every
        // move.
        if (!Has(YControlFlag::Hovered)) BeginHover();
    } else if (Has(YControlFlag::Hovered)) {
        EndHover();
    }
}

int32_t YControl::DispatchPointerNotice(int32_t type) {
    YInputEvent notice;
    notice.Control = root;
    notice.Type = type;
    // No event supplies a position here, so the window system is asked. Without a native window
    // the point is the default one and the modifiers are 0.
    const YPoint at = GetCursorClientPosition();
    notice.X = at.x;
    notice.Y = at.y;
    notice.Modifiers = GetModifierKeys();
    return DispatchEvent(notice);
}

void YControl::BeginHover() {
    Set(YControlFlag::Hovered);
    if (parent) parent->hoverChild = this;
    DispatchPointerNotice(kMouseEnter);
    if (IsRoot() && Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->TrackMouseLeave(*this, true);
}

void YControl::OnCaptureChanged() {
    // Goes to the innermost control first, and has to come before captureChild is cleared, since
    // that link is the only way down.
    if (captureChild) captureChild->OnCaptureChanged();
    Clear(YControlFlag::Hovered);
    captureChild = nullptr;
    // Walks down the old hover path, reading each link before clearing it.
    for (YControl* c = this; c;) {
        YControl* next = c->hoverChild;
        c->hoverChild = nullptr;
        if (next) next->Clear(YControlFlag::Hovered);
        c = next;
    }
    DispatchPointerNotice(kMouseLeave);
    // The hover is rebuilt from the present pointer position. A null hit makes UpdateHover look up
    // the child itself.
    UpdateHover(GetCursorClientPosition(), nullptr);
}

void YControl::BuildCapturePath(bool grab) {
    // A null link marks the end of the path. For a button in a panel in a root, the root then
    // points to the panel, the panel to the button and the button to nothing.
    captureChild = nullptr;
    YControl* top = this;
    for (YControl* below = this; below->parent; below = below->parent) {
        YControl* above = below->parent;
        above->captureChild = below;
        // A hovered child off the new path is told that its hover is over; one already on the path
        // keeps it without a notice.
        if (above->hoverChild && above->hoverChild != below) {
            YControl* old = above->hoverChild;
            above->hoverChild = nullptr;
            old->EndHover();
        }
        above->hoverChild = below;
        top = above;
    }
    // The native capture belongs to the window, so it is requested for the topmost control only.
    if (grab && top->Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*top, true);
}

void YControl::CaptureMouse() {
    BuildCapturePath(true);
}

void YControl::ReleaseCaptureUpwards() {
    YControl* top = this;
    // Clears the links from here up to the top. Links further down stay, but no event reaches them
    // through this control any more.
    for (YControl* c = this; c; c = c->parent) {
        c->captureChild = nullptr;
        top = c;
    }
    if (top->Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*top, false);
}

// --- Base operations of input ---

int32_t YControl::PreviewInput(YControl*, YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown:
    case kRightDown:
    case kMiddleDown:
        // A press drops a pending drag without notice.
        if (YWindows* windows = TheWindows()) windows->dragSource = nullptr;
        return 0;
    case kLeftUp:
        // While the window itself is being dragged, the root takes the event here and
        // DispatchPointer passes it to no child.
        if (IsRoot() && EndWindowDrag({event.X, event.Y})) {
            // The qualified name calls the base handler even if a derived class overrides OnEvent.
            YControl::OnEvent(event);
            return 1;
        }
        return 0;
    case kMouseMove:
        if (IsRoot() && TrackWindowDrag({event.X, event.Y})) {
            YControl::OnEvent(event);
            return 1;
        }
        return 0;
    case kKeyDown: {
        UpdateMouseCursor();
        YOfferedKey key;
        key.keyCode = event.KeyCode;
        key.modifiers = event.Modifiers;
        key.early = 1;
        key.control = this;
        key.x = event.X;
        key.y = event.Y;
        return keyBindings.OfferKey(YPendingEventQueue::Global(), key) ? 1 : 0;
    }
    case kKeyUp:
        UpdateMouseCursor();
        return keyBindings.MatchesKeyUp(event.KeyCode, event.Modifiers, true) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t YControl::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kRightUp:
        // The help menu is only a default: one registered right-click handler is enough to turn it
        // off.
        if (!IsRoot() && !help.IsEmpty() && clickEvents[kRightClick].HandlerCount() == 0) {
            // Any answer but 2 shows no help, yet the click still counts as handled.
            if (YDialogServices::Get().ShowHelpMenu(*this) == 2) ShowHelp(0, this);
            return 1;
        }
        return 0;
    case kKeyDown:
        switch (event.KeyCode) {
        case kVkTab:
            if (event.Modifiers & kModifierShift)
                FocusPrevious();
            else
                FocusNext();
            return 1;
        case kVkLeft:
        case kVkUp:
        case kVkRight:
        case kVkDown: {
            const bool back = event.KeyCode == kVkLeft || event.KeyCode == kVkUp;
            // Left and up follow tabPrevious, right and down tabNext. The walk ends at a control
            // that can take focus, at the end of the links, or back at this control.
            YControl* c = back ? tabPrevious : tabNext;
            while (c && c != this && !c->CanTakeFocus()) c = back ? c->tabPrevious : c->tabNext;
            if (c) c->SetFocus();
            return 1;
        }
        case kVkEscape:
            // Escape first cancels a running drag. The window can close only on a later press.
            if (YWindows* windows = TheWindows(); windows && windows->dragSource) {
                windows->dragSource = nullptr;
                OnDragFinished(this, windows->dragText, {}, false);
                return 1;
            }
            if (root && root->Has(YControlFlag::CloseOnEscape)) {
                // RequestClose can refuse, and then the window stays open, but the key is used up
                // either way.
                if (root->RequestClose()) root->CloseNativeWindows();
                return 1;
            }
            return 0;
        default:
            return 0;
        }
    case kKeyUp:
        switch (event.KeyCode) {
        case kVkTab:
        case kVkLeft:
        case kVkUp:
        case kVkRight:
        case kVkDown:
            // The matching key presses were answered above, so the releases are claimed as well
            // and do not reach the key bindings in DispatchTail.
            return 1;
        case kVkEscape:
            return root && root->Has(YControlFlag::CloseOnEscape) ? 1 : 0;
        default:
            return 0;
        }
    case kFocusChange:
        // Losing focus to a modal window that this one owns must not close it.
        if (!event.FocusGained && IsRoot() && Has(YControlFlag::CloseOnDeactivate) &&
            Has(YControlFlag::ShownAsWindow) && !FindModalOwnedWindow())
            CloseWithResult(2);
        // Children are told through OnEvent directly, so TrackInputState does not run for them.
        // The base version passes the notice on to their children in turn.
        for (int32_t i = 0; i < children.Count(); ++i) children[i]->OnEvent(event);
        return 0;
    default:
        return 0;
    }
}

// --- Cursor and pointer queries ---

void YControl::UpdateMouseCursor() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    const bool native = root && root->Has(YControlFlag::HasNativeWindow) && system;
    const YPoint at = GetCursorClientPosition();
    if (InsideRect(visibleRect, LocalPoint(*this, at))) {
        YControl* target = FindDeepestChildAt(at, true);
        target->ApplyMouseCursor(LocalPoint(*target, at));
        return;
    }
    // While borders are dragged, the pointer may leave the control, and the resize cursor is kept
    // there.
    if (resizeDragBorders != 0) {
        const int32_t kind = ResizeCursorKind(resizeDragBorders);
        YStyleBase& styleInstance = GetStyleInstance();
        const YBitmap* image = styleInstance.GetStandardImage(kind, *this, GetEffectiveEnabled());
        if (native)
            system->SetCursor(*root, image, kind, styleInstance.GetStandardImageHotSpot(kind),
                              YStyleBase::kCursorAlphaThreshold);
        return;
    }
    if (native) system->ResetCursor(*root);
}

void YControl::ApplyMouseCursor(YPoint at) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!root || !root->Has(YControlFlag::HasNativeWindow) || !system) return;
    YStyleBase& styleInstance = GetStyleInstance();
    YWindows* windows = TheWindows();
    int32_t kind = 0;
    const YBitmap* custom = nullptr;
    // A running drag comes first, then a global override, where -1 means none, and last the
    // control's own choice. If none of them applies, kind stays 0.
    if (windows && windows->dragSource) {
        // On a move DispatchPointer has called OnDragOver already, so an implementation has to
        // cope with two calls for one event.
        kind = OnDragOver(windows->dragSource, windows->dragText, at) ? 14 : 15;
    } else if (windows && windows->GetCursorOverride() != -1) {
        kind = windows->GetCursorOverride();
    } else if (root->Has(YControlFlag::WindowFocused) ||
               (!YWindows::GetGlobalSettings().enablePluginKeyboardInput &&
                root->Has(YControlFlag::NoActivate))) {
        // Back to window coordinates, because each sibling asked below needs the point relative to
        // itself.
        const YPoint window{at.x + totalPosition.x, at.y + totalPosition.y};
        for (const YControl* asked = this;;) {
            kind = const_cast<YControl*>(asked)->GetMouseCursor(LocalPoint(*asked, window), custom);
            // An answer of -1 without an image passes the question to the next sibling under the
            // pointer; -1 with an image means that the image is used with kind 0.
            if (kind != -1) break;
            if (custom) {
                kind = 0;
                break;
            }
            asked = asked->FindNextSiblingAt(window, true);
            if (!asked) {
                kind = 0;
                break;
            }
        }
    }
    const YBitmap* image =
        custom ? custom : styleInstance.GetStandardImage(kind, *this, GetEffectiveEnabled());
    // A custom image is set without the style's hot spot and alpha threshold, which belong to its
    // standard images.
    if (custom)
        system->SetCursor(*root, image, kind);
    else
        system->SetCursor(*root, image, kind, styleInstance.GetStandardImageHotSpot(kind),
                          YStyleBase::kCursorAlphaThreshold);
}

int32_t YControl::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (IsRoot()) {
        const uint8_t bits = HitTestResizeBorder(at);
        return bits ? ResizeCursorKind(bits) : 0;
    }
    if (Has(YControlFlag::RaisesPressEvent)) return 4;
    // The point is moved into the parent's coordinates: x 5 in a control at 40 becomes 5 + 40 - 30
    // = 15 for a parent at 30.
    if (parent && Has(YControlFlag::CursorFromParent))
        return parent->GetMouseCursor({at.x + totalPosition.x - parent->totalPosition.x,
                                       at.y + totalPosition.y - parent->totalPosition.y},
                                      custom);
    return 0;
}

uint8_t YControl::HitTestResizeBorder(YPoint at) {
    if (IsCollapsed() || !(Has(YControlFlag::ResizableX) || Has(YControlFlag::ResizableY))) return 0;
    if (IsWindowMaximized()) return 0;
    const YPoint shown = GetEffectiveSize();
    // Distances to the nearer vertical and the nearer horizontal edge.
    const int32_t dx = std::min(at.x, shown.x - at.x), dy = std::min(at.y, shown.y - at.y);
    const int32_t g = GetStyleInstance().ScaleX(GetResizeGrabSize());
    // Corners get the full grab size, plain edges a quarter. With g 16 in a window of 200 by 100
    // resizable both ways and not HostAttached, (10, 12) is near two edges and gives 0x01 and
    // 0x04. At (10, 50) the band is only 4 wide, so no bit is set.
    const int32_t grab = dx <= g && dy <= g ? g : g / 4;
    uint8_t bits = 0;
    if (Has(YControlFlag::ResizableX)) {
        // Right is tested before left, so both can never be set together. With HostAttached only
        // the right and bottom edges can be grabbed.
        if (at.x > shown.x - grab)
            bits |= 0x02;
        else if (!Has(YControlFlag::HostAttached) && at.x < grab)
            bits |= 0x01;
    }
    if (Has(YControlFlag::ResizableY)) {
        if (at.y > shown.y - grab)
            bits |= 0x08;
        else if (!Has(YControlFlag::HostAttached) && at.y < grab)
            bits |= 0x04;
    }
    // An enabled child lying over the border wins, so that it stays usable right up to the edge.
    if (bits && FindChildAt(at, true)) return 0;
    return bits;
}

bool YControl::IsResizable(bool both) const noexcept {
    if (IsCollapsed()) return false;
    // With both set, the two directions are required; otherwise one is enough.
    return both ? Has(YControlFlag::ResizableX) && Has(YControlFlag::ResizableY)
                : Has(YControlFlag::ResizableX) || Has(YControlFlag::ResizableY);
}

uint8_t YControl::GetModifierKeys() const {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // Without a native window no keys are reported as held.
    return root && root->Has(YControlFlag::HasNativeWindow) && system ? system->GetModifierKeys() : 0;
}

YPoint YControl::GetCursorClientPosition() const {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return root && root->Has(YControlFlag::HasNativeWindow) && system ? system->GetCursorClientPos(*root)
                                                                      : YPoint{};
}

YPoint YControl::GetCursorScreenPosition() const {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return root && root->Has(YControlFlag::HasNativeWindow) && system ? system->GetCursorScreenPos()
                                                                      : YPoint{};
}

YPoint YControl::GetCursorPosition() const {
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return {};
    return LocalPoint(*this, GetCursorClientPosition());
}

YPoint YControl::SetCursorPosition(YPoint wanted, YPoint fallback, bool keep) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // The pointer is left alone in these cases, and the caller goes on with its fallback position.
    if (keep || YWindows::GetGlobalSettings().tabletMode || !root ||
        !root->Has(YControlFlag::HasNativeWindow) || !system)
        return fallback;
    // The result is in this control's coordinates, like wanted, and tells the caller which
    // position to go on with.
    return system->SetCursorPos(*root, {wanted.x + totalPosition.x, wanted.y + totalPosition.y}) ? wanted
                                                                                                 : fallback;
}

bool YControl::IsWindowMaximized() const {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // False without a native window, so HitTestResizeBorder then goes on to test the edges.
    return root && root->Has(YControlFlag::HasNativeWindow) && system && system->IsMaximized(*root);
}
