/*
 * Keeps the picker as two prepared bitmaps, which Paint only copies before drawing the markers
 * over them. OnEvent runs the other way: it turns a pointer position into component bytes,
 * rebuilds the one bitmap that depends on them, and then repaints and posts the change. Code that
 * assigns hue, saturation, value or mode directly has to call UpdateStrip and UpdateArea itself,
 * or the old colours stay on screen.
 */
#include "gui/dialogs/YColorField.h"

#include <algorithm>

#include "core/YColor.h"
#include "graphics/YDrawer.h"
#include "gui/core/YInputEvent.h"
#include "gui/dialogs/YEventPoint.h"

namespace {

uint32_t HSV(int32_t h, int32_t s, int32_t v) noexcept {
    YColor colour(0xFF000000u);
    colour.FromHSV(uint8_t(h), uint8_t(s), uint8_t(v));
    return colour.GetValue();
}

} // namespace

YColorField::YColorField(YControl* parent, const YString& id) : YControl(parent, id) {
    controlType = 1;
    UpdateStrip();
    UpdateArea();
}

void YColorField::UpdateStrip() {
    for (int32_t j = 0; j < 256; j++) {
        const uint32_t c = mode == kHueMode          ? HSV(j, 255, 255)
                           : mode == kSaturationMode ? HSV(hue, j, value)
                                                     : HSV(hue, saturation, j);
        // Rows count downwards, so component 255 lands in row 0 and component 0 in row 255;
        // OnEvent undoes the same flip.
        for (int32_t x = 0; x < kStripWidth; x++) strip.At(x, 255 - j) = c;
    }
}

void YColorField::UpdateArea() {
    for (int32_t y = 0; y < 256; y++) {
        const int32_t w = 255 - y;
        for (int32_t x = 0; x < 256; x++)
            area.At(x, y) = mode == kHueMode          ? HSV(hue, x, w)
                            : mode == kSaturationMode ? HSV(x, saturation, w)
                                                      : HSV(x, w, value);
    }
}

// Uses the same axes as UpdateArea. With the initial bytes (hue mode, saturation 128, value 128)
// the marker is at {128, 127}.
YPoint YColorField::GetMarker() const noexcept {
    const int32_t x = mode == kHueMode ? saturation : hue;
    const int32_t y = mode == kValueMode ? saturation : value;
    return {x, 255 - y};
}

void YColorField::Paint(YDrawer& drawer) {
    drawer.BitBlt({0, 0, 255, 255}, &area, {0, 0}, 255, YMixingMode::Copy);
    const YPoint marker = GetMarker();
    const uint32_t under = area.At(marker.x, marker.y);
    // The weights add up to 65535, so the sum fits 32 bits and the result is at most 254. A mid
    // grey of 128 gives 127 and so gets a white ring.
    const uint32_t luminance =
        (19595u * ((under >> 16) & 0xFF) + 38469u * ((under >> 8) & 0xFF) + 7471u * (under & 0xFF)) >> 16;
    const uint32_t mark = (under & 0xFF000000u) | (luminance < 128 ? 0xFFFFFFu : 0u);
    drawer.Circle(marker, 4, mark, YMixingMode::AlphaBlend);
    drawer.BitBlt({kStripX, 0, kStripX + kStripWidth - 1, 255}, &strip, {0, 0}, 255, YMixingMode::Copy);
    const int32_t c = mode == kHueMode ? hue : mode == kSaturationMode ? saturation : value;
    const uint32_t line = drawer.GetColor(1);
    drawer.FillRectangle({264, 255 - c, 271, 255 - c}, line, YMixingMode::AlphaBlend);
    drawer.FillRectangle({296, 255 - c, 304, 255 - c}, line, YMixingMode::AlphaBlend);
}

int32_t YColorField::OnEvent(YInputEvent& event) {
    if (event.Type != kLeftDown && event.Type != kMouseMove) return YControl::OnEvent(event);
    // A press holds the button by itself; a move picks only while it is held.
    if (event.Type == kMouseMove && !Has(YControlFlag::LeftPressed)) return YControl::OnEvent(event);
    const YPoint at = GetEventPoint(*this, event);
    // A drag may leave the control while the button is held; clamping pins it to the edge, so y =
    // -10 gives 255 and y = 300 gives 0.
    const uint8_t w = uint8_t(255 - std::clamp(at.y, 0, 255));
    if (at.x > 263) {
        (mode == kHueMode ? hue : mode == kSaturationMode ? saturation : value) = w;
        UpdateArea();
    } else {
        const uint8_t h = uint8_t(std::clamp(at.x, 0, 255));
        if (mode == kHueMode) {
            saturation = h;
            value = w;
        } else if (mode == kSaturationMode) {
            hue = h;
            value = w;
        } else {
            hue = h;
            saturation = w;
        }
        UpdateStrip();
    }
    InvalidateControl();
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
    return 1;
}
