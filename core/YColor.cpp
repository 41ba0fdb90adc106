/*
 * Converts colours between the packed word, hexadecimal text and hue, saturation and value, and
 * derives tints and category colours. Tint takes the tint colour apart with ToHSV, adjusts
 * saturation and brightness, rebuilds it with FromHSV and blends it in by alpha. The recolouring
 * methods write through SetRGB, so the alpha of the colour they work on survives. The category
 * lookup is a separate path over two constant tables.
 */
#include "core/YColor.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/YFormatter.h"
#include "core/YTextCompare.h"

namespace YColorDetail {

// Saturation as ToHSV computes it; 0 for a grey.
int32_t Saturation(int32_t max, int32_t min) noexcept {
    return max == min ? 0 : (max - min) * 255 / max;
}

// A real component x (nominally 0 to 1) as a byte: x × 255 taken to the
// nearest integer, halves to even. Values outside the range keep their low
// 8 bits; NaN gives 0.
uint8_t RoundedComponent(float x) noexcept {
    const float scaled = x * 255.0f;
    // Negated so that NaN, which fails the comparison, also returns 0; the bound keeps lrint's
    // result within a 32-bit long.
    if (!(std::fabs(scaled) < 1e9f)) return 0;
    return uint8_t(std::lrint(scaled));
}

// Drops the fraction where RoundedComponent rounds: 0.5 gives 127 here, 128 there.
uint8_t TruncatedComponent(float x) noexcept {
    const float scaled = x * 255.0f;
    if (!(std::fabs(scaled) < 1e9f)) return 0;
    return uint8_t(int64_t(scaled));
}

struct Category {
    const char* name;
    uint32_t color;
};

constexpr Category kWholeNames[] = {
    {"Dynamics", 0xFF7F5D00},  {"Distortion", 0xFF7F0000}, {"Modulation", 0xFF00497F},
    {"Stereo", 0xFF007F7D},    {"Spectral", 0xFF7F0032},   {"Special", 0xFF7F0000},
    {"Synthesis", 0xFF7F2A6E}, {"Instrument", 0xFF7F2A6E}, {"YDrummer", 0xFF00497F},
    {"Studio", 0xFF00497F},    {"Guitar", 0xFF7F0000},     {"Stomps Main", 0xFF007F1B},
    {"Stomps FX", 0xFF7F5D00},
};

// The first match in table order wins: "Reverb FX" takes the colour of Reverb, so the order of the
// rows matters.
constexpr Category kContainedNames[] = {
    {"Reverb", 0xFF727F00}, {"Delay", 0xFF727F00},      {"EQ", 0xFF007F1B},    {"Generator", 0xFF7F2A6E},
    {"Filter", 0xFF007F1B}, {"Saturation", 0xFF7F0000}, {"Limit", 0xFF7F0000}, {"Time", 0xFF7F2A6E},
    {"Pitch", 0xFF7F0032},  {"FX", 0xFF7F0000},
};

} // namespace YColorDetail

YString YColor::ToHexText() const {
    YFormatter formatter("{0x;02}{1x;02}{2x;02}{3x;02}");
    formatter.AddInt(GetRed()).AddInt(GetGreen()).AddInt(GetBlue()).AddInt(GetAlpha());
    return formatter.GetResult();
}

YColor YColor::FromHexText(const YString& text) noexcept {
    uint64_t v = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        uint64_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        v = v * 16 + digit;
    }
    // The length counts characters, not digits read. At other lengths the low 24 bits count: "F80"
    // gives red 0, green 15, blue 128.
    if (text.Length() == 8) return YColor(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    return YColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
}

void YColor::ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept {
    const int32_t r = GetRed(), g = GetGreen(), b = GetBlue();
    const int32_t max = std::max({r, g, b}), min = std::min({r, g, b});
    value = uint8_t(max);
    // Black leaves here too, so neither max nor d is zero in the divisions below.
    if (max == min) {
        hue = 0;
        saturation = 0;
        return;
    }
    const int32_t d = max - min;
    saturation = uint8_t(d * 255 / max);
    // Each sector spans 42.5 hue steps to either side of its primary. For (200, 100, 50), d is
    // 150, saturation 191 and h = 50 * 255 / 900 = 14.
    int32_t h;
    if (r == max)
        h = (g - b) * 255 / (6 * d);
    else if (g == max)
        h = 85 + (b - r) * 255 / (6 * d);
    else
        h = 170 + (r - g) * 255 / (6 * d);
    hue = uint8_t(h); // -1 of the red sector wraps to 255
}

void YColor::FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept {
    const int32_t s = saturation, v = value;
    if (s == 0) {
        SetRGB(value, value, value);
        return;
    }
    const int32_t h6 = hue * 6;
    const int32_t sector = h6 >> 8, f = h6 & 255;
    // Adding 1 before the shift lets a factor of 255 return v exactly. Hue 14, saturation 191,
    // value 200 gives sector 0, f = 84, p = 50 and t = 99, so (200, 100, 50) comes back as (200,
    // 99, 50).
    const uint8_t p = uint8_t(((255 - s) * (v + 1)) >> 8);
    const uint8_t q = uint8_t(((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8);
    const uint8_t t = uint8_t(((255 - (((s + 1) * (255 - f)) >> 8)) * (v + 1)) >> 8);
    switch (sector) {
    case 0:
        SetRGB(value, t, p);
        break;
    case 1:
        SetRGB(q, value, p);
        break;
    case 2:
        SetRGB(p, value, t);
        break;
    case 3:
        SetRGB(p, q, value);
        break;
    case 4:
        SetRGB(t, p, value);
        break;
    default:
        SetRGB(value, p, q);
        break;
    }
}

YColor YColor::FromIndexHue(int32_t index, uint8_t saturation, uint8_t value) noexcept {
    YColor c(0xFF000000u);
    // 47 is odd, so 256 successive indexes get distinct hues before they repeat: 0, 1, 2 give 255,
    // 208, 161. The 64-bit product cannot overflow.
    c.FromHSV(uint8_t(((47 * int64_t(index < 0 ? 0 : index)) % 256) ^ 255), saturation, value);
    return c;
}

void YColor::FromHSVReal(float hue, float saturation, float value) noexcept {
    using YColorDetail::RoundedComponent;
    // Greys are set before the hue is checked, so any hue will do for them.
    if (saturation == 0.0f) {
        const uint8_t grey = YColorDetail::TruncatedComponent(value);
        SetRGB(grey, grey, grey);
        return;
    }
    const float h6 = hue * 6.0f;
    // Also keeps a hue just below 0, whose sector would truncate to 0, and NaN out.
    if (!(h6 >= 0.0f && h6 < 6.0f)) return;
    const int sector = int(h6);
    const float f = h6 - float(sector);
    const uint8_t v = RoundedComponent(value);
    const uint8_t p = RoundedComponent((1.0f - saturation) * value);
    const uint8_t q = RoundedComponent((1.0f - f * saturation) * value);
    const uint8_t t = RoundedComponent(((f - 1.0f) * saturation + 1.0f) * value);
    switch (sector) {
    case 0:
        SetRGB(v, t, p);
        break;
    case 1:
        SetRGB(q, v, p);
        break;
    case 2:
        SetRGB(p, v, t);
        break;
    case 3:
        SetRGB(p, q, v);
        break;
    case 4:
        SetRGB(t, p, v);
        break;
    default:
        SetRGB(v, p, q);
        break;
    }
}

void YColor::Tint(YColor tint, bool keepTintSaturation, bool adjustBrightness, int mode) noexcept {
    const int32_t r = GetRed(), g = GetGreen(), b = GetBlue();
    const int32_t vC = std::max({r, g, b});
    const int32_t sC = YColorDetail::Saturation(vC, std::min({r, g, b}));
    uint8_t hT, sT, vT;
    tint.ToHSV(hT, sT, vT);

    int32_t v = vC;
    if (adjustBrightness) {
        switch (mode) {
        case 0:
            // Both halves leave v at vC around the middle (vT 127 or 128). With vC = 200, vT = 64
            // darkens to 101 and vT = 255 lightens to 255.
            v = vT < 128 ? ((2 * vT + 1) * (vC + 1)) >> 8
                         : 255 - (((255 - ((2 * vT) & 255)) * (256 - vC)) >> 8);
            break;
        case 1:
            v = std::min(std::max(vC + vT, 128), 383) - 128;
            break;
        case 2:
            // The shift grows with the square of the own saturation, so greys keep their
            // brightness; vT = 128 changes nothing.
            v = std::clamp(vC + sC * sC * (vT - 128) / 32768, 0, 255);
            break;
        default:
            break;
        }
    }
    // In the product a grey stays grey (sC = 0 gives 0) and a full sC gives sT.
    const int32_t s = keepTintSaturation ? sT : ((sC + 1) * sT) >> 8;
    tint.FromHSV(hT, uint8_t(s), uint8_t(v));

    // Still the caller's alpha, since FromHSV changed only red, green and blue of the local copy.
    const int32_t a = tint.GetAlpha();
    if (a == 0) return;
    // Not just a shortcut: blend divides by 256, so at alpha 255 it would turn 200 into 199.
    if (a == 255) {
        SetRGB(tint.GetRed(), tint.GetGreen(), tint.GetBlue());
        return;
    }
    auto blend = [a](int32_t own, int32_t other) { return uint8_t((own * (255 - a) + other * a) >> 8); };
    SetRGB(blend(r, tint.GetRed()), blend(g, tint.GetGreen()), blend(b, tint.GetBlue()));
}

// Whole names must go first: "Stomps FX" has its own colour, but would otherwise match the
// contained "FX".
YColor YColor::FromCategoryName(const YString& name) {
    for (const YColorDetail::Category& category : YColorDetail::kWholeNames)
        if (CompareTextNoCase(name, YString::Static(category.name)) == 0) return YColor(category.color);
    for (const YColorDetail::Category& category : YColorDetail::kContainedNames)
        if (name.FindNoCase(YString::Static(category.name), 0) >= 0) return YColor(category.color);
    return YColor(kNoCategory);
}

void PrintTo(const YColor& color, std::ostream* os) {
    *os << color.ToHexText().ToUtf8();
}
