/*
 * Saves and loads how a meter value looks and hands that look to the control that draws it. Store
 * serves both directions: two shared calls come first, then the colour branches on whether the
 * store is writing. ApplyStyle copies the fields and sends the colour through AdjustToBackground
 * when there is a background.
 */
#include "gui/displays/YMeterValue.h"

#include <algorithm>

#include "core/YColor.h"
#include "dsp/YAttributeStore.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

void YMeterValue::Store(YXMLStore& store) {
    YAttributeStore::Bool(store, "Visible", shown, true);
    YAttributeStore::Real(store, "Alpha", alpha, 0.5, 0.0, 1.0);
    if (!hasColour) return;
    if (store.IsWriting()) {
        // Colour 0 is left out because a missing key reads back as 0.
        if (colour != 0)
            YAttributeStore::Set(*store.item, "Color",
                                 YAttributeStore::TextValue(YColor(colour).ToHexText()));
        return;
    }
    const YVariant* stored = YAttributeStore::Find(*store.item, "Color");
    colour = stored ? YColor::FromHexText(stored->GetString()).GetValue() : 0;
}

uint32_t YMeterValue::AdjustToBackground(uint32_t c, uint32_t background) noexcept {
    auto brightest = [](uint32_t v) { return std::max({(v >> 16) & 0xFFu, (v >> 8) & 0xFFu, v & 0xFFu}); };
    const uint32_t b = brightest(c), g = brightest(background);
    // On a background of brightness 200, 0xFF204080 has b = 128 and t = 200, so its channels 32,
    // 64, 128 become 50, 100, 200.
    const uint32_t t = g >= 128 ? g : std::min(b, 128u);
    uint32_t result = c & 0xFF000000u;
    for (int32_t shift : {0, 8, 16}) {
        const uint32_t channel = (c >> shift) & 0xFF;
        // Black would divide by zero; it becomes a grey of t instead.
        result |= (b == 0 ? t : channel * t / b) << shift;
    }
    return result;
}

void YMeterValue::ApplyStyle(YMeterValueStyle& style, bool metersEnabled, YControl* background) const {
    if (!metersEnabled) {
        style.active = false;
        return;
    }
    style.active = shown && enabled;
    style.alpha = alpha;
    style.colour = background ? AdjustToBackground(colour, background->GetStyleColor(0)) : colour;
    style.fillAlpha = fillAlpha;
    style.lineAlpha = lineAlpha;
    style.lineWidth = lineWidth;
    style.marks = markRadius > 0;
    style.markRadius = markRadius;
}
