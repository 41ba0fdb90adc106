#include "editor/dynamics/DynamicsProcessorGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "runtime/YLock.h"

namespace DynamicsProcessorGraphDetail {

constexpr int32_t kBandOpacityMetric = 41, kGuideOpacityMetric = 42;

int32_t Nearest(double v) {
    return int32_t(std::nearbyint(v));
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24);
}

YRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace DynamicsProcessorGraphDetail

DynamicsProcessorGraph::DynamicsProcessorGraph(DynamicsProcessorBase* owner) : processor(owner) {}

int32_t DynamicsProcessorGraph::BandCount() const noexcept {
    return processor ? std::clamp(processor->BandCount(), 0, processor->BandItemCount()) : 0;
}

EqBandItem& DynamicsProcessorGraph::Band(int32_t i) const {
    return processor->Band(i);
}

bool DynamicsProcessorGraph::HasWidth(int32_t type) noexcept {
    return type != EqBandItem::kLowSlope && type != EqBandItem::kHighSlope;
}

bool DynamicsProcessorGraph::HasDynamicGain(int32_t type) noexcept {
    return type >= EqBandItem::kPeak && type < EqBandItem::kBandPass;
}

void DynamicsProcessorGraph::Refresh(YGraphEditor& editor) {
    if (processor) {
        const YGraphPointList& list = processor->bandGraph;
        minimumX = list.xMin;
        maximumX = list.xMax;
        minimumY = list.yMin;
        maximumY = list.yMax;
    }
    YValueGraph::Refresh(editor);
}

int32_t DynamicsProcessorGraph::ColumnOfBand(const EqBandItem& band) const noexcept {
    return DynamicsProcessorGraphDetail::Nearest(ColumnOf(band.x));
}

int32_t DynamicsProcessorGraph::RowOfBand(const EqBandItem& band) const noexcept {
    return DynamicsProcessorGraphDetail::Nearest(RowOf(band.y));
}

int32_t DynamicsProcessorGraph::HitPoint(int32_t x, int32_t y) const {
    const int32_t reach = (3 * handleRadius) / 2;
    int32_t disabled = -1;
    for (int32_t i = 0; i < BandCount(); ++i) {
        const EqBandItem& band = Band(i);
        if (std::abs(ColumnOfBand(band) - x) > reach || std::abs(RowOfBand(band) - y) > reach) continue;
        if (band.enabled) return i;
        disabled = i;
    }
    return disabled;
}

void DynamicsProcessorGraph::HandleDistances(YGraphEditor& editor, int32_t& near, int32_t& far) {
    YStyleBase& style = editor.GetStyleInstance();
    near = style.ScaleX(kBaseRadius + 10);
    far = style.ScaleX(kBaseRadius + 50);
}

int32_t DynamicsProcessorGraph::HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y,
                                               bool forDrag) {
    int32_t near = 0, far = 0;
    HandleDistances(editor, near, far);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const EqBandItem& band = Band(i);
        if (!band.enabled || !HasWidth(band.type)) continue;
        const int32_t column = ColumnOfBand(band);
        if (std::abs(RowOfBand(band) - y) > handleRadius || std::abs(column - x) > far) continue;
        if (pointer >= 0 && pointer < kPointers)
            pointers[pointer].direction = (handleFlags & kWidthHandleBySide) || !forDrag || x < column;
        return i;
    }
    return -1;
}

int32_t DynamicsProcessorGraph::HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y,
                                                 bool forDrag) {
    if (!(handleFlags & kShowDynamicHandles)) return -1;
    const bool up = handleFlags & kDynamicHandleUp, down = handleFlags & kDynamicHandleDown;
    int32_t near = 0, far = 0;
    HandleDistances(editor, near, far);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const EqBandItem& band = Band(i);
        if (!band.enabled || !HasDynamicGain(band.type) || !band.dynamics.Enabled) continue;
        if (std::abs(ColumnOfBand(band) - x) > handleRadius) continue;
        const int32_t above = RowOfBand(band) - y;
        const bool inZone = up && down ? std::abs(above) <= far
                            : up       ? above >= 0 && above <= far
                            : down     ? above <= 0 && -above <= far
                                       : false;
        if (!inZone) continue;
        if (pointer >= 0 && pointer < kPointers)
            pointers[pointer].direction = (handleFlags & kDynamicHandleBySign) || !forDrag || above > 0;
        return i;
    }
    return -1;
}

void DynamicsProcessorGraph::ClampPoints() {
    if (!processor) return;
    const YGraphPointList& list = processor->bandGraph;
    for (int32_t i = 0; i < BandCount(); ++i) {
        EqBandItem& band = Band(i);
        band.x = std::clamp(band.x, std::min(list.xMin, list.xMax), std::max(list.xMin, list.xMax));
        band.y = std::clamp(band.y, std::min(list.yMin, list.yMax), std::max(list.yMin, list.yMax));
    }
}

uint32_t DynamicsProcessorGraph::BandColour(int32_t band, uint32_t graphColour) noexcept {
    // The band point graph's palette: ten entries, taken again from band 10 on.
    return YBandPointGraph::BandColour(band, graphColour);
}

YString DynamicsProcessorGraph::BandWidthText(const EqBandItem& band) {
    YString text("Q ");
    switch (band.type) {
    case EqBandItem::kBandShelfHO:
    case EqBandItem::kBandShelfOrderHO:
    case EqBandItem::kLowShelfHO:
    case EqBandItem::kHighShelfHO:
        text.Append(FormatPercent(band.q));
        break;
    default:
        text.Append(YBandPointGraph::FormatBandQ(band.q));
        break;
    }
    return text;
}

YString DynamicsProcessorGraph::DynamicGainText(const EqBandItem& band) {
    return YFormatter(YString("Dynamic gain {+0.2} dB")).AddReal(band.dynamics.Depth).GetResult();
}

bool DynamicsProcessorGraph::SaveToXML(YXMLItem& item) {
    if (!processor) return false;
    YScopedLock hold = YScopedLock::IfAny(processor->rampLock, true, 0);
    YXMLStore store{YXMLStore::kWriting, &item};
    processor->bandGraph.Store(store);
    return true;
}

void DynamicsProcessorGraph::LoadFromXML(YXMLItem& item) {
    if (!processor) return;
    {
        // In place and never more than the processor's bands: the band
        // parameters, states and images keep pointing at the same items, and
        // a list of many "point" items cannot grow the equaliser.
        YScopedLock hold = YScopedLock::IfAny(processor->rampLock, true, 1);
        YXMLStore store{0, &item};
        processor->bandGraph.Store(store);
        ClampPoints();
        for (int32_t i = 0; i < BandCount(); ++i) Band(i).RefreshCopies();
    }
    processor->updatePending.store(true, std::memory_order_release);
}

void DynamicsProcessorGraph::PaintGuideLines(YGraphEditor&, YDrawer& drawer, const YRect& plot,
                                             int32_t column, int32_t row, uint32_t guideColour,
                                             uint32_t bandColour) {
    const uint32_t colour = (behaviourFlags & kShowMarkers) ? guideColour : bandColour;
    const bool left = behaviourFlags & kGuideLeft, right = behaviourFlags & kGuideRight;
    const bool up = behaviourFlags & kGuideUp, down = behaviourFlags & kGuideDown;
    if (left || right)
        drawer.FillRectangle({left ? plot.x1 : column, row, right ? plot.x2 : column, row}, colour,
                             YMixingMode::AlphaBlend);
    if (up || down)
        drawer.FillRectangle({column, up ? plot.y1 : row, column, down ? plot.y2 : row}, colour,
                             YMixingMode::AlphaBlend);
}

void DynamicsProcessorGraph::PaintWidthHandles(YDrawer& drawer, const EqBandItem& band, int32_t px,
                                               int32_t py, uint32_t colour, int32_t near, int32_t far,
                                               int32_t s, int32_t t) {
    using namespace DynamicsProcessorGraphDetail;
    const double q = band.q;
    const int32_t d = Nearest(q * (far - near) + near);
    int32_t leftAt = px - d, rightAt = px + d;
    bool hasLeft = true, hasRight = true;
    const bool leftBit = handleFlags & kWidthHandleLeft, rightBit = handleFlags & kWidthHandleRight;
    if (handleFlags & kWidthHandleBySide) {
        if (!(leftBit && rightBit)) {
            hasLeft = leftBit;
            hasRight = rightBit;
        } else if (std::abs(q - 0.5) <= 0.001) {
            leftAt = px - near;
            rightAt = px + near;
        } else if (q > 0.5) {
            hasLeft = false;
            rightAt = px + Nearest((q - 0.5) * 2 * (far - near) + near);
        } else {
            hasRight = false;
            leftAt = px - Nearest(far - q * 2 * (far - near));
        }
    }
    if (hasLeft) {
        drawer.FillRectangle(Ordered(leftAt + s, py - s, px - handleRadius, py + s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({leftAt - s, py - t, leftAt + s, py + t}, colour, YMixingMode::AlphaBlend);
    }
    if (hasRight) {
        drawer.FillRectangle(Ordered(px + handleRadius, py - s, rightAt - s, py + s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({rightAt - s, py - t, rightAt + s, py + t}, colour, YMixingMode::AlphaBlend);
    }
}

void DynamicsProcessorGraph::PaintDynamicHandles(YDrawer& drawer, const EqBandItem& band, int32_t px,
                                                 int32_t py, uint32_t colour, int32_t near, int32_t far,
                                                 int32_t s, int32_t t) {
    using namespace DynamicsProcessorGraphDetail;
    const double v = band.dynamics.Depth / 48, u = v + 0.5;
    const int32_t d = Nearest(u * (far - near) + near);
    int32_t upperAt = py - d, lowerAt = py + d;
    bool hasUpper = true, hasLower = true;
    const bool upBit = handleFlags & kDynamicHandleUp, downBit = handleFlags & kDynamicHandleDown;
    if (handleFlags & kDynamicHandleBySign) {
        if (!(upBit && downBit)) {
            hasUpper = upBit;
            hasLower = downBit;
        } else if (std::abs(v) < 0.001) {
            upperAt = py - near;
            lowerAt = py + near;
        } else if (v > 0) {
            hasLower = false;
            upperAt = py - Nearest(v * 2 * (far - near) + near);
        } else {
            hasUpper = false;
            lowerAt = py + Nearest(far - u * 2 * (far - near));
        }
    }
    if (hasUpper) {
        drawer.FillRectangle(Ordered(px - s, upperAt + s, px + s, py - handleRadius), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({px - t, upperAt - s, px + t, upperAt + s}, colour, YMixingMode::AlphaBlend);
    }
    if (hasLower) {
        drawer.FillRectangle(Ordered(px - s, py + handleRadius, px + s, lowerAt - s), colour,
                             YMixingMode::AlphaBlend);
        drawer.FillRectangle({px - t, lowerAt - s, px + t, lowerAt + s}, colour, YMixingMode::AlphaBlend);
    }
}

void DynamicsProcessorGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    using namespace DynamicsProcessorGraphDetail;
    const int32_t n = BandCount();
    if (n <= 0) return;
    const YRect& plot = editor.GetPlotRect();
    YClipRectGuard clip(&drawer, plot, true);
    if (clip.IsEmpty()) return;
    const uint32_t graphColour = GetColor(editor, drawer);
    const uint32_t a = std::max<uint32_t>(graphColour >> 24, 1);
    const uint32_t dimmed = (a * 51) >> 8;
    YStyleBase& style = editor.GetStyleInstance();
    const uint32_t bandOpacity = uint32_t(std::clamp(style.GetMetric(kBandOpacityMetric), 0, 255));
    const uint32_t guideOpacity = uint32_t(std::clamp(style.GetMetric(kGuideOpacityMetric), 0, 255));
    int32_t near = 0, far = 0;
    HandleDistances(editor, near, far);
    const int32_t s = style.ScaleX(3) / 2, t = style.ScaleX(6) / 2;
    const int32_t baseRadius = style.ScaleX(kBaseRadius);
    const uint32_t guideColour = WithAlpha(graphColour, ((a + 1) * guideOpacity) >> 8);
    PointerRecord& mouse = pointers[0];
    YPoint anchor{YGraphEditor::kUnsetPosition, YGraphEditor::kUnsetPosition};
    YScopedLock hold = YScopedLock::IfAny(processor->rampLock, true, 0);
    for (int32_t i = n - 1; i >= 0; --i) {
        const EqBandItem& band = Band(i);
        const YBitmap* image = static_cast<const YBitmap*>(band.pointImage);
        int32_t drawnWidth = 16, drawnHeight = 16;
        handleRadius = baseRadius;
        if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
            const int32_t density = std::max<int32_t>(image->GetScaleDivisor(), 1);
            drawnWidth = style.ScaleX(image->GetWidth()) / density;
            drawnHeight = style.ScaleY(image->GetHeight()) / density;
            handleRadius = drawnWidth / 2;
        } else {
            image = nullptr;
        }
        const uint32_t bandAlpha = band.enabled ? a : dimmed;
        const int32_t px = ColumnOfBand(band), py = RowOfBand(band);
        if (mouse.draggedBand == i) anchor = {px, py};
        const uint32_t palette = BandColour(i, graphColour);
        const uint32_t alpha = (((palette >> 24) + 1) * ((bandAlpha * (bandOpacity + 1)) >> 8)) >> 8;
        const uint32_t colour = WithAlpha(palette, alpha);
        if (band.enabled) {
            PaintGuideLines(editor, drawer, plot, px, py, guideColour, colour);
            if ((handleFlags & kShowWidthHandles) && HasWidth(band.type))
                PaintWidthHandles(drawer, band, px, py, colour, near, far, s, t);
            if ((handleFlags & kShowDynamicHandles) && HasDynamicGain(band.type) && band.dynamics.Enabled)
                PaintDynamicHandles(drawer, band, px, py, colour, near, far, s, t);
        }
        if (!(behaviourFlags & kShowMarkers)) continue;
        if (band.selected) {
            const int32_t p = drawer.ScaleX(8) + handleRadius;
            if (ringMask.GetWidth() != 2 * p + 1) {
                ringMask.Create(2 * p + 1, 2 * p + 1);
                ringMask.Fill(0);
                ringMask.FillCircle({p, p}, p, 255);
                ringMask.FillCircle({p, p}, handleRadius, 0);
            }
            const uint32_t ring = WithAlpha(palette, (((alpha + 1) * 60) >> 8) & 0x7F);
            drawer.AlphaMask({px - p, py - p, px + p, py + p}, &ringMask, {0, 0}, ring,
                             YMixingMode::AlphaBlend);
        }
        if (!image) {
            drawer.FillCircle({px, py}, handleRadius, colour, YMixingMode::AlphaBlend);
        } else if (image->GetWidth() == drawnWidth && image->GetHeight() == drawnHeight) {
            const int32_t left = px - drawnWidth / 2, top = py - drawnHeight / 2;
            drawer.BitBlt({left, top, left + drawnWidth - 1, top + drawnHeight - 1}, image, {0, 0},
                          uint8_t(bandAlpha), YMixingMode::AlphaBlend);
        } else {
            drawer.StretchBltCentered({px, py}, image, drawnWidth, drawnHeight, uint8_t(bandAlpha),
                                      YMixingMode::AlphaBlend);
        }
    }
    if (mouse.rubberBand) {
        const uint32_t c3 = drawer.GetColor(3);
        const YRect r = Ordered(Nearest(ColumnOf(rubberX1)), Nearest(RowOf(rubberY1)),
                                Nearest(ColumnOf(rubberX2)), Nearest(RowOf(rubberY2)));
        drawer.FillRectangle(r, WithAlpha(c3, ((c3 >> 24) * 50 + 50) >> 8), YMixingMode::AlphaBlend);
        drawer.Rectangle(r, 0xFF030000u, YMixingMode::AlphaBlend);
    }
    YString text;
    if (mouse.draggedBand >= 0 && mouse.draggedBand < n) {
        const EqBandItem& band = Band(mouse.draggedBand);
        YGraphEditor::DefaultReadoutText(text, editor, band.x, band.y);
        if ((handleFlags & kShowWidthHandles) && HasWidth(band.type)) {
            text.Append(YString("\n"));
            text.Append(BandWidthText(band));
        }
        if ((handleFlags & kShowDynamicHandles) && HasDynamicGain(band.type) && band.dynamics.Enabled) {
            text.Append(YString("\n"));
            text.Append(DynamicGainText(band));
        }
    } else if (mouse.widthHandleBand >= 0 && mouse.widthHandleBand < n) {
        text = BandWidthText(Band(mouse.widthHandleBand));
    } else if (mouse.dynamicHandleBand >= 0 && mouse.dynamicHandleBand < n) {
        text = DynamicGainText(Band(mouse.dynamicHandleBand));
    } else {
        return;
    }
    hold.Unlock();
    editor.SetReadout(text, 0);
    // The readout stands by the dragged point.
    editor.readoutPosition = anchor;
}
