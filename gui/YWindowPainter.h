#pragma once
#include "graphics/YGeometry.h"

class YControl;
class YDrawer;

// Paints the controls of one window into its drawer: it keeps each
// control's pending invalid rectangle (in the control's fields) and, for the
// root, their union in window coordinates, and paints one control clipped to
// a rectangle, decoration first, then the content unless the control is
// collapsed.
// Threads: the GUI thread; the pending rectangles under the paint lock.
class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    // The drawer of the paint pass that runs (null outside one).
    void SetDrawer(YDrawer* paintDrawer) noexcept { drawer = paintDrawer; }
    YDrawer* GetDrawer() const noexcept { return drawer; }

    // Adds the rectangle (control coordinates) to the control's pending one;
    // false when it was inside it already, so nothing new is to be painted.
    virtual bool AddInvalidRect(YControl& control, const YRect& rectangle);
    // Paints the control clipped to the rectangle (control coordinates).
    virtual void PaintControl(YControl& control, const YRect& rectangle);
    // The control goes: nothing of it may be kept.
    virtual void ControlGone(YControl*) {}
    // The union of the window's pending rectangles, window coordinates.
    const YRect& GetWindowUnion() const noexcept { return windowUnion; }
    void ResetWindowUnion() noexcept { windowUnion = YRect{}; }

private:
    YDrawer* drawer = nullptr;
    YRect windowUnion;
};
