#pragma once
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"

// The point of a mouse event in the control's client coordinates, the ones
// it paints in: input events carry window coordinates.
inline YPoint GetEventPoint(const YControl& control, const YInputEvent& event) noexcept {
    return {event.X - control.totalPosition.x - control.clientRect.x1,
            event.Y - control.totalPosition.y - control.clientRect.y1};
}
