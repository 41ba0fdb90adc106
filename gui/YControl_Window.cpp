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

void YControl::OpenWindow(YControl* owner, const YString& title, bool applicationWindow, YPoint at,
                          YPoint windowSize, bool embedded) {
    YControl* ownerRoot = nullptr;
    if (owner && owner->root && owner->root->Has(YControlFlag::HasNativeWindow) &&
        !owner->root->Has(YControlFlag::ContextRecord))
        ownerRoot = owner->root;
    root = this;
    Set(YControlFlag::DragMovesWindow);
    if (Has(YControlFlag::AskResizable)) {
        Set(YControlFlag::ResizableX);
        Set(YControlFlag::ResizableY);
    }
    Clear(YControlFlag::TabStop);
    Clear(YControlFlag::ShownAsWindow);
    if (controlType != 0 && controlType != 1 && controlType != 23) controlType = 2;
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
    root = this;
    Set(YControlFlag::DragMovesWindow);
    if (Has(YControlFlag::AskResizable)) {
        Set(YControlFlag::ResizableX);
        Set(YControlFlag::ResizableY);
    }
    Clear(YControlFlag::TabStop);
    Clear(YControlFlag::ShownAsWindow);
    if (controlType != 0 && controlType != 1 && controlType != 23) controlType = 2;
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
