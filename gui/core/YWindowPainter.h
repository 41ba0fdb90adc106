#pragma once
#include "graphics/YGeometry.h"

class YControl;
class YDrawer;

// What the control tree asks of the painter of its root window: keep the
// controls' invalid rectangles, paint one control at a time clipped to a
// rectangle, hand out drawers that answer a control's style questions
// outside painting, and hear when a control was arranged or its arrangement
// dropped. Every native root window has one (OpenGLWindowPainter).
// Threads: the GUI thread; AddInvalidRect under the paint lock.
class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    // A value kept for the painter's owner; the painter never reads it.
    virtual void SetContext(void* value) = 0;
    // After the style arranged the control.
    virtual void ControlArranged(YControl& control) = 0;
    // Adds the rectangle (control coordinates) to the control's invalid
    // one; false when it was inside it already, so nothing new is to be
    // painted.
    virtual bool AddInvalidRect(YControl& control, const YRect& rectangle) = 0;
    // Paints the control clipped to the rectangle (control coordinates).
    virtual void PaintControl(YControl& control, const YRect& rectangle) = 0;
    // A drawer for the control's style questions outside painting; it draws
    // nothing. Give it back with DestroyPaintContextDrawer.
    virtual YDrawer* CreatePaintContextDrawer(YControl& control) = 0;
    virtual void DestroyPaintContextDrawer(YControl& control, YDrawer* drawer) = 0;
    // The control's style data goes (its style is applied again, or the
    // control is destroyed): nothing of its arrangement may be kept.
    virtual void ArrangementDropped(YControl* control) = 0;

    // The drawer of the paint pass that runs (null outside one).
    void SetDrawer(YDrawer* paintDrawer) noexcept { drawer = paintDrawer; }
    YDrawer* GetDrawer() const noexcept { return drawer; }

private:
    YDrawer* drawer = nullptr;
};
