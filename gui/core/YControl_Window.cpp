#include <algorithm>
#include <utility>

#include "core/YException.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"

namespace {

YWindowSystem& RequireSystem() {
    YWindows* windows = YWindows::Get();
    YWindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    if (!system) ThrowYException(YString::Static("The window system is not initialized."));
    return *system;
}

} // namespace

void YControl::PrepareAsWindow() {
    root = this;
    Set(YControlFlag::DragMovesWindow);
    if (Has(YControlFlag::AskResizable)) {
        Set(YControlFlag::ResizableX);
        Set(YControlFlag::ResizableY);
    }
    Clear(YControlFlag::TabStop);
    Clear(YControlFlag::ShownAsWindow);
    // Menus and controls without a background keep their type.
    if (controlType != 0 && controlType != 1 && controlType != 23) controlType = 2;
}

void YControl::OpenWindow(YControl* owner, const YString& title, bool applicationWindow, YPoint at,
                          YPoint windowSize, bool embedded) {
    YControl* ownerRoot = nullptr;
    if (owner && owner->root && owner->root->Has(YControlFlag::HasNativeWindow) &&
        !owner->root->Has(YControlFlag::ContextRecord))
        ownerRoot = owner->root;
    // Only a style of the owner's own: the module's style reaches this
    // window through its module.
    if (ownerRoot && ownerRoot->style) SetStyle(ownerRoot->style);
    PrepareAsWindow();
    if (captionType == 0) captionType = 3;
    if (at.x > 0 || at.y > 0) {
        position = at;
        if (windowSize.x >= 2) {
            YStyleBase& styleInstance = GetStyleInstance();
            size = {std::max(1, styleInstance.ScaleX(windowSize.x)),
                    std::max(1, styleInstance.ScaleY(windowSize.y))};
        }
    }
    CreateNativeWindow(title, applicationWindow, position, size, ownerRoot, embedded);
}

void YControl::CreateNativeWindow(const YString& title, bool applicationWindow, YPoint at, YPoint windowSize,
                                  YControl* owner, bool embedded) {
    caption = title;
    YWindows* windows = YWindows::Get();
    const int32_t step = windows ? windows->windowSizeStep : 1;
    YPoint s{std::max(windowSize.x, 16), std::max(windowSize.y, 16)};
    if (step > 1) s = {(s.x + step - 1) / step * step, (s.y + step - 1) / step * step};
    RequireSystem().CreateNativeWindow(*this, title, applicationWindow, at, s, embedded);
    Set(YControlFlag::NoActivate, embedded);
    // A window the OpenGL bring-up did not take paints through the same kind
    // of painter; its first paint is whole.
    if (!windowPainter) {
        windowPainter = std::make_unique<OpenGLWindowPainter>();
        Set(YControlFlag::RepaintWholeWindow);
    }
    ownerWindow = nullptr;
    Set(YControlFlag::HasNativeWindow);
    SetOwnerWindow(owner);
    Clear(YControlFlag::Visible);
    if (windows) windows->AddWindow(this);
}

bool YControl::RecreateNativeWindow(bool applicationWindow, bool embedded) {
    if (Has(YControlFlag::HasNativeWindow)) return false;
    PrepareAsWindow();
    CreateNativeWindow(caption, applicationWindow, position, size, nullptr, embedded);
    return true;
}

void YControl::SetOwnerWindow(YControl* owner) {
    YControl* next = owner ? owner->root : nullptr;
    if (next == ownerWindow) return;
    if (ownerWindow) YGUIBasics::RemoveFirst(ownerWindow->ownedWindows, this);
    ownerWindow = next;
    YWindows* windows = YWindows::Get();
    if (next && windows) {
        bool listed = false;
        for (YControl* w : windows->Windows()) listed = listed || w == next;
        if (listed) next->ownedWindows.Add(this);
    }
    // An owned window looks like its owner.
    CopyStyleFrom(next);
    if (Has(YControlFlag::HasNativeWindow))
        RequireSystem().AttachToOwner(*this, next, Has(YControlFlag::AttachToOwnerWindow));
}

bool YControl::SetHostParent(unsigned long hostWindow) {
    bool ok = true;
    if (Has(YControlFlag::HasNativeWindow)) ok = RequireSystem().SetHostParent(*this, hostWindow);
    Set(YControlFlag::HostAttached, hostWindow != 0 && ok);
    return ok;
}

void YControl::ShowWindow() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    YWindowSystem& system = RequireSystem();
    Set(YControlFlag::Shown);
    Set(YControlFlag::Visible);
    {
        const bool laidOut = Has(YControlFlag::LaidOut);
        Clear(YControlFlag::LaidOut);
        const YRect r = system.GetWindowRect(*this);
        if (!r.IsEmpty()) position = {r.x1, r.y1};
        Set(YControlFlag::LaidOut, laidOut);
    }
    if (!Has(YControlFlag::LaidOut) || IsRoot()) {
        Relayout();
    } else if (Has(YControlFlag::Visible)) {
        InvalidateControl();
        ArrangeTree();
    }
    if (!focusControl) {
        // The ring from the window itself; the last one is handed over
        // untested, SetFocus tests it.
        for (YControl* c = this; c; c = c->tabNext) {
            if (c == tabPrevious || c->CanTakeFocus()) {
                c->SetFocus();
                break;
            }
            if (c->tabNext == this) break;
        }
    }
    system.Show(*this);
    for (int32_t i = 0; i < ownedWindows.Count(); ++i)
        if (ownedWindows[i]->Has(YControlFlag::Shown)) ownedWindows[i]->ShowWindow();
    ActivateWindow();
    // The first paint need not wait for the next tick.
    FlushPendingRepaint();
}

int32_t YControl::ShowModal() {
    if (!Has(YControlFlag::HasNativeWindow)) return 2;
    Set(YControlFlag::ShownAsWindow);
    Clear(YControlFlag::Modeless);
    const bool closeOnDeactivate = Has(YControlFlag::CloseOnDeactivate);
    Clear(YControlFlag::CloseOnDeactivate);
    modalResult = 0;
    ShowWindow();
    if (closeOnDeactivate) Set(YControlFlag::CloseOnDeactivate);
    RequireSystem().RunModalLoop(*this);
    Clear(YControlFlag::Shown);
    Clear(YControlFlag::ShownAsWindow);
    OnWindowHidden();
    if (ownerWindow) {
        ownerWindow->modalResult = 0;
        ownerWindow->ActivateWindow();
    }
    return modalResult;
}

void YControl::ShowModeless() {
    Set(YControlFlag::ShownAsWindow);
    Set(YControlFlag::Modeless);
    const bool closeOnDeactivate = Has(YControlFlag::CloseOnDeactivate);
    Clear(YControlFlag::CloseOnDeactivate);
    modalResult = 0;
    ShowWindow();
    if (closeOnDeactivate) Set(YControlFlag::CloseOnDeactivate);
}

namespace {

// x moved left until the window's right edge is inside the area, then right
// until its left edge is.
int32_t PullInside(int32_t at, int32_t extent, int32_t low, int32_t high) {
    int32_t placed = at - std::max(0, at + extent - 1 - high);
    return std::max(placed, low);
}

} // namespace

void YControl::SetPositionInWorkArea(YPoint point) {
    YWindowSystem& system = RequireSystem();
    const YRect area = system.GetWorkAreaAtPoint(&point);
    const YPoint shown = GetEffectiveSize();
    const YPoint placed{PullInside(point.x, shown.x, area.x1, area.x2),
                        PullInside(point.y, shown.y, area.y1, area.y2)};
    if (Has(YControlFlag::HasNativeWindow)) system.SetPosition(*this, placed);
}

void YControl::PlaceNearControl(YControl& control, bool below) {
    Clear(YControlFlag::MoveToScreenCenter);
    Clear(YControlFlag::SaveWindowPos);
    ComputeMinimalSize();
    Set(YControlFlag::MinimalSizeValid);
    YWindowSystem& system = RequireSystem();
    YControl* controlRoot = control.GetRoot();
    // The screen origin of the control's window.
    YPoint origin;
    if (controlRoot && controlRoot->Has(YControlFlag::HasNativeWindow)) {
        const YPoint screen = system.GetCursorScreenPos();
        const YPoint client = system.GetCursorClientPos(*controlRoot);
        origin = {screen.x - client.x, screen.y - client.y};
    }
    const YRect area =
        controlRoot ? system.GetMonitorWorkArea(*controlRoot) : system.GetWorkAreaAtPoint(nullptr);
    const YPoint other = control.GetEffectiveSize();
    int32_t y = origin.y + control.totalPosition.y + (below ? other.y : 0);
    if (y + size.y - 1 > area.y2) y = area.y2 - size.y + 1;
    if (y < area.y1) y = area.y1;
    int32_t x = origin.x + control.totalPosition.x + other.x / 2 - GetEffectiveSize().x / 2;
    if (x + size.x - 1 > area.x2) x = area.x2 - size.x + 1;
    if (x < area.x1) x = area.x1;
    position = {x, y};
    if (Has(YControlFlag::HasNativeWindow)) system.SetPosition(*this, position);
}

int32_t YControl::PlaceAtCursor() {
    ComputeMinimalSize();
    YPoint at;
    if (Has(YControlFlag::HasNativeWindow)) at = RequireSystem().GetCursorScreenPos();
    SetPositionInWorkArea(at);
    return ShowModal();
}

bool YControl::CanCollapse() const noexcept {
    return Has(YControlFlag::Collapsable) && (helpFlags & 0x10) != 0;
}

bool YControl::CanMinimize() const noexcept {
    for (const YControl* window = root; window;) {
        if (window->Has(YControlFlag::HostAttached)) return false;
        if (!window->Has(YControlFlag::ShownAsWindow)) return true;
        window = window->ownerWindow;
    }
    return true;
}

void YControl::OnWindowHidden() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    Clear(YControlFlag::ShownAsWindow);
    if (IsRoot() && Has(YControlFlag::AutoSaveState) &&
        !(Has(YControlFlag::SaveOnlyOnSuccess) && modalResult >= 2))
        SaveWindowStateFile();
    for (int32_t i = 0; i < ownedWindows.Count(); ++i) ownedWindows[i]->OnWindowHidden();
    ReleaseCaptureUpwards();
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->Hide(*root);
    Clear(YControlFlag::Visible);
    NotifyHidden();
}

// --- Activation and closing ---

YControl* YControl::FindModalOwnedWindow() {
    for (int32_t i = 0; i < ownedWindows.Count(); ++i) {
        YControl* owned = ownedWindows[i];
        // A window shown modeless leaves its owner open to input.
        if (owned->Has(YControlFlag::ShownAsWindow) && !owned->Has(YControlFlag::Modeless) &&
            owned->IsShown())
            return owned;
        if (YControl* deeper = owned->FindModalOwnedWindow()) return deeper;
    }
    return nullptr;
}

namespace {

// The deepest modal window that the owner chain of window leaves open.
YControl* BlockingWindow(YControl& window) {
    YControl* start = &window;
    if (!window.Has(YControlFlag::ShownAsWindow)) {
        YControl* top = &window;
        for (YControl* c = window.ownerWindow; c; c = c->ownerWindow) {
            top = c;
            if (c->Has(YControlFlag::ShownAsWindow)) break;
        }
        start = top;
    }
    YControl* deepest = nullptr;
    for (YControl* next = start->FindModalOwnedWindow(); next; next = next->FindModalOwnedWindow())
        deepest = next;
    return deepest;
}

} // namespace

bool YControl::AcceptsInput() {
    YControl* blocking = BlockingWindow(*this);
    return !blocking || blocking == this;
}

void YControl::ActivateWindow() {
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!system) return;
    if (ownerWindow) {
        YInputEvent lost;
        lost.Control = ownerWindow;
        lost.Type = kFocusChange;
        lost.FocusGained = false;
        lost.FocusPeer = this;
        ownerWindow->DispatchEvent(lost);
        ownerWindow->EndHover();
    }
    EndHover();
    YControl* blocking = BlockingWindow(*this);
    if (blocking && blocking != this) {
        system->Focus(*blocking->GetRoot());
        return;
    }
    system->Focus(*root);
    YInputEvent activated;
    activated.Control = root;
    activated.Type = kWindowActivated;
    OnEvent(activated);
    Set(YControlFlag::WindowFocused);
}

void YControl::CloseWithResult(int32_t result) {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    if (Has(YControlFlag::ShownAsWindow) && !Has(YControlFlag::Modeless)) {
        RequireSystem().PostUserMessage(*this, result);
        return;
    }
    modalResult = result;
    HideWindow();
}

void YControl::RepaintNow() {
    if (root && root->Has(YControlFlag::LaidOut)) InvalidateControl();
    if (root && root->Has(YControlFlag::LaidOut) && root->Has(YControlFlag::HasNativeWindow))
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) {
            root->FlushPendingRepaint();
            system->UpdateWindow(*root);
        }
}

// --- Caption buttons ---

namespace {

enum class MaximizeChange { Toggle, Restore, Maximize };

// The caption buttons' maximize and restore: only a window that may be
// resized; a drag or move that runs ends.
void ChangeMaximized(YControl& control, MaximizeChange change) {
    YControl* root = control.GetRoot();
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return;
    if (!control.Has(YControlFlag::ResizableX) && !control.Has(YControlFlag::ResizableY)) return;
    YWindowSystem& system = RequireSystem();
    system.SetCapture(*root, false);
    const bool maximize = change == MaximizeChange::Maximize ||
                          (change == MaximizeChange::Toggle && !system.IsMaximized(*root));
    if (maximize)
        system.Maximize(*root);
    else
        system.Restore(*root);
    control.resizeDragBorders = 0;
    control.Clear(YControlFlag::WindowMoveActive);
}

} // namespace

void YControl::ToggleMaximized() {
    ChangeMaximized(*this, MaximizeChange::Toggle);
}

void YControl::RestoreWindow() {
    ChangeMaximized(*this, MaximizeChange::Restore);
}

void YControl::MaximizeWindow() {
    ChangeMaximized(*this, MaximizeChange::Maximize);
}

void YControl::MinimizeWindow() {
    if (!root || !root->Has(YControlFlag::HasNativeWindow)) return;
    // A window inside a host's window has nothing to minimize to.
    for (YControl* w = root; w; w = w->Has(YControlFlag::ShownAsWindow) ? w->ownerWindow : nullptr)
        if (w->Has(YControlFlag::HostAttached)) return;
    YWindowSystem& system = RequireSystem();
    for (YControl* w = root; w; w = w->Has(YControlFlag::ShownAsWindow) ? w->ownerWindow : nullptr) {
        system.SetCapture(*w, false);
        system.Minimize(*w);
    }
    resizeDragBorders = 0;
    Clear(YControlFlag::WindowMoveActive);
}

void YControl::CloseFromButton() {
    if (RequestClose()) CloseNativeWindows();
}

void YControl::OnCollapseButtonPress() {
    if (!Has(YControlFlag::HasNativeWindow)) return;
    const uint8_t modifiers = GetModifierKeys();
    if ((modifiers & (kModifierCtrl | kModifierShift)) != (kModifierCtrl | kModifierShift)) return;
    void (*tool)(YControl&) = modifiers & kModifierAlt ? structureDumper : windowScreenshotSaver;
    if (tool) tool(*this);
}

namespace {

YControl::NotePopupFactory notePopupFactory = nullptr;

} // namespace

YControl* YControl::CreateNoteToFrequencyPopup(YControl& owner) {
    return notePopupFactory ? notePopupFactory(owner) : nullptr;
}

YControl::NotePopupFactory YControl::InstallNoteToFrequencyPopup(NotePopupFactory factory) noexcept {
    return std::exchange(notePopupFactory, factory);
}
