#pragma once
#include <algorithm>
#include <cstdint>

#include "core/YColor.h"

// The blend formulas of the 26 mixing modes on one pixel: one instance per
// mode, so a primitive picks its mode once and its pixel loop holds no switch.
// s is the source word (its blue, green and red are read), a the effective
// alpha 0 to 255, the destination word is changed in place. Integer
// arithmetic on 8-bit channels; the +1 terms, shifts by 8 and end-case tests
// decide the result bit for bit. Copy (12) writes (s's colour, a).
// Threads: any; the caller owns the pixel. Audio-free: GUI painting only.
namespace YPixelBlend {

// mix(d, x, a): the two ends are tests, not the general form, which would
// give x - 1 and d - 1 there.
inline uint32_t Mix(uint32_t d, uint32_t x, uint32_t a) noexcept {
    if (a == 255) return x;
    if (a == 0) return d;
    return (d * (a ^ 255) + x * a) >> 8;
}

inline uint32_t Channel(uint32_t word, int shift) noexcept {
    return (word >> shift) & 255;
}

inline uint32_t Modulate(uint32_t d, uint32_t s) noexcept {
    return ((d + 1) * s) >> 8;
}
inline uint32_t Screen(uint32_t d, uint32_t s) noexcept {
    return 255 - (((256 - d) * (255 - s)) >> 8);
}

// The channel value x of the modes that mix per channel.
template <int Mode> inline uint32_t ChannelValue(uint32_t d, uint32_t s) noexcept {
    if constexpr (Mode == 1 || Mode == 13 || Mode == 17) {
        if constexpr (Mode == 17) return (s + d) >> 1;
        return s;
    } else if constexpr (Mode == 2) {
        return d < 128 ? 2 * (((d + 1) * s) >> 8) : 255 - (((255 - s) * (512 - 2 * d)) >> 8);
    } else if constexpr (Mode == 3) {
        return Modulate(d, s);
    } else if constexpr (Mode == 4) {
        return Screen(d, s);
    } else if constexpr (Mode == 5) {
        if (d == 0) return Modulate(d, s);
        if (d == 255) return Screen(d, s);
        return (Modulate(d, s) * (255 - d) + Screen(d, s) * d) >> 8;
    } else if constexpr (Mode == 6) {
        if (d == 0) return Screen(d, s);
        if (d == 255) return Modulate(d, s);
        return (Modulate(d, s) * d + Screen(d, s) * (255 - d)) >> 8;
    } else if constexpr (Mode == 14) {
        return 255 - d;
    } else if constexpr (Mode == 18) {
        return std::min(s, d);
    } else if constexpr (Mode == 19) {
        return std::max(s, d);
    } else if constexpr (Mode == 22) {
        return s > d ? s - d : 0;
    } else if constexpr (Mode == 23) {
        const int32_t q = ((4335 - 16 * int32_t(s)) * (int32_t(d) - 127)) / 255;
        return uint32_t(std::clamp(q, -127, 128) + 127);
    } else if constexpr (Mode == 24) {
        return uint32_t((int32_t(d) - 127) * int32_t(s) / 255 + 127);
    } else {
        static_assert(Mode == 1, "not a per-channel mode");
        return s;
    }
}

// The direct per-channel modes, whose alpha scales the change itself.
template <int Mode> inline uint32_t DirectChannel(uint32_t d, uint32_t s, uint32_t a) noexcept {
    if constexpr (Mode == 15) {
        return std::min(d + ((a * (s + 1)) >> 8), 255u);
    } else if constexpr (Mode == 16) {
        const uint32_t k = (a * (s + 1)) >> 8;
        return d > k ? d - k : 0;
    } else if constexpr (Mode == 25) {
        const uint32_t k = (a * (s + 1)) >> 8;
        return k == 255 ? 255 : std::min(d * 255 / (255 - k), 255u);
    } else {
        static_assert(Mode == 26, "not a direct mode");
        const int32_t k = int32_t((a * (256 - s)) >> 8);
        if (k == 255) return 0;
        return uint32_t(std::clamp((int32_t(d) - k) * 255 / (255 - k), 0, 255));
    }
}

inline uint32_t Word(uint32_t b, uint32_t g, uint32_t r, uint32_t alpha) noexcept {
    return alpha << 24 | r << 16 | g << 8 | b;
}

template <int Mode> inline void MixEachChannel(uint32_t& pixel, uint32_t s, uint32_t a) noexcept {
    const uint32_t d = pixel;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = Channel(d, shift);
        out |= Mix(dc, ChannelValue<Mode>(dc, Channel(s, shift)), a) << shift;
    }
    pixel = out;
}

// Hue, saturation and value bytes of a word (YColor::ToHSV).
struct HSV {
    uint8_t hue = 0, saturation = 0, value = 0;
};
inline HSV ToHSV(uint32_t word) noexcept {
    HSV c;
    YColor(word).ToHSV(c.hue, c.saturation, c.value);
    return c;
}

// The recoloured word of the HSV modes 7 to 11 (blue, green, red only) from
// the destination word and the source's hue, saturation and value, which a
// fill or mask converts once per call.
template <int Mode> inline uint32_t Recolour(uint32_t d, const HSV& source) noexcept {
    YColor c;
    if constexpr (Mode == 8) {
        // Only the destination's value, its largest channel.
        const uint8_t vd = uint8_t(std::max({Channel(d, 0), Channel(d, 8), Channel(d, 16)}));
        c.FromHSV(source.hue, source.saturation, vd);
    } else {
        const HSV dest = ToHSV(d);
        if constexpr (Mode == 7)
            c.FromHSV(source.hue, dest.saturation, dest.value);
        else if constexpr (Mode == 9)
            c.FromHSV(source.hue, uint8_t(((source.saturation + 1) * dest.saturation) >> 8), dest.value);
        else if constexpr (Mode == 10)
            c.FromHSV(dest.hue, source.saturation, dest.value);
        else
            c.FromHSV(dest.hue, dest.saturation, source.value);
    }
    return c.GetValue() & 0x00FFFFFFu;
}
template <int Mode> inline uint32_t Recolour(uint32_t d, uint32_t s) noexcept {
    return Recolour<Mode>(d, ToHSV(s));
}

// Mixes the colour channels of c into the pixel with a; alpha stays.
inline void MixColour(uint32_t& pixel, uint32_t c, uint32_t a) noexcept {
    if (a == 0) return;
    if (a == 255) {
        pixel = (pixel & 0xFF000000u) | (c & 0x00FFFFFFu);
        return;
    }
    const uint32_t d = pixel;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= Mix(Channel(d, shift), Channel(c, shift), a) << shift;
    pixel = out;
}

// AlphaBlend on the whole word at once: blue and red in two 16-bit lanes,
// green in a third (no lane exceeds 255 x 255), and the two ends selected,
// so the loops that call it vectorise. Equal to mix(d, s, a) per channel.
inline uint32_t AlphaBlendWord(uint32_t d, uint32_t s, uint32_t a) noexcept {
    const uint32_t inverse = 255 - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * inverse + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((d & 0x0000FF00u) * inverse + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    const uint32_t mixed = (d & 0xFF000000u) | rb | g;
    const uint32_t replaced = (d & 0xFF000000u) | (s & 0x00FFFFFFu);
    return a == 255 ? replaced : a == 0 ? d : mixed;
}

template <int Mode> inline void Blend(uint32_t& pixel, uint32_t s, uint32_t a) noexcept {
    static_assert(Mode >= 1 && Mode <= 26);
    if constexpr (Mode == 1) {
        pixel = AlphaBlendWord(pixel, s, a);
    } else if constexpr (Mode == 12) {
        pixel = (s & 0x00FFFFFFu) | a << 24;
    } else if constexpr (Mode == 13 || Mode == 17) {
        // A transparent pixel is replaced outright, even at a = 0.
        const uint32_t da = pixel >> 24;
        if (da == 0) {
            pixel = (s & 0x00FFFFFFu) | a << 24;
            return;
        }
        MixEachChannel<Mode>(pixel, s, a);
        if constexpr (Mode == 13) pixel = (pixel & 0x00FFFFFFu) | std::min(da + a, 255u) << 24;
    } else if constexpr (Mode >= 7 && Mode <= 11) {
        if (a == 0) return;
        MixColour(pixel, Recolour<Mode>(pixel, s), a);
    } else if constexpr (Mode == 15 || Mode == 16 || Mode == 25 || Mode == 26) {
        const uint32_t d = pixel;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= DirectChannel<Mode>(Channel(d, shift), Channel(s, shift), a) << shift;
        pixel = out;
    } else if constexpr (Mode == 20 || Mode == 21) {
        const uint32_t d = pixel;
        const uint32_t db = Channel(d, 0), dg = Channel(d, 8), dr = Channel(d, 16);
        const uint32_t vd = std::max({db, dg, dr});
        const uint32_t vs = std::max({Channel(s, 0), Channel(s, 8), Channel(s, 16)});
        uint32_t t;
        if constexpr (Mode == 20) {
            t = std::min(vd + ((a * (vs + 1)) >> 8), 255u);
        } else {
            const uint32_t k = (a * (256 - vs)) >> 8;
            t = vd > k ? vd - k : 0;
        }
        if (vd > 0)
            pixel = Word(db * t / vd, dg * t / vd, dr * t / vd, d >> 24);
        else
            pixel = Word(t, t, t, d >> 24);
    } else {
        if (a == 0) return;
        MixEachChannel<Mode>(pixel, s, a);
    }
}

// The effective alpha of a colour alpha (or sample alpha) and a coverage (or opacity).
inline uint32_t EffectiveAlpha(uint32_t alpha, uint32_t coverage) noexcept {
    return ((alpha + 1) * (coverage & 255)) >> 8;
}

} // namespace YPixelBlend
