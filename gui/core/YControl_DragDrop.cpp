/*
 * Starts and ends a text drag between controls and hands dropped files to a control that takes
 * them. The drag lives in dragSource and dragText of the shared YWindows object, and a non-null
 * dragSource marks it as running. StartDragDrop fills both, and FinishDragDrop, reached from the
 * left-up branch of DispatchPointer, ends it.
 */
#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"

void YControl::StartDragDrop(YControl& source, const YString& text) {
    GuardBorder("YControl::StartDragDrop", [&] {
        YWindows* windows = YWindows::Get();
        if (!windows) return;
        windows->dragText = text;
        windows->dragSource = &source;
        // From now on pointer events go by hit testing, so that the control
        // under the pointer sees them.
        source.ReleaseCaptureUpwards();
    });
}

void YControl::FinishDragDrop(YInputEvent& event) {
    GuardBorder("YControl::FinishDragDrop", [&] {
        YWindows* windows = YWindows::Get();
        if (!windows) return;
        YControl* source = windows->dragSource;
        // Cleared before the callbacks, so a drag that OnDrop or OnDragFinished starts is not
        // wiped here.
        windows->dragSource = nullptr;
        if (source) {
            const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
            const YString text = windows->dragText;
            const bool accepted = OnDrop(source, text, at);
            source->OnDragFinished(this, text, at, accepted);
            source->Clear(YControlFlag::LeftPressed);
            source->ReleaseCaptureUpwards();
            source->InvalidateControl();
        }
        Clear(YControlFlag::LeftPressed);
        ReleaseCaptureUpwards();
    });
}

bool YControl::DropFiles(const YStringArray& files) {
    if (!AcceptsInput()) return false;
    const YPoint at = GetCursorClientPosition();
    // The deepest hit is asked first, then its parents, even past this control.
    for (YControl* c = FindDeepestChildAt(at, true); c; c = c->parent)
        if (c->Has(YControlFlag::AcceptsFiles)) return c->OnDropFiles(files);
    return false;
}
