/*
 * Gathers invalid rectangles per control and for the whole window, and paints a control through a
 * drawer shifted to its position.
 */
#include "gui/YWindowPainter.h"

#include <algorithm>

#include "graphics/YOffsetDrawer.h"
#include "gui/YControl.h"
#include "gui/YGUIBasics.h"

bool YWindowPainter::AddInvalidRect(YControl& control, const YRect& rectangle) {
    if (rectangle.IsEmpty()) return false;
    if (control.invalidPending && YGUIBasics::Contains(control.pendingInvalidRect, rectangle)) return false;
    // Without the pending flag the stored rectangle is stale, so it is replaced and not joined.
    control.pendingInvalidRect =
        control.invalidPending ? YGUIBasics::Union(control.pendingInvalidRect, rectangle) : rectangle;
    control.invalidPending = true;
    const YPoint at = control.totalPosition;
    // For a control at 100, 50 the rectangle 0, 0, 9, 9 becomes 100, 50, 109, 59.
    windowUnion = YGUIBasics::Union(
        windowUnion, {rectangle.x1 + at.x, rectangle.y1 + at.y, rectangle.x2 + at.x, rectangle.y2 + at.y});
    return true;
}

void YWindowPainter::PaintControl(YControl& control, const YRect& rectangle) {
    if (!drawer || rectangle.IsEmpty()) return;
    const YPoint at = control.totalPosition;
    const YPoint shown = control.GetEffectiveSize();
    YOffsetDrawer local(drawer, at, shown.x, shown.y);
    local.SetClipRect(rectangle);
    // A false answer from PaintDecoration also suppresses the content.
    if (control.PaintDecoration(local) && !control.IsCollapsed()) control.Paint(local);
}
