/*
 * Draws the bands of a graph as markers with guide lines, width and dynamic-gain handles and
 * selection rings, then the rubber band, and sends the editor a readout for a running drag. Paint
 * derives shared colours, alphas and pixel distances once, takes the owner's lock and passes them
 * to the helpers band by band. It also stores scaledMarkerRadius, which the handle helpers read,
 * so they depend on Paint having set it. The readout text is built under the lock and handed over
 * after its release.
 */
#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YFormatter.h"
#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"

namespace YBandPointGraphPaintDetail {

constexpr int32_t kPointGraphAlpha = 41, kPointGraphAxisAlpha = 42;
constexpr uint8_t kTableHueValue[10][2] = {{192, 120}, {160, 60},  {128, 120}, {96, 60},   {64, 120},
                                           {32, 60},   {255, 120}, {224, 60},  {192, 120}, {160, 60}};

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double v) {
    return int32_t(std::nearbyint(v));
}

// Replaces the alpha and keeps the colour. Just the low eight bits of alpha count, so 256 would
// wrap to 0; callers scale to 255 at most.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

// Accepts two opposite corners in any order, for shapes whose ends can pass each other.
YRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace YBandPointGraphPaintDetail

// Takes the hue from the table and the brightness from the strongest channel of colour1. The
// double modulo keeps negative bands inside the table: -1 takes entry 9. Entries 8 and 9 equal 0
// and 1, so band 8 looks like band 0.
uint32_t YBandPointGraph::BandColour(int32_t band, uint32_t colour1) noexcept {
    using namespace YBandPointGraphPaintDetail;
    uint32_t level = std::max({(colour1 >> 16) & 0xFF, (colour1 >> 8) & 0xFF, colour1 & 0xFF});
    // Holds the brightness between 50 and 200, so a black or white reference colour still gives
    // visible, distinct hues.
    level = std::clamp<uint32_t>(level, 50, 200);
    // Bands beyond the ten entries take them again.
    const uint8_t* entry = kTableHueValue[((band % 10) + 10) % 10];
    YColor c(0xFF000000u);
    c.FromHSV(entry[0], 255, entry[1]);
    const uint32_t word = c.GetValue();
    const uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    const uint32_t m = std::max({r, g, b});
    // Stretches the channels so that the strongest one lands exactly on level and the ratios stay.
    // With level 200 and m 120, a channel of 60 becomes 100. A black colour has no ratios to keep
    // and turns into a grey of that level.
    const auto scale = [&](uint32_t channel) { return m > 0 ? channel * level / m : level; };
    return (word & 0xFF000000u) | scale(r) << 16 | scale(g) << 8 | scale(b);
}

YString YBandPointGraph::FormatBandQ(double width) {
    return YFormatter(YString("{0.2}")).AddReal(EqWidthToQ(width)).GetResult();
}

// Used for both a dragged point and a dragged width handle, so the two readouts word the Q alike.
YString YBandPointGraph::BandQText(const YHarmonics& band) {
    YString text("Q ");
    text.Append(FormatBandQ(band.width));
    return text;
}

YString YBandPointGraph::FormatDynamicGain(const YHarmonics& band) {
    return YFormatter(YString("Dynamic gain {+0.2} dB")).AddReal(band.dynamicGain).GetResult();
}

// Rectangle ends are inclusive, so equal rows or columns give a line one pixel thick. Opposite
// directions are drawn as one rectangle: two translucent halves would blend twice where they meet
// at the point.
void YBandPointGraph::PaintGuideLines(YGraphEditor&, YDrawer& drawer, int32_t, const YRect& r, int32_t column,
                                      int32_t row, uint32_t graphColour, uint32_t bandColour) {
    const uint32_t colour = (displayOptions & kShowMarkers) ? graphColour : bandColour;
    const bool left = displayOptions & kGuideLeft, right = displayOptions & kGuideRight;
    const bool up = displayOptions & kGuideUp, down = displayOptions & kGuideDown;
    if (left || right)
        drawer.FillRectangle({left ? r.x1 : column, row, right ? r.x2 : column, row}, colour,
                             YMixingMode::AlphaBlend);
    if (up || down)
        drawer.FillRectangle({column, up ? r.y1 : row, column, down ? r.y2 : row}, colour,
                             YMixingMode::AlphaBlend);
}

// Places the handles between dNear and dFar from the marker's centre. Without kWidthHandleBySide,
// or with a single side bit, the distance grows evenly with the width: for distances 18 and 58, a
// width of 0.25 gives 28.
void YBandPointGraph::PaintWidthHandles(YDrawer& drawer, const YHarmonics& band, int32_t px, int32_t py,
                                        uint32_t colour, int32_t dNear, int32_t dFar, int32_t s, int32_t t) {
    using namespace YBandPointGraphPaintDetail;
    const double w = band.width;
    const int32_t d = Nearest(w * (dFar - dNear) + dNear);
    int32_t leftAt = 0, rightAt = 0;
    bool hasLeft = false, hasRight = false;
    const bool leftBit = handleOptions & kWidthHandleLeft, rightBit = handleOptions & kWidthHandleRight;
    if (!(handleOptions & kWidthHandleBySide)) {
        hasLeft = hasRight = true;
        leftAt = px - d;
        rightAt = px + d;
    } else if (!(leftBit && rightBit)) {
        hasLeft = leftBit;
        hasRight = rightBit;
        leftAt = px - d;
        rightAt = px + d;
    } else if (std::abs(w - 0.5) < 0.001) {
        // At the middle width neither side is favoured, so both handles show at their nearest
        // position. The tolerance absorbs floating-point residue around 0.5.
        hasLeft = hasRight = true;
        leftAt = px - dNear;
        rightAt = px + dNear;
    } else if (w >= 0.5) {
        // The upper half of the range is spread over the full travel to the right: with distances
        // 18 and 58, a width of 0.75 gives 38 and 1 gives 58.
        hasRight = true;
        rightAt = px + Nearest((w - 0.5) * 2 * (dFar - dNear) + dNear);
    } else {
        // The lower half mirrors this to the left, farthest at width 0: 0.25 gives 58 - 20 = 38,
        // and the handle nears 18 as the width approaches 0.5.
        hasLeft = true;
        leftAt = px - Nearest(dFar - w * 2 * (dFar - dNear));
    }
    const int32_t radius = scaledMarkerRadius;
    if (hasLeft) {
        // The stem runs from the handle's inner edge to the marker's edge. A large marker image
        // can reach past the handle and swap these ends, hence Ordered.
        drawer.FillRectangle(Ordered(leftAt + s, py - s, px - radius, py + s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({leftAt - s, py - t, leftAt + s, py + t}, colour, YMixingMode::AlphaBlend);
    }
    if (hasRight) {
        drawer.FillRectangle(Ordered(px + radius, py - s, rightAt - s, py + s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({rightAt - s, py - t, rightAt + s, py + t}, colour, YMixingMode::AlphaBlend);
    }
}

// The vertical counterpart of PaintWidthHandles. Pixel rows grow downward, so the upper handle
// subtracts its distance from py.
void YBandPointGraph::PaintDynamicHandles(YDrawer& drawer, const YHarmonics& band, int32_t px, int32_t py,
                                          uint32_t colour, int32_t dNear, int32_t dFar, int32_t s,
                                          int32_t t) {
    using namespace YBandPointGraphPaintDetail;
    // Maps -24 to +24 dB onto b from 0 to 1, with f as the signed offset from the middle: +12 dB
    // gives f 0.25 and b 0.75.
    const double f = band.dynamicGain / 48, b = f + 0.5;
    const int32_t d = Nearest(b * (dFar - dNear) + dNear);
    int32_t upperAt = 0, lowerAt = 0;
    bool hasUpper = false, hasLower = false;
    const bool upBit = handleOptions & kDynamicHandleUp, downBit = handleOptions & kDynamicHandleDown;
    if (!(handleOptions & kDynamicHandleBySign)) {
        hasUpper = hasLower = true;
        upperAt = py - d;
        lowerAt = py + d;
    } else if (!(upBit && downBit)) {
        hasUpper = upBit;
        hasLower = downBit;
        upperAt = py - d;
        lowerAt = py + d;
    } else if (std::abs(f) < 0.001) {
        // Gains within about 0.05 dB of zero count as having no sign and show both handles.
        hasUpper = hasLower = true;
        upperAt = py - dNear;
        lowerAt = py + dNear;
    } else if (b >= 0.5) {
        hasUpper = true;
        // With distances 18 and 58, +12 dB puts the upper handle 38 pixels away and +24 dB 58. The
        // lower branch gives the same distances for -12 and -24 dB.
        upperAt = py - Nearest(f * 2 * (dFar - dNear) + dNear);
    } else {
        hasLower = true;
        lowerAt = py + Nearest(dFar - b * 2 * (dFar - dNear));
    }
    const int32_t radius = scaledMarkerRadius;
    if (hasUpper) {
        drawer.FillRectangle(Ordered(px - s, upperAt + s, px + s, py - radius), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({px - t, upperAt - s, px + t, upperAt + s}, colour, YMixingMode::AlphaBlend);
    }
    if (hasLower) {
        drawer.FillRectangle(Ordered(px - s, py + radius, px + s, lowerAt - s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({px - t, lowerAt - s, px + t, lowerAt + s}, colour, YMixingMode::AlphaBlend);
    }
}

void YBandPointGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    using namespace YBandPointGraphPaintDetail;
    const int32_t n = BandCount();
    if (n <= 0) return;
    const YRect& plot = editor.GetPlotRect();
    YClipRectGuard clip(&drawer, plot, true);
    if (clip.IsEmpty()) return;
    const uint32_t graphColour = GetColor(editor, drawer);
    const uint32_t a = std::max<uint32_t>(graphColour >> 24, 1);
    YStyleBase& style = editor.GetStyleInstance();
    const uint32_t mp = uint32_t(std::clamp(style.GetMetric(kPointGraphAlpha), 0, 255));
    const uint32_t mg = uint32_t(std::clamp(style.GetMetric(kPointGraphAxisAlpha), 0, 255));
    // Measured once before the loop, so all bands of one paint share the same handle travel.
    const int32_t dNear = style.ScaleX(markerRadius + 10), dFar = style.ScaleX(markerRadius + 50);
    const int32_t s = style.ScaleX(3) / 2, t = style.ScaleX(6) / 2;
    scaledMarkerRadius = style.ScaleX(markerRadius);
    // Held while the bands are read, both in the loop and for the readout text below.
    YScopedLock hold = YScopedLock::IfAny(owner ? owner->lock : nullptr, true, 0);
    // The plus one makes 255 a factor of exactly one: with a at 255 the guide lines get mg itself.
    const uint32_t g2 = WithAlpha(graphColour, ((a + 1) * mg) / 256);
    // Disabled bands keep about a fifth of the alpha: 255 becomes 50.
    const uint32_t disabledAlpha = (a * 51) / 256;
    const uint32_t colour1 = drawer.GetColor(1);
    PointerRecord& mouse = pointers[0];
    // Stays unset unless a point is being dragged, so a handle drag passes no position to the
    // editor.
    YPoint anchor{YGraphEditor::kUnsetPosition, YGraphEditor::kUnsetPosition};
    // Runs backwards so that lower-numbered bands are painted later and lie on top.
    for (int32_t i = n - 1; i >= 0; --i) {
        const YHarmonics& band = Band(i);
        const YBitmap* image = markerImages && i < markerImageCount ? markerImages[i] : nullptr;
        int32_t imageWidth = 16, imageHeight = 16;
        if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
            // A density of 0 would divide by zero: it counts as 1.
            const int32_t density = std::max<int32_t>(image->GetScaleDivisor(), 1);
            imageWidth = style.ScaleX(image->GetWidth()) / density;
            imageHeight = style.ScaleY(image->GetHeight()) / density;
            markerRadius = scaledMarkerRadius = imageWidth / 2;
        } else {
            // An image without a positive size is dropped here, which sends the band to the plain
            // circle below.
            image = nullptr;
        }
        const uint32_t v = band.enabled ? a : disabledAlpha;
        const int32_t px = Nearest(ColumnOf(band.x)), py = Nearest(RowOf(band.y));
        if (mouse.draggedBand == i) anchor = {px, py};
        const uint32_t table = BandColour(i, colour1);
        // A table colour with zero alpha means there is none; the graph's own colour and alpha
        // stand in.
        const uint32_t sourceAlpha = table >> 24 ? table >> 24 : a;
        const uint32_t rgb = table >> 24 ? table & 0x00FFFFFFu : graphColour & 0x00FFFFFFu;
        // Multiplies three alphas in steps of 256ths: v 255, mp 127 and sourceAlpha 255 give 127.
        const uint32_t finalAlpha = (((v * (mp + 1)) / 256) * (sourceAlpha + 1)) / 256;
        const uint32_t colour = rgb | (finalAlpha & 0xFF) << 24;
        // A disabled band gets no guide lines or handles, just its dimmed marker.
        if (band.enabled) {
            PaintGuideLines(editor, drawer, i, plot, px, py, g2, colour);
            if ((handleOptions & kShowWidthHandles) && HasWidth(band.type))
                PaintWidthHandles(drawer, band, px, py, colour, dNear, dFar, s, t);
            if ((handleOptions & kShowDynamicHandles) && HasGain(band.type) && band.dynamicsEnabled)
                PaintDynamicHandles(drawer, band, px, py, colour, dNear, dFar, s, t);
        }
        if (!(displayOptions & kShowMarkers)) continue;
        if (band.selected) {
            const int32_t r = drawer.ScaleX(8) + scaledMarkerRadius;
            // The mask is kept between bands and paints and rebuilt when its width changes. A
            // marker radius of 8 and a scaled margin of 8 give r 16 and a mask of 33 by 33, with r
            // as the centre pixel.
            if (ringCache.GetWidth() != 2 * r + 1) {
                ringCache.Create(2 * r + 1, 2 * r + 1);
                ringCache.Fill(0);
                ringCache.FillCircle({r, r}, r, 255);
                // Cuts the marker's area out of the disc, so this must follow the larger fill.
                ringCache.FillCircle({r, r}, scaledMarkerRadius, 0);
            }
            const uint32_t ring = rgb | ((((finalAlpha + 1) * 60) / 256) & 0x7F) << 24;
            drawer.AlphaMask({px - r, py - r, px + r, py + r}, &ringCache, {0, 0}, ring,
                             YMixingMode::AlphaBlend);
        }
        if (image) {
            // An image already at its target size is copied pixel for pixel. The bounds are
            // inclusive, hence the minus one: width 16 covers px - 8 to px + 7. Images take v as
            // alpha, without the style's mp or the band colour.
            if (image->GetWidth() == imageWidth && image->GetHeight() == imageHeight)
                drawer.BitBlt({px - imageWidth / 2, py - imageHeight / 2,
                               px - imageWidth / 2 + imageWidth - 1, py - imageHeight / 2 + imageHeight - 1},
                              image, {0, 0}, uint8_t(v), YMixingMode::AlphaBlend);
            else
                drawer.StretchBltCentered({px, py}, image, imageWidth, imageHeight, uint8_t(v),
                                          YMixingMode::AlphaBlend);
        } else {
            drawer.FillCircle({px, py}, scaledMarkerRadius, colour, YMixingMode::AlphaBlend);
        }
    }
    if (mouse.rubberBand) {
        const uint32_t c3 = drawer.GetColor(3);
        // The corners are kept in graph units and may have been dragged in any direction, so they
        // are ordered after conversion to pixels.
        const YRect r = Ordered(Nearest(ColumnOf(rubberX1)), Nearest(RowOf(rubberY1)),
                                Nearest(ColumnOf(rubberX2)), Nearest(RowOf(rubberY2)));
        drawer.FillRectangle(r, WithAlpha(c3, (((c3 >> 24) + 1) * 50) / 256), YMixingMode::AlphaBlend);
        drawer.Rectangle(r, 0xFF030000u, YMixingMode::AlphaBlend);
    }
    YString text;
    // A dragged point takes precedence over a width handle, and that over a dynamic handle. Each
    // index is checked against n, so a record naming a band that no longer exists is ignored.
    if (mouse.draggedBand >= 0 && mouse.draggedBand < n) {
        const YHarmonics& band = Band(mouse.draggedBand);
        if (readoutFormatter)
            text = readoutFormatter(*this, mouse.draggedBand);
        else
            YGraphEditor::DefaultReadoutText(text, editor, band.x, band.y);
        // The extra lines follow the handle options, so a value without a handle on show is not
        // listed.
        if ((handleOptions & kShowWidthHandles) && HasWidth(band.type)) {
            text.Append(YString("\n"));
            text.Append(BandQText(band));
        }
        if ((handleOptions & kShowDynamicHandles) && HasGain(band.type) && band.dynamicsEnabled) {
            text.Append(YString("\n"));
            text.Append(FormatDynamicGain(band));
        }
    } else if (mouse.widthHandleBand >= 0 && mouse.widthHandleBand < n) {
        text = BandQText(Band(mouse.widthHandleBand));
    } else if (mouse.dynamicHandleBand >= 0 && mouse.dynamicHandleBand < n) {
        text = FormatDynamicGain(Band(mouse.dynamicHandleBand));
    } else {
        return;
    }
    // The text is complete by now and needs no band data, so the editor is called without the
    // owner's lock.
    hold.Unlock();
    editor.SetReadout(text, 0);
    // The readout stands by the dragged marker.
    editor.readoutPosition = anchor;
}
