/*
 * Draws a spectrum as a filled curve or as bars, and finds and labels its highest peaks. Paint
 * runs a fixed chain: SetupTransform maps the view to pixels, the spectrum is normalised and
 * turned into levels, a sampler is chosen, and DrawCurve reads the levels through it. Labels and
 * the colour strip are painted before the curve, so the curve lies over them. The transform,
 * points and barCount are members that stay after a paint, and DrawCurve takes barCount from the
 * last one.
 */
#include "gui/displays/YSpectrumCurveGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/YValueText.h"
#include "dsp/YSpectrumAnalyzerCore.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/graph/YGraphEditor.h"

namespace {

uint32_t CurveAlpha(uint32_t colour, uint32_t alpha) noexcept {
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

// Mixes the four channels, alpha included, with weights f and 255 - f but divides by 256, so two
// equal channels of 255 give 254. The early returns keep the end colours exact.
uint32_t BlendCurvePair(uint32_t c0, uint32_t c1, int32_t f) noexcept {
    if (f <= 0) return c0;
    if (f >= 255) return c1;
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
        result |= ((b * uint32_t(f) + a * uint32_t(255 - f)) >> 8) << shift;
    }
    return result;
}

YRect IntersectPlot(const YRect& a, const YRect& b) noexcept {
    return YRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// NaN fails the first comparison and becomes 0, so it cannot reach a pixel conversion.
double ClampLevel(double v) noexcept {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

} // namespace

uint32_t RainbowColour(double t, uint32_t alpha) noexcept {
    // A value that is not finite has to be caught before the clamp, since converting NaN to an
    // integer later would be undefined.
    const double w = std::isfinite(t) ? std::clamp(t * 9.0, 0.0, 9.0) : 0.0;
    uint32_t colour;
    if (w >= 8.0) {
        colour = YSpectrumCurveGraph::kRainbow[8];
    } else {
        // Here w is below 8, so j + 1 is at most 8, the last colour. For t = 0.5, w is 4.5, j is 4
        // and f is 128: about half way from colour 4 to 5.
        const int32_t j = int32_t(w);
        const int32_t f = int32_t(std::nearbyint(float((w - j) * 255.0)));
        colour = BlendCurvePair(CurveAlpha(YSpectrumCurveGraph::kRainbow[j], alpha),
                                CurveAlpha(YSpectrumCurveGraph::kRainbow[j + 1], alpha), f);
        return colour;
    }
    return CurveAlpha(colour, alpha);
}

void SortPeaksByLevel(std::vector<std::pair<int32_t, float>>& peaks) {
    // A strict "clearly higher" order is a strict weak order only without
    // chains of near ties; stable_sort keeps equal ones in place either way.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const auto& a, const auto& b) { return a.second - b.second > 1e-10f; });
}

void YSpectrumCurveGraph::GetSpectrum(float* out) {
    if (!analyzer || !input) {
        std::fill(out, out + kPoints, 0.0f);
        return;
    }
    analyzer->ComputeSpectrum(*input, out, sourceIndex, GetDeharmonize());
}

void YComparisonCurveGraph::GetSpectrum(float* out) {
    if (comparison)
        std::memcpy(out, comparison, sizeof(float) * kPoints);
    else
        std::fill(out, out + kPoints, 0.0f);
}

bool YSpectrumCurveGraph::SetupTransform(YGraphEditor& editor) {
    const YRect& plot = editor.GetPlotRect();
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (Has(kFollowViewX)) {
        x0 = editor.ViewStartX();
        x1 = editor.ViewEndX();
    }
    if (Has(kFollowViewY)) {
        y0 = editor.ViewStartY();
        y1 = editor.ViewEndY();
    }
    const double spanX = x1 - x0, spanY = y1 - y0;
    // A plot of one pixel or a view of no span would divide by zero.
    transformValid = plot.x2 > plot.x1 && plot.y2 > plot.y1 && spanX > 0 && spanY > 0 &&
                     std::isfinite(spanX) && std::isfinite(spanY);
    if (!transformValid) {
        transform = Transform{};
        return false;
    }
    transform.xOffset = -x0;
    transform.xOrigin = plot.x1;
    transform.xScale = (plot.x2 - plot.x1) / spanX;
    transform.xInverse = spanX / (plot.x2 - plot.x1);
    transform.yOffset = -y0;
    transform.yOrigin = plot.y2;
    // Negative because pixels grow downwards: with a plot from 20 to 220 and a view of 0..1 it is
    // -200, so level 0 falls on 220 and level 1 on 20.
    transform.yScale = (plot.y1 - plot.y2) / spanY;
    transform.yInverse = -spanY / (plot.y2 - plot.y1);
    return true;
}

void YSpectrumCurveGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!SetupTransform(editor)) return;
    // Order matters: the levels are computed from the normalised spectrum, and Sample needs the
    // sampler chosen below.
    NormalizeSpectrum();
    ComputeLevels();
    const YRect& plot = editor.GetPlotRect();
    ChooseSampler(editor.ViewEndX() - editor.ViewStartX(), plot.Width());
    barCount = GetBarCount();
    if (barCount == 0 && analyzer) {
        const uint32_t colour = GetColor(editor, drawer);
        if (*peakLabels) PaintPeakLabels(editor, drawer, colour);
        if (showColorValues || showColorValuesFill) PaintColourStrip(editor, drawer, colour >> 24);
    }
    DrawCurve(editor, drawer);
}

void YSpectrumCurveGraph::PaintPeakLabels(YGraphEditor& editor, YDrawer& drawer, uint32_t colour) {
    // Labels need the analyzer's frequency grid: none before it is set up.
    const YFrequencyGrid& grid = analyzer->GetBinMap(0).grid;
    if (grid.count < kPoints || grid.frequencies.Count() < kPoints) return;
    const float top = FiniteMaximum(levels, kPoints);
    if (top <= 1e-10f) return;
    std::vector<std::pair<int32_t, float>> peaks;
    // The bounds leave two neighbours on both sides. A peak must exceed a tenth of the highest
    // level and be strictly above all four neighbours, so a flat top gives none.
    for (int32_t i = 2; i <= kPoints - 3; ++i) {
        const float v = levels[i] - 1e-10f;
        if (v > 0.1f * top && v > levels[i - 1] && v > levels[i + 1] && v > levels[i - 2] &&
            v > levels[i + 2])
            peaks.emplace_back(i, levels[i]);
    }
    SortPeaksByLevel(peaks);
    const int32_t shown = std::min<int32_t>(int32_t(peaks.size()), 4);
    const uint32_t a = colour >> 24;
    // Weighted brightness in 16-bit fixed point, green counting most. Pure blue gives 29 and gets
    // a white marker; pure yellow gives 225 and gets a black one.
    const uint32_t luminance =
        (((colour >> 16) & 0xFF) * 19595 + ((colour >> 8) & 0xFF) * 38469 + (colour & 0xFF) * 7471) >> 16;
    const uint32_t grey = luminance < 128 ? 0x00FFFFFFu : 0;
    YFont* font = drawer.GetFont(0);
    // At most four peaks are shown, drawn from the lowest to the highest so that the highest lies
    // on top.
    for (int32_t r = shown - 1; r >= 0; --r) {
        const int32_t i = peaks[size_t(r)].first;
        const double p = std::exp(double(levels[i - 1])), q = std::exp(double(levels[i])),
                     s = std::exp(double(levels[i + 1]));
        // A parabola through the three exponentials places the top between points. For p = 1, q =
        // 2, s = 1.5, d is -1.5 and the offset is -0.5 / -3 = 0.17, towards the upper neighbour.
        // As q is the largest, the offset stays within half a point.
        const double d = p + s - 2 * q;
        const double offset = std::fabs(d / 2) < 1e-10 ? 0.0 : (p - s) / (2 * d);
        const double g = std::log10(double(grid.frequencies[i]));
        const double g2 = offset >= 0 ? std::log10(double(grid.frequencies[i + 1]))
                                      : std::log10(double(grid.frequencies[i - 1]));
        const double f = std::pow(10.0, g + (g2 - g) * std::fabs(offset));
        // Written as a negation so that NaN is skipped too. The range from 20 Hz to 20 kHz is
        // three decades, hence the 3.0 below: 200 Hz lands at 1/3.
        if (!(f >= 20.0 && f <= 20000.0)) continue;
        const double vx = (std::log10(f) - std::log10(20.0)) / 3.0;
        const double px = transform.ToPixelX(vx), py = transform.ToPixelY(levels[i]);
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        const YPoint at{int32_t(std::lround(px)), int32_t(std::lround(py))};
        if (!editor.IsInPlot(at.x, at.y)) continue;
        YString text = FormatFrequency(f);
        text.Append(u'\n');
        text.Append(FormatFrequencyAsNote(f));
        int32_t w = 0, h = 0;
        if (font) font->MeasureText(text, w, h);
        // Above the peak and a little right of it, kept inside the plot.
        const int32_t lift = drawer.ScaleY(20);
        const YRect box = editor.PlaceBox(YPoint{at.x + drawer.ScaleX(4), at.y - lift - (h + 4)},
                                          YPoint{w + 4, h + 4}, false, false);
        // Lower ranks fade: with a = 255 the highest peak gets 255 and the fourth 162.
        const uint32_t markerAlpha = (255 - 31 * uint32_t(r)) * (a + 1) / 256;
        const uint32_t marker = grey | markerAlpha << 24;
        drawer.FillCircle(at, 2, marker, YMixingMode::AlphaBlend);
        // The leader starts at the left edge when the peak lies left of the box, else at the right
        // edge, runs level to half way and then slants to the peak.
        const int32_t edgeX = at.x < box.x1 ? box.x1 : box.x2;
        const int32_t edgeY = (box.y1 + box.y2) / 2;
        YLinePen pen;
        pen.colour = marker;
        const YPoint middle{(edgeX + at.x) / 2, edgeY};
        drawer.Line(YPoint{edgeX, edgeY}, middle, pen);
        drawer.Line(middle, at, pen);
        drawer.EndLine();
        editor.DrawReadout(drawer, text, marker, YPoint{box.x1, box.y1});
    }
}

void YSpectrumCurveGraph::PaintColourStrip(YGraphEditor& editor, YDrawer& drawer, uint32_t alpha) {
    const YRect& plot = editor.GetPlotRect();
    const uint32_t stripAlpha = showColorValuesFill ? alpha / 2 : alpha;
    const int32_t S = drawer.ScaleY(10);
    // Strips stack upwards by index: with y2 = 300, S = 10 and index 2, the strip runs from 270 to
    // 280. A fill instead reaches up past the plot's top line.
    const int32_t bottom = plot.y2 - S * colorStripIndex;
    const int32_t top = showColorValuesFill ? plot.y1 - 1 : bottom - S;
    for (int32_t x = plot.x1; x <= plot.x2; ++x) {
        const double v = Sample(transform.FromPixelX(x));
        const uint32_t c = BlendPalette(analyzer->colors, v);
        const uint32_t a = ((c >> 24) + 1) * stripAlpha / 256;
        drawer.FillRectangle(YRect{x, top, x, bottom}, CurveAlpha(c, a), YMixingMode::AlphaBlend);
    }
}

// Can run without Paint, and then uses the levels, sampler and barCount as they stand. The clip is
// narrowed to the plot and must be restored before leaving; the early returns come before it is
// changed.
void YSpectrumCurveGraph::DrawCurve(YGraphEditor& editor, YDrawer& drawer) {
    if (!transformValid && !SetupTransform(editor)) return;
    const YRect previous = drawer.GetClipRect();
    const YRect clip = IntersectPlot(previous, editor.GetPlotRect());
    if (clip.IsEmpty()) return;
    drawer.SetClipRect(clip);
    const uint32_t line = GetColor(editor, drawer);
    const uint32_t lineAlphaByte = std::max<uint32_t>(line >> 24, 1);
    const int32_t baseline = int32_t(std::lround(transform.ToPixelY(baselineOffset)));
    if (barCount == 0) {
        points.RemoveAll();
        for (int32_t x = clip.x1; x <= clip.x2; ++x) {
            const double level = ClampLevel(Sample(transform.FromPixelX(x)));
            points.Add(YPointF{double(x), transform.ToPixelY(level)});
        }
        if (fillAlpha > 1e-10f) {
            // The rainbow is the nine-colour palette along the curve; each
            // colour's alpha is then times the fill alpha.
            if (rainbowEnabled) {
                const uint32_t a = uint32_t(std::clamp(alphaFactor * 255.0f * rainbowAlpha, 0.0f, 255.0f));
                std::array<uint32_t, YPaletteGradient::kEntries> entries;
                for (size_t k = 0; k < entries.size(); ++k) entries[k] = CurveAlpha(kRainbow[k], a);
                YPaletteGradient fill(entries, entries[0]);
                fill.ScaleAlpha(fillAlpha);
                drawer.PaintHorizontalGraph(points, baseline, &fill, YMixingMode::AlphaBlend, YPoint{});
            } else {
                YTwoColorGradient fill(CurveAlpha(line, lineAlphaByte));
                fill.ScaleAlpha(fillAlpha);
                drawer.PaintHorizontalGraph(points, baseline, &fill, YMixingMode::AlphaBlend, YPoint{});
            }
        }
        if (lineAlpha > 1e-10f) {
            YLinePen pen;
            pen.colour =
                CurveAlpha(line, uint32_t(std::clamp(lineAlpha * float(lineAlphaByte), 0.0f, 255.0f)));
            pen.width = lineWidth > 1 ? drawer.ScaleX(lineWidth) : lineWidth;
            drawer.PaintHorizontalPolyLine(points, pen, YPoint{});
        }
    } else {
        const int32_t n = barCount;
        int32_t left = int32_t(std::lround(transform.ToPixelX(0.0)));
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t right = int32_t(std::lround(transform.ToPixelX(double(i) / n)));
            // Read at the bar's centre: with 10 bars the first is sampled at 0.05, clear of its
            // neighbours.
            const double level = ClampLevel(Sample((i - 0.5) / n));
            const int32_t top = int32_t(std::lround(transform.ToPixelY(level)));
            uint32_t colour = CurveAlpha(line, lineAlphaByte);
            if (rainbowEnabled) {
                const uint32_t c = RainbowColour(double(i - 1) / n, 255);
                colour =
                    CurveAlpha(c, uint32_t(std::clamp(float(lineAlphaByte) * rainbowAlpha, 0.0f, 255.0f)));
            }
            // The lower end is fainter: an alpha of 255 becomes 25600 / 256 = 100.
            const uint32_t bottomColour = CurveAlpha(colour, ((colour >> 24) * 100 + 100) / 256);
            if (right >= left && baseline >= top)
                drawer.FillRectangleGradient(YRect{left, top, right, baseline}, colour, bottomColour, 0,
                                             YMixingMode::AlphaBlend);
            // Rectangles include their right column, so adding 2 leaves one column free: a bar
            // ending at 100 is followed by one from 102.
            left = right + 2;
        }
    }
    drawer.SetClipRect(previous);
}
