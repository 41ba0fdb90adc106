/*
 * Stores recolouring settings as XML attributes, condenses them into a key text and applies them
 * to a bitmap. ApplyAdjustments works in a fixed order: tint, then contrast and brightness, then
 * hue and saturation, each step taking the result of the one before. The pixel work goes through
 * ForEachColour, which changes the palette of an indexed bitmap and the pixels of any other.
 */
#include "graphics/YImageAdjustments.h"

#include <cmath>

#include "core/YColor.h"
#include "core/YKeywordTable.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"

namespace {

// The order must follow the YColorizeAlgorithm values: Write indexes this array by the enumerator,
// and Read casts the found index back.
const char* const kAlgorithms[] = {"Full brightness", "Linear brightness", "Brightness only saturated"};
YKeywordTable<3> algorithmTable(kAlgorithms);

// Differences below 1e-10 count as none, so rounding noise in a real does not make a record active
// or add an attribute.
bool NonZero(double v) noexcept {
    return std::fabs(v) >= 1e-10;
}

// P mixed towards N by a, colour channels only.
uint32_t MixTowards(uint32_t p, uint32_t n, uint32_t a) noexcept {
    // The two ends are handled apart because dividing by 256 never reaches them: mixing 0 towards
    // 255 at a = 255 would give 254. In between, 255 mixed towards 0 at a = 128 gives 126.
    if (a == 0) return p;
    if (a == 255) return (p & 0xFF000000u) | (n & 0x00FFFFFFu);
    uint32_t out = p & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((p >> shift) & 255) * (255 - a) + ((n >> shift) & 255) * a) >> 8) << shift;
    return out;
}

// For an indexed bitmap 256 palette words stand for all the pixels. With no words the loop does
// nothing, but the image is still marked changed.
template <typename F> void ForEachColour(YBitmap& bitmap, F&& change) {
    uint32_t* words = bitmap.IsIndexed() ? bitmap.GetPalette() : bitmap.GetPixels();
    const int64_t count = bitmap.IsIndexed() ? 256 : bitmap.GetPixelCount();
    for (int64_t i = 0; words && i < count; ++i) words[i] = change(words[i]);
    bitmap.SetChanged();
}

uint8_t Clamp(int64_t v) noexcept {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

bool YImageAdjustments::IsActive() const noexcept {
    // The top byte of colorizeColour is the strength of the tint. The default colour has 255
    // there, so enabling the record is enough to make it active.
    return colorizeEnable && ((colorizeColour >> 24) != 0 || NonZero(brightness) || NonZero(contrast - 1) ||
                              NonZero(saturation) || NonZero(hue));
}

// A disabled record is keyed by its colour alone. The four reals go in as a group once one of them
// is not neutral, and so do the two flags. A new setting that changes pixels must be added here,
// or differing adjusted copies would share one registry entry.
YString YImageAdjustments::GetKeyText() const {
    YString text = YColor(colorizeColour).ToHexText();
    if (!colorizeEnable) return text;
    if (NonZero(brightness) || NonZero(contrast - 1) || NonZero(saturation) || NonZero(hue))
        for (double v : {brightness, contrast, saturation, hue}) text.Append(YString::FromReal(v, 4));
    if (colorizeSaturation || colorizeBrightness) {
        text.Append(YString::FromInteger(colorizeSaturation ? 1 : 0));
        text.Append(YString::FromInteger(colorizeBrightness ? 1 : 0));
    }
    if (colorizeAlgorithm != YColorizeAlgorithm::FullBrightness)
        text.Append(YString::FromInteger(int32_t(colorizeAlgorithm)));
    return text;
}

void YImageAdjustments::Write(YXMLItem& item) const {
    YVariant v;
    const auto flag = [&](const char* name, bool value) {
        if (!value) return;
        v.SetInt8(1);
        item.SetAttribute(YHashedString(name), v);
    };
    // Compared with the neutral value, not with zero: a contrast of 1 is left out while a contrast
    // of 0 is written.
    const auto real = [&](const char* name, double value, double neutral) {
        if (!NonZero(value - neutral)) return;
        v.SetDouble(value);
        item.SetAttribute(YHashedString(name), v);
    };
    flag("ColorizeEnable", colorizeEnable);
    // A variant that holds text appends to it: each text gets its own.
    if (colorizeColour != 0xFF800000u) {
        YVariant colour;
        colour.SetText(YColor(colorizeColour).ToHexText());
        item.SetAttribute(YHashedString("Colorize"), colour);
    }
    flag("ColorizeSaturation", colorizeSaturation);
    flag("ColorizeBrightness", colorizeBrightness);
    real("AdjustBrightness", brightness, 0);
    real("AdjustContrast", contrast, 1);
    real("AdjustSaturation", saturation, 0);
    real("AdjustHue", hue, 0);
    if (colorizeAlgorithm != YColorizeAlgorithm::FullBrightness) {
        YVariant algorithm;
        algorithm.SetText(YString::Static(kAlgorithms[int32_t(colorizeAlgorithm)]));
        item.SetAttribute(YHashedString("ColorizeAlgorithm"), algorithm);
    }
}

void YImageAdjustments::Read(const YXMLItem& item) {
    *this = YImageAdjustments();
    const auto find = [&](const char* name) { return item.FindAttribute(YHashedString(name)); };
    if (auto* a = find("ColorizeEnable")) colorizeEnable = a->GetValue().GetBool();
    if (auto* a = find("Colorize"))
        colorizeColour = YColor::FromHexText(a->GetValue().GetString()).GetValue();
    if (auto* a = find("ColorizeSaturation")) colorizeSaturation = a->GetValue().GetBool();
    if (auto* a = find("ColorizeBrightness")) colorizeBrightness = a->GetValue().GetBool();
    if (auto* a = find("AdjustBrightness")) brightness = a->GetValue().GetDouble();
    if (auto* a = find("AdjustContrast")) contrast = a->GetValue().GetDouble();
    if (auto* a = find("AdjustSaturation")) saturation = a->GetValue().GetDouble();
    if (auto* a = find("AdjustHue")) hue = a->GetValue().GetDouble();
    if (auto* a = find("ColorizeAlgorithm")) {
        const int32_t index = algorithmTable.Find(a->GetValue().GetString());
        // Index 0 is the default anyway, and a result below it falls back to the same value.
        colorizeAlgorithm = index > 0 ? YColorizeAlgorithm(index) : YColorizeAlgorithm::FullBrightness;
    }
}

// --- the recolouring operations of YBitmap ---

void YBitmap::ApplyAdjustments(const YImageAdjustments& r) {
    // An inactive record returns before the bitmap is even marked changed.
    if (!r.IsActive()) return;
    const YColor tint(r.colorizeColour);
    const uint32_t a = r.colorizeColour >> 24;
    uint8_t hT, sT, vT;
    tint.ToHSV(hT, sT, vT);
    ForEachColour(*this, [&](uint32_t p) {
        // With colorizeBrightness set, Tint does the whole step and the chosen algorithm counts.
        // The branches after it do not use the algorithm and blend by the tint's strength in
        // MixTowards.
        if (r.colorizeBrightness) {
            YColor c(p);
            c.Tint(tint, r.colorizeSaturation, true, int32_t(r.colorizeAlgorithm));
            return c.GetValue();
        }
        YColor n(p);
        if (r.colorizeSaturation) {
            // Hue and saturation come from the tint, and the pixel keeps its value, the largest
            // channel: 0x204080 keeps 128.
            n.FromHSV(hT, sT, uint8_t(std::max({p & 255, (p >> 8) & 255, (p >> 16) & 255})));
        } else {
            // Here the hue alone is replaced; the pixel's own saturation and value stay.
            uint8_t hP, sP, vP;
            YColor(p).ToHSV(hP, sP, vP);
            n.FromHSV(hT, sP, vP);
        }
        return MixTowards(p, n.GetValue(), a);
    });
    AdjustBrightnessContrast(r.contrast, r.brightness);
    AdjustHSV(r.hue, r.saturation, 0);
    SetChanged();
}

void YBitmap::AdjustBrightnessContrast(double contrast, double brightness) {
    // Fixed point with 255 for 1. A contrast of 1.001 still rounds to 255 and, with no brightness,
    // takes the early return.
    const int64_t k = int64_t(std::nearbyint(contrast * 255)), b = int64_t(std::nearbyint(brightness * 255));
    if (k == 255 && b == 0) {
        SetChanged();
        return;
    }
    ForEachColour(*this, [&](uint32_t p) {
        uint32_t out = p & 0xFF000000u;
        // Contrast stretches each channel around 127, then brightness is added. At contrast 2 a
        // channel of 100 becomes 73, and 200 would become 273 and is clamped to 255. The signed
        // 64-bit type carries the negative steps.
        for (int shift = 0; shift < 24; shift += 8)
            out |= uint32_t(Clamp(k * (int64_t((p >> shift) & 255) - 127) / 255 + b + 127)) << shift;
        return out;
    });
}

void YBitmap::AdjustHSV(double hueTurn, double saturationChange, double valueChange) {
    const int64_t dh = int64_t(std::nearbyint(hueTurn * 255)),
                  ds = int64_t(std::nearbyint(saturationChange * 255)),
                  dv = int64_t(std::nearbyint(valueChange * 255));
    if (dh == 0 && ds == 0 && dv == 0) {
        SetChanged();
        return;
    }
    ForEachColour(*this, [&](uint32_t p) {
        uint8_t h, s, v;
        YColor c(p);
        c.ToHSV(h, s, v);
        // Hue is a circle of 256 steps and wraps: 200 + 100 gives 44, and 10 - 20 gives 246.
        // Saturation is scaled, with ds = 0 as the identity: ds = 128 turns 100 into 150. Value is
        // shifted. The last two are clamped because wrapping would turn strong colours weak.
        c.FromHSV(uint8_t((h + dh) & 255), Clamp((ds + 256) * s / 256), Clamp(dv + v));
        return c.GetValue();
    });
}

void YBitmap::AdjustSaturation(int32_t offset, float factor) {
    ForEachColour(*this, [&](uint32_t p) {
        uint8_t h, s, v;
        YColor c(p);
        c.ToHSV(h, s, v);
        // The factor is applied first, its product cut to a whole number, then the offset: 100
        // with factor 1.5 and offset -20 gives 130.
        c.FromHSV(h, Clamp(int64_t(offset) + int64_t(float(s) * factor)), v);
        return c.GetValue();
    });
}

void YBitmap::InvertValue() {
    ForEachColour(*this, [](uint32_t p) {
        const uint32_t m = std::max({p & 255, (p >> 8) & 255, (p >> 16) & 255});
        // Black has no channel ratio to keep and would divide by zero, so it becomes white.
        if (m == 0) return p | 0x00FFFFFFu;
        uint32_t out = p & 0xFF000000u;
        // Scales the channels so that the largest, m, becomes 255 - m with their ratios about
        // kept: 200, 100, 50 become 55, 27, 13.
        for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift) & 255) * (255 - m) / m) << shift;
        return out;
    });
}

void YBitmap::Invert() {
    // Flips the three colour bytes and keeps the top one; a second call restores the image.
    ForEachColour(*this, [](uint32_t p) { return p ^ 0x00FFFFFFu; });
}
