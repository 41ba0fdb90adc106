/*
 * Draws the bands over the graph and prepares the text shown while one is dragged. Paint gathers
 * the shared colours, opacities and distances in a PaintState, then PaintBand draws each band's
 * guide lines and handles, its selection ring and finally its marker. The member
 * scaledMarkerRadius links these steps: it has to be set before handles, ring and marker are
 * drawn, and a band's image can replace it. The records' lock is held while bands are read and is
 * released before the readout goes to the editor.
 */
#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YFormatter.h"
#include "dsp/YHarmonics.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandRecordGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"

namespace YBandRecordGraphPaintDetail {

constexpr int32_t kPointGraphAlpha = 41, kPointGraphAxisAlpha = 42;
// BandColour passes each pair to FromHSV as hue and value. The number of rows must match the
// modulus used there.
constexpr uint8_t kTableHueValue[10][2] = {{192, 120}, {160, 60},  {128, 120}, {96, 60},   {64, 120},
                                           {32, 60},   {255, 120}, {224, 60},  {192, 120}, {160, 60}};

// Rounds by the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double v) {
    return int32_t(std::nearbyint(v));
}

// Replaces the colour's alpha. Only the low eight bits count, so an alpha of 256 would become 0.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

YRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace YBandRecordGraphPaintDetail

// What every band of one paint shares.
struct YBandRecordGraph::PaintState {
    // The references borrow what Paint was given or looked up, so a state must not outlive that
    // call.
    YGraphEditor& editor;
    YDrawer& drawer;
    YStyleBase& style;
    const YRect& plot;
    uint32_t graphColour;
    // The graph colour's alpha, at least 1.
    uint32_t alpha;
    // About a fifth of the graph's alpha: 255 becomes 50.
    uint32_t disabledAlpha;
    // Marker opacity.
    uint32_t markerOpacity;
    uint32_t guideColour;
    // The level of the band colours.
    uint32_t colourLevel;
    // Distance from the marker's centre to a handle at its innermost and outermost position.
    int32_t dNear, dFar;
    // Half line width, half tick length.
    int32_t s, t;
    // The readout stands by the dragged marker.
    YPoint anchor;
};

uint32_t YBandRecordGraph::BandColour(int32_t band, uint32_t level) noexcept {
    using namespace YBandRecordGraphPaintDetail;
    // Only the strongest channel of the level matters. It is kept between 50 and 200, so a black
    // level still yields visible colours and a white one does not wash them out.
    uint32_t l = std::max({(level >> 16) & 0xFF, (level >> 8) & 0xFF, level & 0xFF});
    l = std::clamp<uint32_t>(l, 50, 200);
    // Bands beyond the ten entries take them again.
    const uint8_t* entry = kTableHueValue[((band % 10) + 10) % 10];
    YColor c(0xFF000000u);
    c.FromHSV(entry[0], 255, entry[1]);
    const uint32_t word = c.GetValue();
    const uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    // Scales the channels so that the strongest equals l while their proportions stay: 120, 60, 0
    // at level 200 becomes 200, 100, 0. A black entry would divide by zero and turns into a grey
    // of level l instead.
    const uint32_t m = std::max({r, g, b});
    const auto scale = [&](uint32_t channel) { return m > 0 ? channel * l / m : l; };
    return (word & 0xFF000000u) | scale(r) << 16 | scale(g) << 8 | scale(b);
}

YString YBandRecordGraph::FormatBandQ(double width) {
    return YFormatter(YString("{0.2}")).AddReal(EqWidthToQ(width)).GetResult();
}

YString YBandRecordGraph::DynamicGainLine(double gain) {
    return YFormatter(YString("Dynamic gain {+0.2} dB")).AddReal(gain).GetResult();
}

// Both halves of a line are drawn as one rectangle, so a translucent line is not blended twice
// where they meet. Corners are inclusive, which makes the lines one pixel thick. Without markers
// the lines take the band's colour, as nothing else would then tell the bands apart.
void YBandRecordGraph::PaintGuideLines(YGraphEditor&, YDrawer& drawer, int32_t, const YRect& r,
                                       int32_t column, int32_t row, uint32_t graphColour,
                                       uint32_t bandColour) {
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

void YBandRecordGraph::PaintWidthHandles(YDrawer& drawer, const YBandRecord& band, int32_t px, int32_t py,
                                         uint32_t colour, int32_t dNear, int32_t dFar, int32_t s, int32_t t) {
    using namespace YBandRecordGraphPaintDetail;
    const double w = band.width;
    // Distance for handles that use the whole range: with near 16 and far 56, a width of 0.25
    // gives 26.
    const int32_t d = Nearest(w * (dFar - dNear) + dNear);
    int32_t leftAt = 0, rightAt = 0;
    bool hasLeft = false, hasRight = false;
    const bool leftBit = handleOptions & kWidthHandleLeft, rightBit = handleOptions & kWidthHandleRight;
    if (!(handleOptions & kWidthHandleBySide)) {
        hasLeft = hasRight = true;
        leftAt = px - d;
        rightAt = px + d;
    } else if (!(leftBit && rightBit)) {
        // Only the side whose bit is set is drawn, over the full range. With neither bit set, no
        // handle appears.
        hasLeft = leftBit;
        hasRight = rightBit;
        leftAt = px - d;
        rightAt = px + d;
    } else if (std::abs(w - 0.5) < 0.001) {
        hasLeft = hasRight = true;
        leftAt = px - dNear;
        rightAt = px + dNear;
    } else if (w >= 0.5) {
        // With both bits set, the side shows which half the width is in, and each half uses the
        // whole distance. With near 16 and far 56, 0.75 puts the handle 36 to the right and 0.25
        // puts it 36 to the left. At 0.5 both sides show at the near distance, so the two halves
        // meet.
        hasRight = true;
        rightAt = px + Nearest((w - 0.5) * 2 * (dFar - dNear) + dNear);
    } else {
        hasLeft = true;
        leftAt = px - Nearest(dFar - w * 2 * (dFar - dNear));
    }
    const int32_t radius = scaledMarkerRadius;
    if (hasLeft) {
        // The bar starts at the marker's edge so that it does not show through a translucent
        // marker. Ordered is needed because a wide image can put that edge beyond the tick.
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

void YBandRecordGraph::PaintDynamicHandles(YDrawer& drawer, const YBandRecord& band, int32_t px, int32_t py,
                                           uint32_t colour, int32_t dNear, int32_t dFar, int32_t s,
                                           int32_t t) {
    using namespace YBandRecordGraphPaintDetail;
    // Brings a gain of -24..24 to b in 0..1, with 0 dB at 0.5; the handles are then placed as for
    // the width, but vertically.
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
        // In gain terms the tolerance is 0.048 dB on either side of zero.
        hasUpper = hasLower = true;
        upperAt = py - dNear;
        lowerAt = py + dNear;
    } else if (b >= 0.5) {
        // A gain above zero shows above the marker and one below zero beneath it. With near 16 and
        // far 56, 12 dB and -12 dB both stand 36 away, and -24 dB reaches the full 56.
        hasUpper = true;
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

// Guide lines and handles of an enabled band, then its ring and marker.
void YBandRecordGraph::PaintBand(PaintState& state, int32_t i) {
    using namespace YBandRecordGraphPaintDetail;
    YDrawer& drawer = state.drawer;
    const YBandRecord band = Record(i);
    const YBitmap* image = band.image;
    int32_t imageWidth = 16, imageHeight = 16;
    // An image may have replaced the radius for the band painted before this one, so with this
    // flag each band starts again from markerRadius.
    if (behaviour.imageRadiusPerBand) scaledMarkerRadius = state.style.ScaleX(markerRadius);
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
        // A density of 0 would divide by zero: it counts as 1.
        const int32_t density = std::max<int32_t>(image->GetScaleDivisor(), 1);
        imageWidth = state.style.ScaleX(image->GetWidth()) / density;
        imageHeight = state.style.ScaleY(image->GetHeight()) / density;
        scaledMarkerRadius = imageWidth / 2;
        if (!behaviour.imageRadiusPerBand) markerRadius = scaledMarkerRadius;
    } else {
        // An image without an area is treated as none, and the band gets the plain circle.
        image = nullptr;
    }
    const uint32_t v = band.enabled ? state.alpha : state.disabledAlpha;
    const int32_t px = Nearest(ColumnOf(band.x)), py = Nearest(RowOf(band.y));
    // Set only while the marker itself is dragged; for handle drags the anchor stays unset.
    if (pointers[0].draggedBand == i) state.anchor = {px, py};
    const uint32_t table = BandColour(i, state.colourLevel);
    // A table colour with zero alpha counts as absent, and the graph's own colour and alpha step
    // in.
    const uint32_t sourceAlpha = table >> 24 ? table >> 24 : state.alpha;
    const uint32_t rgb = table >> 24 ? table & 0x00FFFFFFu : state.graphColour & 0x00FFFFFFu;
    // Multiplies three opacities. Adding 1 before dividing by 256 makes 255 neutral: v = 200 stays
    // 200 at full opacity and source alpha, and becomes 100 at opacity 127.
    const uint32_t finalAlpha = (((v * (state.markerOpacity + 1)) / 256) * (sourceAlpha + 1)) / 256;
    const uint32_t colour = rgb | (finalAlpha & 0xFF) << 24;
    if (band.enabled) {
        PaintGuideLines(state.editor, drawer, i, state.plot, px, py, state.guideColour, colour);
        if ((handleOptions & kShowWidthHandles) && band.hasWidth)
            PaintWidthHandles(drawer, band, px, py, colour, state.dNear, state.dFar, state.s, state.t);
        if ((handleOptions & kShowDynamicHandles) && band.hasDynamicGain)
            PaintDynamicHandles(drawer, band, px, py, colour, state.dNear, state.dFar, state.s, state.t);
    }
    // Guide lines and handles are already drawn by now, so they appear even when markers are
    // switched off.
    if (!(displayOptions & kShowMarkers)) return;
    if (band.selected) {
        const int32_t r = drawer.ScaleX(8) + scaledMarkerRadius;
        // The ring mask is kept between bands and paints and rebuilt only when its size changes.
        // It is a full disc with a hole of the marker's radius, so the tint does not colour the
        // marker itself.
        if (ringCache.GetWidth() != 2 * r + 1) {
            ringCache.Create(2 * r + 1, 2 * r + 1);
            ringCache.Fill(0);
            ringCache.FillCircle({r, r}, r, 255);
            ringCache.FillCircle({r, r}, scaledMarkerRadius, 0);
        }
        // Even at full alpha this comes to just 60, so the mask with 0x7F cuts nothing off.
        const uint32_t ring = rgb | ((((finalAlpha + 1) * 60) / 256) & 0x7F) << 24;
        drawer.AlphaMask({px - r, py - r, px + r, py + r}, &ringCache, {0, 0}, ring, YMixingMode::AlphaBlend);
    }
    if (!image) {
        drawer.FillCircle({px, py}, scaledMarkerRadius, colour, YMixingMode::AlphaBlend);
    } else if (image->GetWidth() == imageWidth && image->GetHeight() == imageHeight) {
        // An image that needs no scaling is copied pixel for pixel. Images use v alone, without
        // the marker opacity or the band's colour.
        const int32_t left = px - imageWidth / 2, top = py - imageHeight / 2;
        drawer.BitBlt({left, top, left + imageWidth - 1, top + imageHeight - 1}, image, {0, 0}, uint8_t(v),
                      YMixingMode::AlphaBlend);
    } else {
        drawer.StretchBltCentered({px, py}, image, imageWidth, imageHeight, uint8_t(v),
                                  YMixingMode::AlphaBlend);
    }
}

void YBandRecordGraph::PaintRubberBand(YDrawer& drawer) {
    using namespace YBandRecordGraphPaintDetail;
    const uint32_t c3 = drawer.GetColor(3);
    // The corners come in the order of the drag, which may run left or up, so they are sorted
    // after conversion to pixels.
    const YRect r = Ordered(Nearest(ColumnOf(rubberX1)), Nearest(RowOf(rubberY1)),
                            Nearest(ColumnOf(rubberX2)), Nearest(RowOf(rubberY2)));
    drawer.FillRectangle(r, WithAlpha(c3, (((c3 >> 24) + 1) * 50) / 256), YMixingMode::AlphaBlend);
    drawer.Rectangle(r, 0xFF030000u, YMixingMode::AlphaBlend);
}

YString YBandRecordGraph::PointReadout(YGraphEditor& editor, int32_t band) {
    YString text;
    const YBandRecord record = Record(band);
    YGraphEditor::DefaultReadoutText(text, editor, record.x, record.y);
    return text;
}

// Follows pointer 0 only. It returns false and leaves the text untouched when that pointer holds
// nothing or its band no longer exists. A dragged marker lists its position plus a line for each
// value whose handles are shown; a dragged handle gives only its own value.
bool YBandRecordGraph::ReadoutText(YGraphEditor& editor, YString& text) {
    const PointerRecord& mouse = pointers[0];
    const int32_t n = BandCount();
    if (mouse.draggedBand >= 0 && mouse.draggedBand < n) {
        const YBandRecord band = Record(mouse.draggedBand);
        text = PointReadout(editor, mouse.draggedBand);
        if ((handleOptions & kShowWidthHandles) && band.hasWidth) {
            text.Append(YString("\n"));
            text.Append(records->WidthText(mouse.draggedBand));
        }
        if ((handleOptions & kShowDynamicHandles) && band.hasDynamicGain) {
            text.Append(YString("\n"));
            text.Append(DynamicGainLine(band.dynamicGain));
        }
    } else if (mouse.widthHandleBand >= 0 && mouse.widthHandleBand < n) {
        text = records->WidthText(mouse.widthHandleBand);
    } else if (mouse.dynamicHandleBand >= 0 && mouse.dynamicHandleBand < n) {
        text = DynamicGainLine(Record(mouse.dynamicHandleBand).dynamicGain);
    } else {
        return false;
    }
    return true;
}

void YBandRecordGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    using namespace YBandRecordGraphPaintDetail;
    const int32_t n = BandCount();
    if (n <= 0) return;
    const YRect& plot = editor.GetPlotRect();
    YClipRectGuard clip(&drawer, plot, true);
    if (clip.IsEmpty()) return;
    const uint32_t graphColour = GetColor(editor, drawer);
    const uint32_t a = std::max<uint32_t>(graphColour >> 24, 1);
    YStyleBase& style = editor.GetStyleInstance();
    // Metrics are limited to 0..255 because they are used as eight-bit opacities.
    const uint32_t mg = uint32_t(std::clamp(style.GetMetric(kPointGraphAxisAlpha), 0, 255));
    PaintState state{editor,
                     drawer,
                     style,
                     plot,
                     graphColour,
                     a,
                     (a * 51) / 256,
                     uint32_t(std::clamp(style.GetMetric(kPointGraphAlpha), 0, 255)),
                     WithAlpha(graphColour, ((a + 1) * mg) / 256),
                     behaviour.coloursFromGraph ? graphColour : drawer.GetColor(1),
                     style.ScaleX(markerRadius + 10),
                     style.ScaleX(markerRadius + 50),
                     style.ScaleX(3) / 2,
                     style.ScaleX(6) / 2,
                     {YGraphEditor::kUnsetPosition, YGraphEditor::kUnsetPosition}};
    scaledMarkerRadius = style.ScaleX(markerRadius);
    YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 0);
    // Painted from last to first, so where markers overlap the band with the lowest index ends up
    // on top.
    for (int32_t i = n - 1; i >= 0; --i) PaintBand(state, i);
    if (pointers[0].rubberBand) PaintRubberBand(drawer);
    YString text;
    if (!ReadoutText(editor, text)) return;
    // The text is complete and local by now, so the editor is called without holding the records.
    hold.Unlock();
    editor.SetReadout(text, 0);
    editor.readoutPosition = state.anchor;
}
