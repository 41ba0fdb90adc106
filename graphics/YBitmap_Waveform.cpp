/*
 * Draws sound samples into a bitmap, either as joined smoothed lines or as one solid bar per
 * column, depending on how many samples fall on the time axis. PaintWaveform picks the form for
 * each channel, turns values into coordinates through Transform, and hands lines to DrawGraphLine
 * and bar pixels to PaintBarPixel. Both average the colour with what is already there and raise
 * the alpha to a floor, so overlapping channels stay visible. The lines also share penPosition,
 * which carries the end of one segment to the start of the next.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YLineClipping.h"
#include "graphics/YWaveform.h"

namespace {

double Transform(double v, YWaveformScale scale) noexcept {
    switch (scale) {
    case YWaveformScale::Absolute:
        return std::fabs(v);
    case YWaveformScale::Squared:
        return v * v;
    case YWaveformScale::Decibel80:
        return std::fabs(v) >= double(0.0001f) ? std::log(std::fabs(v)) * 0.10857362047581297 + 1 : 0;
    case YWaveformScale::Decibel120:
        return std::fabs(v) >= double(0.000001f) ? std::log(std::fabs(v)) * 0.07238241365054197 + 1 : 0;
    default:
        return v;
    }
}

// The bar rule: the colour averaged with what is there, alpha at least 240.
void PaintBarPixel(uint32_t& p, uint32_t c) noexcept {
    const uint32_t a = c >> 24;
    if (p >> 24 == 0) {
        p = c;
    } else {
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t pc = (p >> shift) & 255, cc = (c >> shift) & 255, average = (cc + pc) >> 1;
            out |= (a == 255 ? average : a == 0 ? pc : (average * a + pc * (255 - a)) >> 8) << shift;
        }
        p = out;
    }
    if (p >> 24 <= 240) p = (p & 0x00FFFFFFu) | 240u << 24;
}

} // namespace

// Draws a smoothed line by stepping along the longer axis and splitting each step between the two
// pixels nearest the line. style must not be null once part of the line is inside the clip.
void YBitmap::DrawGraphLine(YPoint from, YPoint to, const YGraphLineStyle* style) noexcept {
    if (!pixels) return;
    if (!ClipLineToRect(clip, from, to)) return;
    const int64_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    const uint32_t colour = style->colour, alpha = colour >> 24, floor = style->alphaFloor;
    // Still needed after the line is clipped, because the second pixel of a pair lies beside the
    // line and can fall outside.
    const auto inside = [&](int64_t x, int64_t y) {
        return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
    };
    // k is the pixel's share, up to 255; it scales both the colour's alpha and the alpha floor, so
    // faint edge pixels are not lifted to the full floor.
    const auto plot = [&](int64_t x, int64_t y, uint32_t k) {
        if (!inside(x, y)) return;
        uint32_t& p = At(int32_t(x), int32_t(y));
        const uint32_t a = ((alpha + 1) * k) >> 8;
        if (p >> 24 == 0) {
            p = (colour & 0x00FFFFFFu) | a << 24;
        } else {
            uint32_t out = p & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t pc = (p >> shift) & 255, average = (((colour >> shift) & 255) + pc) >> 1;
                out |= (a == 255 ? average : a == 0 ? pc : (pc * (255 - a) + average * a) >> 8) << shift;
            }
            p = out;
        }
        const uint32_t least = ((floor + 1) * k) >> 8;
        if (p >> 24 < least) p = (p & 0x00FFFFFFu) | least << 24;
    };
    const int64_t dx = x1 - x0, dy = y1 - y0, ax = std::llabs(dx), ay = std::llabs(dy);
    const int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    if (ay < ax) {
        int64_t e = -ax, x = x0, y = y0;
        const int64_t step = dy != 0 ? sy : 1;
        while (x != x1) {
            // q is the distance from the pixel row to the true line in 1/256 pixel, between -128
            // and 127. For dx = 4, dy = 1 it runs 0, 64, -128, -64: at x0 + 1 the main pixel gets
            // 191 and the one beyond it 64.
            const int64_t q = (e + ax) * 256 / (2 * ax), c = std::llabs(q);
            if (c <= 254) plot(x, y, uint32_t(255 - c));
            if (q != 0) plot(x, q > 0 ? y + step : y - step, uint32_t(std::min<int64_t>(c, 255)));
            x += sx;
            if (e + 2 * ay >= 0) {
                y += step;
                e += 2 * ay - 2 * ax;
            } else {
                e += 2 * ay;
            }
        }
    } else if (ay > 0) {
        // The same walk with the axes exchanged. Exact diagonals come here too; their q stays 0,
        // so no second pixel is drawn.
        int64_t e = -ay, x = x0, y = y0;
        const int64_t step = dx != 0 ? sx : 1;
        while (y != y1) {
            const int64_t q = (e + ay) * 256 / (2 * ay), c = std::llabs(q);
            if (c <= 254) plot(x, y, uint32_t(255 - c));
            if (q != 0) plot(q > 0 ? x + step : x - step, y, uint32_t(std::min<int64_t>(c, 255)));
            y += sy;
            if (e + 2 * ax >= 0) {
                x += step;
                e += 2 * ax - 2 * ay;
            } else {
                e += 2 * ax;
            }
        }
    }
    // The loops stop before the end point, and a line of zero length skips both, so it is drawn
    // here.
    plot(x1, y1, 255);
    if (inside(x1, y1)) {
        uint32_t& p = At(int32_t(x1), int32_t(y1));
        const uint32_t least = (floor * 255 + 255) >> 8;
        if (p >> 24 < least) p = (p & 0x00FFFFFFu) | least << 24;
    }
}

// lo and hi are the values at the two edges of the picture and must differ, since the scale
// divides by their difference. Channels alternate between the two colours. An empty range only
// resets the pen.
void YBitmap::PaintWaveform(const YSampleChannels& samples, bool vertical, int32_t first, int32_t last,
                            double lo, double hi, const uint32_t* firstColour, const uint32_t* secondColour,
                            YWaveformScale scale) {
    if (width < 1 || height < 1 || !pixels) ThrowYException(YString::Static("Bitmap is not initialized."), 0);
    if (samples.length < 1) return;
    first = std::clamp(first, 0, samples.length - 1);
    last = std::min(last, samples.length - 1);
    const int64_t n = int64_t(last) - first;
    const int32_t extent = vertical ? height : width;
    const double s = (vertical ? width : height) / (hi - lo);
    // hi lands on 0: with hi = 1, lo = -1 and a height of 200, the value 0.5 gives 50.
    const auto place = [&](double v) { return int32_t(std::trunc((hi - Transform(v, scale)) * s)); };
    const YPoint start = vertical ? YPoint{width / 2, height - 1} : YPoint{0, height / 2};
    for (int32_t c = 0; c < samples.channelCount; ++c) {
        const float* data = samples.channels[c];
        YGraphLineStyle style{c % 2 == 0 ? *firstColour : *secondColour, 240};
        if (n < 0) {
            penPosition = start;
        } else if (n < extent) {
            if (n == 0) {
                // A single sample: one line across at its value. The vertical
                // orientation has no time coordinate for it and draws nothing.
                if (!vertical) {
                    const int32_t v = place(data[first]);
                    DrawGraphLine(YPoint{0, v}, YPoint{width, v}, &style);
                }
                continue;
            }
            // Each channel starts from the middle of the edge where time begins, so its first line
            // leads from there to the first sample.
            penPosition = start;
            for (int64_t k = 0; k <= n; ++k) {
                YPoint point;
                if (vertical)
                    point = YPoint{place(data[first + k]),
                                   int32_t(std::trunc(double(n - k) * height * (1.0 / double(n))))};
                else
                    point = YPoint{int32_t(std::trunc(double(k) * width * (1.0 / double(n)))),
                                   place(data[first + k])};
                if (point == penPosition) continue;
                DrawGraphLine(penPosition, point, &style);
                penPosition = point;
            }
        } else {
            const int64_t m = n + 1;
            int64_t k = 0;
            double previousLo = 0, previousHi = 0;
            for (int32_t j = 1; j <= extent; ++j) {
                // Spreads all m samples without gap or overlap: 1000 over 300 columns end at 3, 6,
                // 10 and so on. m exceeds extent here, so each column gets at least one.
                const int64_t end = int64_t(j) * m / extent;
                double low = 0, high = 0;
                if (end - k > 0) {
                    const auto [minimum, maximum] = std::minmax_element(data + first + k, data + first + end);
                    low = std::max(double(*minimum), -1.0);
                    high = std::min(double(*maximum), 1.0);
                }
                k = end;
                // Stretches the bar until it touches the previous one: after 0.1..0.2, a column of
                // 0.5..0.6 becomes 0.2..0.6.
                high = std::max(high, previousLo);
                low = std::min(low, previousHi);
                previousLo = low;
                previousHi = high;
                int32_t a, b;
                if (scale == YWaveformScale::Linear || low >= 0 || high <= 0) {
                    a = place(high);
                    b = place(low);
                } else {
                    // The other scales fold negative values upward, so a range across zero covers
                    // everything from zero to its larger magnitude. Placing both ends of -0.3..0.5
                    // would leave the part below 0.3 empty.
                    a = place(std::max(-low, high));
                    b = (vertical ? width : height) - 1;
                }
                const int32_t line = vertical ? height - j : j - 1;
                const int32_t lineLow = vertical ? clip.y1 : clip.x1, lineHigh = vertical ? clip.y2 : clip.x2;
                // Skipped only now, because k and the previous range must advance for hidden
                // columns too.
                if (line < lineLow || line > lineHigh) continue;
                // Folded negative ranges put a below b or above it, hence the sorting; the clip is
                // applied here because PaintBarPixel does not test it.
                const int32_t from = std::max(std::min(a, b), vertical ? clip.x1 : clip.y1);
                const int32_t to = std::min(std::max(a, b), vertical ? clip.x2 : clip.y2);
                for (int32_t v = from; v <= to; ++v)
                    PaintBarPixel(vertical ? At(v, line) : At(line, v), style.colour);
            }
        }
    }
}
