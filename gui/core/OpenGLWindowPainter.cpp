/*
 * Paints single controls through a drawer that shifts them to their place in the window, and
 * collects the rectangles that need painting again. PaintContextDrawer answers style questions
 * from the control's style first, then from the inner drawer, and last with a neutral value.
 * AddInvalidRect stores the area in the control and its root, and PaintControl later builds a
 * temporary drawer for one control and clips it.
 */
#include "gui/core/OpenGLWindowPainter.h"

#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"

PaintContextDrawer::PaintContextDrawer(YDrawer* innerDrawer, YControl* painted, YPoint at, int32_t width,
                                       int32_t height)
    : YOffsetDrawer(innerDrawer, at, width, height), control(painted) {
    // Without a control the style stays null and the state 0, so questions go to the inner drawer.
    if (control) {
        drawingState = control->GetEffectiveEnabled();
        style = &control->GetStyleInstance();
    }
}

// Icons come from the window's style, as fonts and colours do.
YAlphaMask* PaintContextDrawer::GetIconMask(int32_t index) {
    if (style)
        if (YAlphaMask* mask = style->FindIconMask(index)) return mask;
    return inner ? inner->GetIconMask(index) : nullptr;
}
YBitmap* PaintContextDrawer::GetMessageIcon(int32_t kind) {
    return inner ? inner->GetMessageIcon(kind) : nullptr;
}
// Fonts and colours come from the window's style for the control in its
// drawing state; a style without fonts of its own leaves them to the drawer.
YFont* PaintContextDrawer::GetFont(int32_t index) {
    // Font -1 becomes the control's own font index, or 0 when there is no control.
    if (index == -1) index = control ? control->fontIndex : 0;
    if (style && control)
        if (YFont* font = style->GetControlFont(index, *control, drawingState)) return font;
    return inner ? inner->GetFont(index) : nullptr;
}
uint32_t PaintContextDrawer::GetColor(int32_t index) {
    // Unlike a missing font, a colour from the style is final and never falls through to the inner
    // drawer.
    if (style && control) return style->GetColor(index, *control, drawingState);
    return inner ? inner->GetColor(index) : 0xFF000000u;
}
uint32_t PaintContextDrawer::ApplyStateToColor(const uint32_t& colour) {
    const uint32_t copy = colour;
    if (style && control) return style->ApplyStateToColor(copy, *control, drawingState);
    return inner ? inner->ApplyStateToColor(copy) : copy;
}
int32_t PaintContextDrawer::GetMetric(int32_t index) {
    if (style) return style->GetMetric(index);
    return inner ? inner->GetMetric(index) : 0;
}
int32_t PaintContextDrawer::ScaleX(int32_t size) {
    if (style) return style->ScaleX(size);
    // With neither a style nor an inner drawer, sizes pass through unscaled.
    return inner ? inner->ScaleX(size) : size;
}
int32_t PaintContextDrawer::ScaleY(int32_t size) {
    if (style) return style->ScaleY(size);
    return inner ? inner->ScaleY(size) : size;
}
uint8_t PaintContextDrawer::GetState() {
    return drawingState;
}
void PaintContextDrawer::SetState(uint8_t value) {
    drawingState = value;
}

namespace {

// Unites r into the control's invalid rectangle; false when it held r already.
bool Unite(YControl& control, const YRect& r) {
    if (YGUIBasics::Contains(control.pendingInvalidRect, r)) return false;
    control.pendingInvalidRect = YGUIBasics::Union(control.pendingInvalidRect, r);
    control.invalidPending = true;
    return true;
}

} // namespace

bool OpenGLWindowPainter::AddInvalidRect(YControl& control, const YRect& r) {
    // An area already held ends the call here, and the root is not touched again.
    if (!Unite(control, r)) return false;
    YControl* root = control.GetRoot();
    if (!propagate || !root || root == &control) return true;
    const YPoint at = control.totalPosition;
    // A control at (20, 30) with the area 0,0 to 9,9 gives 20,30 to 29,39 in the root. If nothing
    // of it lies in the root's visible part, the root stays unchanged, but the result is still
    // true because the control's own area grew.
    const YRect moved =
        YGUIBasics::Intersect(YRect{r.x1 + at.x, r.y1 + at.y, r.x2 + at.x, r.y2 + at.y}, root->visibleRect);
    if (!moved.IsEmpty()) Unite(*root, moved);
    return true;
}

void OpenGLWindowPainter::PaintControl(YControl& control, const YRect& r) {
    YDrawer* drawer = GetDrawer();
    if (control.controlType == 0 || !drawer) return;
    const YPoint shown = control.GetEffectiveSize();
    PaintContextDrawer local(drawer, &control, control.totalPosition, shown.x, shown.y);
    local.SetClipRect(r);
    // The decoration is painted even for a collapsed control; content follows only if
    // PaintDecoration returns true.
    if (control.PaintDecoration(local) && !control.IsCollapsed()) control.Paint(local);
}

YDrawer* OpenGLWindowPainter::CreatePaintContextDrawer(YControl& control) {
    // Having no inner drawer, this one serves for measuring from the control's style. The caller
    // hands it back through DestroyPaintContextDrawer, which deletes it.
    return new PaintContextDrawer(nullptr, &control, YPoint{}, 0, 0);
}

void OpenGLWindowPainter::DestroyPaintContextDrawer(YControl&, YDrawer* drawer) {
    delete drawer;
}
