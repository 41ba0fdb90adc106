#pragma once
#include <cstdint>

#include "graphics/YGeometry.h"
#include "parameters/YValue.h"

class YDrawer;

// Draws a value of 0 .. 1 as a bar over a control's rectangle, along its
// longer side: up from the bottom (or right from the left), or hanging from
// the top (or left from the right) for meters that fall. The bar takes
// ratio of the shorter side, centred, in a gradient from the first colour
// at the full end to the second at the empty end. The value is read once
// per paint; the thread that writes it never waits for the painter.
// Threads: painting on the GUI thread.
class YValueBarPainter {
public:
    explicit YValueBarPainter(double ratio, bool hanging = false) noexcept : ratio(ratio), hanging(hanging) {}

    void SetValue(const YValueCell<double>* cell) noexcept { value = cell; }
    void SetColors(uint32_t first, uint32_t second) noexcept {
        color1 = first;
        color2 = second;
    }
    uint32_t GetColor1() const noexcept { return color1; }
    uint32_t GetColor2() const noexcept { return color2; }
    double GetRatio() const noexcept { return ratio; }
    bool IsHanging() const noexcept { return hanging; }
    // The value's share drawn, 0 .. 1 (0 without a value or for one that
    // is not finite).
    double GetShownValue() const noexcept;
    // The bar's rectangle within rect (inclusive); empty for nothing to draw.
    YRect GetBarRect(YRect rect) const noexcept;
    void Paint(YDrawer& drawer, YRect rect) const;

private:
    double ratio;
    bool hanging;
    const YValueCell<double>* value = nullptr;
    uint32_t color1 = 0xFF000000;
    uint32_t color2 = 0xFF000000;
};
