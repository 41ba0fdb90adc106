/*
 * Turns a value cell into a filled bar: the value becomes a share of 0 to 1, share and ratio give
 * a rectangle inside the control, and that rectangle is filled with a gradient along its length.
 */
#include "gui/controls/YValueBarPainter.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"

double YValueBarPainter::GetShownValue() const noexcept {
    const double v = value ? value->Get() : 0.0;
    // clamp hands NaN back unchanged, so finiteness is tested first; an infinite value therefore
    // gives 0, not a full bar.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

YRect YValueBarPainter::GetBarRect(YRect rect) const noexcept {
    const int32_t width = rect.x2 - rect.x1 + 1, height = rect.y2 - rect.y1 + 1;
    if (width <= 0 || height <= 0) return YRect{};
    const double share = GetShownValue();
    const double across = std::clamp(std::isfinite(ratio) ? ratio : 1.0, 0.0, 1.0);
    // A square counts as vertical. For a rect 11 wide and 100 high, ratio 0.5 and share 0.25 give
    // thick 6 and length 25, starting 2 right of the left edge.
    if (height >= width) {
        const int32_t thick = int32_t(std::lround(width * across));
        const int32_t length = int32_t(std::lround(height * share));
        if (thick <= 0 || length <= 0) return YRect{};
        const int32_t x1 = rect.x1 + (width - thick) / 2;
        return hanging ? YRect{x1, rect.y1, x1 + thick - 1, rect.y1 + length - 1}
                       : YRect{x1, rect.y2 - length + 1, x1 + thick - 1, rect.y2};
    }
    const int32_t thick = int32_t(std::lround(height * across));
    const int32_t length = int32_t(std::lround(width * share));
    if (thick <= 0 || length <= 0) return YRect{};
    const int32_t y1 = rect.y1 + (height - thick) / 2;
    return hanging ? YRect{rect.x2 - length + 1, y1, rect.x2, y1 + thick - 1}
                   : YRect{rect.x1, y1, rect.x1 + length - 1, y1 + thick - 1};
}

void YValueBarPainter::Paint(YDrawer& drawer, YRect rect) const {
    const YRect bar = GetBarRect(rect);
    if (bar.x2 < bar.x1 || bar.y2 < bar.y1) return;
    // Must pick the same axis as GetBarRect, or the gradient would run across the bar.
    const bool vertical = rect.y2 - rect.y1 >= rect.x2 - rect.x1;
    // The full end in the first colour: the top of a rising bar, the
    // bottom of a hanging one.
    if (vertical)
        drawer.FillRectangleGradient(bar, hanging ? color2 : color1, hanging ? color1 : color2, 0,
                                     YMixingMode::AlphaBlend);
    else
        drawer.FillRectangleGradient(bar, hanging ? color1 : color2, hanging ? color2 : color1, 1,
                                     YMixingMode::AlphaBlend);
}
