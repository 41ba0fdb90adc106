#include <algorithm>

#include "core/YException.h"
#include "gui/YControl.h"
#include "gui/YGUIBasics.h"
#include "gui/YWindowPainter.h"
#include "gui/YWindowSystem.h"
#include "gui/YWindows.h"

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
    PrepareAsWindow();
    if (captionType == 0) captionType = 3;
    if (at.x > 0 || at.y > 0) {
        position = at;
        if (windowSize.x >= 2) {
            const double scale = YWindowSystem::ScaleOf(*this);
            size = {std::max(1, int32_t(double(windowSize.x) * scale + 0.5)),
                    std::max(1, int32_t(double(windowSize.y) * scale + 0.5))};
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
    // The software drawer paints into a back buffer that keeps its pixels
    // between passes, so only the invalid rectangles are painted again.
    if (!windowPainter) windowPainter = std::make_unique<YWindowPainter>();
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
    Set(YControlFlag::Visible);
    Set(YControlFlag::Shown);
    if (!Has(YControlFlag::LaidOut)) Relayout();
    const YPoint shown = GetEffectiveSize();
    system.SetSize(*this, {position.x, position.y, position.x + shown.x - 1, position.y + shown.y - 1});
    system.Show(*this);
    InvalidateControl();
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
    if (ownerWindow) ownerWindow->modalResult = 0;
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
