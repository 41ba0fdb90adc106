#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YGeometry.h"

class YControl;
class YControlLayout;

// Moves a control out of its window into a window of its own and back to
// where it was, with its control and caption types, its visibility and its
// place as its parent's client-layout control; the window's rectangle is
// remembered for the next time. Errors of a move are dropped: a half-moved
// control stays where the failure left it.
// Threads: the GUI thread.
struct YControlTransfer {
    YControl* control = nullptr;
    YControl* sourceParent = nullptr;
    YControlLayout* sourceLayout = nullptr;
    int32_t layoutIndex = -1;
    bool wasClientLayoutControl = false;
    bool wasVisible = false;
    int32_t savedTypes[2] = {};
    bool hasWindowRect = false;
    YRect windowRect;

    // Opens control in a window owned by target's window, titled title (or
    // the control's caption when empty).
    void Detach(YControl& moved, YControl* target, const YString& title);
    // Puts the control back; nothing when none is out.
    void Apply();
};
