#pragma once
#include <cstdint>

#include "graphics/YBitmap.h"
#include "gui/core/YControl.h"

// The colour box's picking field: a 256 x 256 area over two of hue,
// saturation and value, and beside it a strip of the third (the mode's
// component, higher values at the top), both redrawn from the three bytes.
// Dragging in the area or the strip moves them and posts the change event.
// The geometry is fixed in pixels, not scaled by the style.
// Threads: the GUI thread.
class YColorField : public YControl {
public:
    // Strip component: 0 hue, 1 saturation, 2 value.
    static constexpr int32_t kHueMode = 0, kSaturationMode = 1, kValueMode = 2;
    static constexpr int32_t kStripX = 272, kStripWidth = 24;

    YColorField(YControl* parent, const YString& id);

    YPoint GetPreferredSize() override { return {312, 256}; }
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;

    void UpdateStrip();
    void UpdateArea();
    const YBitmap& GetArea() const noexcept { return area; }
    const YBitmap& GetStrip() const noexcept { return strip; }
    // The area point of the current colour (x to the right, y down).
    YPoint GetMarker() const noexcept;

    uint8_t hue = 0, saturation = 128, value = 128;
    int32_t mode = kHueMode;

private:
    YBitmap area{256, 256};
    YBitmap strip{kStripWidth, 256};
};
