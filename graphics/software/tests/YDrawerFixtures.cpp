/*
 * Two independent routes to a blended pixel meet here: Reference works it out with plain integer
 * formulas, while Plotted runs the drawer's own PlotPixel on a bitmap of one pixel. Both take and
 * return packed words with blue in the lowest byte and alpha in the highest. PaintGradient and
 * MarkedSource supply predictable inputs, and FirstDifference turns a comparison into text, so
 * that a failing test shows the place and both words.
 */
#include "graphics/software/tests/YDrawerFixtures.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "core/YColor.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace YDrawerFixtures {

int Ch(uint32_t w, int i) {
    return int(w >> (8 * i)) & 255;
}
// Nothing is masked: a component outside 0 to 255 spills into its neighbours, so callers clamp or
// mask first.
uint32_t Pack(int b, int g, int r, int a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
namespace {

// The weights add up to 255 but the shift divides by 256, so results come out slightly low: d 255,
// x 0, a 128 gives 32385 >> 8 = 126. Both ends are taken apart to stay exact.
int MixRef(int d, int x, int a) {
    return a == 255 ? x : a == 0 ? d : (d * (255 - a) + x * a) >> 8;
}

} // namespace

uint32_t Reference(int mode, uint32_t dest, uint32_t src, int a) {
    const int da = Ch(dest, 3);
    int out[3];
    int outAlpha = da;
    // A fully transparent destination contributes no colour in these two modes; the source colour
    // is taken unmixed, with a as the new alpha.
    if ((mode == 13 || mode == 17) && da == 0) return (src & 0xFFFFFF) | uint32_t(a) << 24;
    if (mode == 12) return (src & 0xFFFFFF) | uint32_t(a) << 24;
    if (mode >= 7 && mode <= 11) {
        uint8_t hd, sd, vd, hs, ss, vs;
        YColor(dest).ToHSV(hd, sd, vd);
        YColor(src).ToHSV(hs, ss, vs);
        YColor c;
        switch (mode) {
        case 7:
            c.FromHSV(hs, sd, vd);
            break;
        case 8:
            c.FromHSV(hs, ss, vd);
            break;
        case 9:
            c.FromHSV(hs, uint8_t((ss + 1) * sd / 256), vd);
            break;
        case 10:
            c.FromHSV(hd, ss, vd);
            break;
        default:
            c.FromHSV(hd, sd, vs);
            break;
        }
        for (int i = 0; i < 3; ++i) out[i] = MixRef(Ch(dest, i), Ch(c.GetValue(), i), a);
        return Pack(out[0], out[1], out[2], da);
    }
    const int vdMax = std::max({Ch(dest, 0), Ch(dest, 1), Ch(dest, 2)});
    const int vsMax = std::max({Ch(src, 0), Ch(src, 1), Ch(src, 2)});
    for (int i = 0; i < 3; ++i) {
        const int d = Ch(dest, i), s = Ch(src, i);
        const int mul = (d + 1) * s / 256, scr = 255 - (256 - d) * (255 - s) / 256;
        int x = 0;
        switch (mode) {
        case 1:
        case 13:
            x = MixRef(d, s, a);
            break;
        case 2:
            // The halves meet at 128, where the second formula gives exactly s.
            x = MixRef(d, d < 128 ? 2 * mul : 255 - (255 - s) * (512 - 2 * d) / 256, a);
            break;
        case 3:
            x = MixRef(d, mul, a);
            break;
        case 4:
            x = MixRef(d, scr, a);
            break;
        case 5:
            x = MixRef(d, d == 0 ? mul : d == 255 ? scr : (mul * (255 - d) + scr * d) / 256, a);
            break;
        case 6:
            x = MixRef(d, d == 0 ? scr : d == 255 ? mul : (mul * d + scr * (255 - d)) / 256, a);
            break;
        case 14:
            x = MixRef(d, 255 - d, a);
            break;
        case 15:
            x = std::min(d + a * (s + 1) / 256, 255);
            break;
        case 16:
            x = std::max(d - a * (s + 1) / 256, 0);
            break;
        case 17:
            x = MixRef(d, (s + d) / 2, a);
            break;
        case 18:
            x = MixRef(d, std::min(s, d), a);
            break;
        case 19:
            x = MixRef(d, std::max(s, d), a);
            break;
        case 20: {
            // The largest channel rises to t and the others keep their ratio to it. With a 55 and
            // vsMax 255, a maximum of 100 becomes 155 and a channel of 50 becomes 77. Black has no
            // ratio, so it turns into the grey t.
            const int t = std::min(vdMax + a * (vsMax + 1) / 256, 255);
            x = vdMax > 0 ? d * t / vdMax : t;
            break;
        }
        case 21: {
            const int t = std::max(vdMax - a * (256 - vsMax) / 256, 0);
            x = vdMax > 0 ? d * t / vdMax : t;
            break;
        }
        case 22:
            x = MixRef(d, std::max(s - d, 0), a);
            break;
        case 23:
            // The contrast around 127 is 17-fold at s = 0 and falls to 1-fold at s = 255.
            x = MixRef(d, std::clamp((4335 - 16 * s) * (d - 127) / 255, -127, 128) + 127, a);
            break;
        case 24:
            x = MixRef(d, (d - 127) * s / 255 + 127, a);
            break;
        case 25: {
            const int l = a * (s + 1) / 256;
            // At l = 255 the divisor would be zero; mode 26 guards k likewise.
            x = l == 255 ? 255 : std::min(d * 255 / (255 - l), 255);
            break;
        }
        case 26: {
            const int k = a * (256 - s) / 256;
            x = k == 255 ? 0 : std::clamp((d - k) * 255 / (255 - k), 0, 255);
            break;
        }
        }
        out[i] = x;
    }
    if (mode == 13) outAlpha = std::min(da + a, 255);
    return Pack(out[0], out[1], out[2], outAlpha);
}

void PaintGradient(YBitmap& bitmap) {
    // Rows 0, 9, 18 are transparent and rows 5, 10, 15 opaque; row 45 would be both, and
    // transparent wins.
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = Pack((x * 7) & 255, (y * 11) & 255, (x * 3 + y * 5) & 255,
                                   y % 9 == 0   ? 0
                                   : y % 5 == 0 ? 255
                                                : (x * 13 + y) & 255);
}

namespace {

template <int Mode> uint32_t PlotOne(uint32_t dest, uint32_t colour, int coverage) {
    YBitmap one(1, 1);
    one.At(0, 0) = dest;
    YDrawerToYBitmap::PlotPixel<Mode>(colour, one, 0, 0, coverage);
    return one.At(0, 0);
}

using PlotFunction = uint32_t (*)(uint32_t, uint32_t, int);

// Mode 12 has no PlotPixel; its slot stays empty.
template <std::size_t... I> constexpr std::array<PlotFunction, 26> PlotTable(std::index_sequence<I...>) {
    return {(int(I) + 1 == 12 ? nullptr : &PlotOne<(int(I) + 1 == 12 ? 1 : int(I) + 1)>)...};
}

} // namespace

uint32_t Plotted(int mode, uint32_t dest, uint32_t colour, int coverage) {
    static constexpr auto kTable = PlotTable(std::make_index_sequence<26>());
    return kTable[size_t(mode) - 1](dest, colour, coverage);
}

uint32_t Marked(int x, int y) {
    return Pack(x * 16 + 1, y * 16 + 1, 77, 255);
}

YBitmap MarkedSource(int width, int height) {
    YBitmap source(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) source.At(x, y) = Marked(x, y);
    return source;
}

std::string FirstDifference(const YBitmap& a, const YBitmap& b) {
    // The loops follow the size of a, so b must be at least as large.
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y) != b.At(x, y)) {
                std::ostringstream text;
                text << "(" << x << ", " << y << "): " << std::hex << a.At(x, y) << " against " << b.At(x, y);
                return text.str();
            }
    return "";
}

} // namespace YDrawerFixtures
