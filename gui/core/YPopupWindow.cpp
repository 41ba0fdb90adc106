/*
 * Builds a popup as a separate root: the control's parent is the module's context control, while
 * the owner's root is passed to OpenWindow as the owning window. The constructor then adjusts
 * flags and caption and lays the window out again.
 */
#include "gui/core/YPopupWindow.h"

#include "gui/core/YWindowsModule.h"

namespace {

// The module's context control, so that the popup is a root of its own.
YControl* ContextOf(YControl* owner) {
    YWindowsModule* module = owner ? owner->GetModule() : nullptr;
    return module ? module->GetContextControl() : nullptr;
}

} // namespace

YPopupWindow::YPopupWindow(YControl* owner, const YString& popupId) : YControl(ContextOf(owner), popupId) {
    // The context record itself does not count as an owner window, and a null owner gives none
    // either.
    YControl* ownerWindow = owner && !owner->Has(YControlFlag::ContextRecord) ? owner->GetRoot() : nullptr;
    OpenWindow(ownerWindow, YString(), true, {}, {1, 1}, false);
    Clear(YControlFlag::MoveToScreenCenter);
    Clear(YControlFlag::AutoSaveState);
    Set(YControlFlag::CloseOnDeactivate);
    Set(YControlFlag::ActivateOnMouse);
    Clear(YControlFlag::DragOnlyOnCaption);
    captionType = 0;
    if (Has(YControlFlag::LaidOut))
        Relayout();
    else {
        InvalidateControl();
        ArrangeTree();
    }
    controlType = 23;
}
