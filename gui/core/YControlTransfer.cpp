/*
 * Takes a control out of its parent into a window of its own and later puts it back. Detach
 * records the parent, types, layout place and visibility before it changes them, and Apply undoes
 * the move from these records. The recorded parent and layout must therefore still exist when
 * Apply runs.
 */
#include "gui/core/YControlTransfer.h"

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"

namespace {

// Ends the hover of a window and takes its focus away.
void Quiet(YControl* window) {
    if (!window) return;
    window->EndHover();
    window->focusControl = nullptr;
    window->focusChild = nullptr;
}

} // namespace

void YControlTransfer::Detach(YControl& moved, YControl* target, const YString& title) {
    sourceParent = moved.GetParent();
    // Saved before the window opens, because a window's Relayout replaces any controlType other
    // than 1, 2 or 23 with 2.
    savedTypes[0] = moved.controlType;
    savedTypes[1] = moved.captionType;
    sourceLayout = moved.ownerLayout;
    layoutIndex = sourceLayout ? sourceLayout->IndexOf(&moved) : -1;
    wasVisible = moved.Has(YControlFlag::Visible);
    wasClientLayoutControl = sourceParent && sourceParent->clientLayoutControl == &moved;
    if (wasClientLayoutControl) {
        moved.Clear(YControlFlag::LayoutManaged);
        sourceParent->clientLayoutControl = nullptr;
    }
    YControl* sourceWindow = sourceParent ? sourceParent->GetRoot() : nullptr;
    try {
        moved.SetParent(nullptr);
        moved.Set(YControlFlag::Visible);
        YControl* owner = target && !target->Has(YControlFlag::ContextRecord) ? target->GetRoot() : nullptr;
        moved.OpenWindow(owner, title.IsEmpty() ? moved.caption : title, true, {}, {1, 1}, false);
        Quiet(sourceWindow);
        Quiet(&moved);
        if (hasWindowRect) {
            moved.position = {windowRect.x1, windowRect.y1};
            moved.Resize(int32_t(windowRect.Width()), int32_t(windowRect.Height()));
            moved.ApplyWindowGeometry();
        }
        moved.Relayout();
        moved.Set(YControlFlag::HelpRoot);
        moved.Clear(YControlFlag::SaveSubControlState);
        moved.ShowWindow();
    } catch (const YException&) {
    }
    // Set after the catch, so that Apply can also bring back a control whose window failed to
    // open.
    control = &moved;
    if (sourceWindow) sourceWindow->UpdateLayout();
}

void YControlTransfer::Apply() {
    if (!control) return;
    YControl& moved = *control;
    // Both corners lie inside the rectangle: x 100 with width 300 gives x2 = 399. The next Detach
    // gives the window this place and size again.
    windowRect = {moved.position.x, moved.position.y, moved.position.x + moved.size.x - 1,
                  moved.position.y + moved.size.y - 1};
    hasWindowRect = true;
    try {
        moved.OnWindowHidden();
        moved.DestroyNativeWindow();
        Quiet(sourceParent ? sourceParent->GetRoot() : nullptr);
        Quiet(&moved);
        moved.SetParent(sourceParent);
        moved.controlType = savedTypes[0];
        moved.captionType = savedTypes[1];
        moved.RelayoutOrArrange();
        if (sourceLayout) {
            sourceLayout->Add(moved);
            // Moves the control from the last place, count - 1, to the index that Detach recorded,
            // so that the neighbours keep their order.
            sourceLayout->MoveControl(sourceLayout->GetControlCount() - 1, layoutIndex);
        } else if (wasClientLayoutControl && sourceParent) {
            sourceParent->SetClientLayoutControl(&moved);
        }
        moved.Set(YControlFlag::Visible, wasVisible);
        if (sourceParent) {
            // Relayout skips the measuring while MinimalSizeValid is set, so the flag has to go
            // before the window can account for the returned control.
            sourceParent->GetRoot()->Clear(YControlFlag::MinimalSizeValid);
            sourceParent->GetRoot()->UpdateLayout();
        }
    } catch (const YException&) {
    }
    control = nullptr;
    sourceParent = nullptr;
}
