/*
 * Paints nothing but a frame along the control's outer edge, and keeps the class name as a bare
 * pointer that must outlive the control.
 */
#include "gui/description/YPlaceholderControl.h"

#include "graphics/YDrawer.h"

YPlaceholderControl::YPlaceholderControl(YControl* parent, const char* placeholderFor)
    : YControl(parent, YString()), placeholderFor(placeholderFor) {}

void YPlaceholderControl::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    drawer.Rectangle({0, 0, shown.x - 1, shown.y - 1}, kFrameColor, YMixingMode::Copy);
}
