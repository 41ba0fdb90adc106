/*
 * Draws a level bar from value ranges. Paint first draws the faint track over the full range, then
 * updates the enabled layers and paints them in the order they were added, so later ones cover
 * earlier ones. A layer cuts its range at its splits, gets each part's colour from ColorOf and
 * passes the part to PaintRange. That method alone turns values into pixels, using the meter's
 * minimum, maximum, orientation and segment size.
 */
#include "gui/controls/YBarMeter.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YStyle.h"

namespace yc = YControlConstants;

namespace {

constexpr int32_t kBarMeterLineSize = 29, kBarMeterAlpha = 30, kBarMeterBackgroundAlpha = 31;
// Beyond this many pixels a range is no bar of any screen.
constexpr int32_t kLongestBar = 9999;

// A style metric; the neutral style has none of the bar meter's.
int32_t Metric(YControl& control, int32_t index) {
    auto* styled = dynamic_cast<YStyle*>(&control.GetStyleInstance());
    // Callers take 0 as "not given" and use their own default.
    return styled ? styled->GetMetric(index) : 0;
}

} // namespace

// --- Layers ---

void YBarMeterLayer::Update() {
    from = fromSource.Get();
    to = toSource.Get();
}

uint32_t YBarMeterLayer::ColorOf(YBarMeter& meter, YDrawer& drawer, int32_t number, uint32_t tint) {
    uint32_t color = drawer.GetColor(number);
    if (number == 1)
        if (auto* styled = dynamic_cast<YStyle*>(&meter.GetStyleInstance()))
            color = styled->GetBarMeterColor(meter, meter.GetEffectiveEnabled()).GetValue();
    // The tint's top byte is its strength, and 0, as in the default 0x00FFFFFF, means no tint.
    // Otherwise the tint replaces the colour and the alphas multiply: 255 with a tint alpha of 128
    // gives 255 * 129 >> 8 = 128, while 255 with 255 stays 255.
    if (tint >> 24) color = yc::WithAlpha(tint, ((color >> 24) * ((tint >> 24) + 1)) >> 8);
    return color;
}

void YBarMeterLayer::Paint(YBarMeter& meter, YDrawer& drawer) {
    // When the whole range lies above the split, this call gets a start beyond its end and
    // PaintRange draws nothing. With split 0.5, a range 0 to 0.8 gives 0 to 0.5 here and 0.5 to
    // 0.8 below.
    meter.PaintRange(drawer, from, std::min(to, split), ColorOf(meter, drawer, lowerColor, lowerTint));
    if (to > split)
        meter.PaintRange(drawer, std::max(from, split), to, ColorOf(meter, drawer, upperColor, upperTint));
}

void YBarMeterLayer3::Paint(YBarMeter& meter, YDrawer& drawer) {
    // The splits must ascend, or the parts overlap. With 0.33 and 0.66, a range 0.5 to 0.9 draws
    // nothing here, then 0.5 to 0.66 and 0.66 to 0.9.
    meter.PaintRange(drawer, from, std::min(to, splits[0]), ColorOf(meter, drawer, colors[0], tints[0]));
    if (to > splits[0])
        meter.PaintRange(drawer, std::max(from, splits[0]), std::min(to, splits[1]),
                         ColorOf(meter, drawer, colors[1], tints[1]));
    if (to > splits[1])
        meter.PaintRange(drawer, std::max(from, splits[1]), to, ColorOf(meter, drawer, colors[2], tints[2]));
}

// --- Meter ---

YBarMeter::YBarMeter(YControl* parent, const YString& controlId, bool withReadout, bool horizontalReadout,
                     int32_t readoutFont, int32_t readoutWidth, int32_t readoutHeight)
    : YControl(parent, controlId) {
    controlType = 1;
    Clear(YControlFlag::TabStop);
    if (!withReadout) return;
    readout =
        new YButton(this, YString::Static("text"), YLabelRef(YString::Static(" "), yc::kSingleLineText));
    readout->SetBackgroundMode(false);
    readout->SetFont(readoutFont);
    readout->layoutRatio = {0, 0};
    readout->Clear(YControlFlag::StyleBit01);
    // Only one of the two sizes is used: the width for a horizontal readout, the height otherwise.
    if (horizontalReadout)
        readout->minimalClientSize.x = readoutWidth;
    else
        readout->minimalClientSize.y = readoutHeight;
    (new YSideLayout(this, horizontalReadout ? 1 : 3))->Add(*readout);
    readout->clickEvent.ConnectMethod(this, &YBarMeter::OnReadoutClick);
}

void YBarMeter::OnReadoutClick(YClickRecord* record) {
    // The meter raises its own event with a copy, so clearing postedTo leaves the button's record
    // untouched.
    YClickRecord copy = *record;
    copy.postedTo = nullptr;
    clickEvent.ExecuteImmediately(copy);
}

YBarMeterLayer* YBarMeter::AddLayer(std::unique_ptr<YBarMeterLayer> layer) {
    // The layer must not be null, as Paint dereferences each one. The returned pointer survives
    // later additions, since the vector moves only the owning pointers.
    layers.push_back(std::move(layer));
    InvalidateControl();
    return layers.back().get();
}

uint32_t YBarMeter::EdgeColor(uint32_t color) noexcept {
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const uint32_t c = std::max({r, g, b});
    // Black has no channel to scale and would divide by zero below, so it gets a fixed dark grey.
    if (c == 0) return (color & 0xFF000000u) | 0x202020u;
    const uint32_t target = c >= 128 ? c - 32 : c + 32;
    // Scaling all channels by the same ratio keeps the hue: 0xFF804020 has its brightest channel
    // at 128, which drops to 96, giving 0xFF603018.
    return (color & 0xFF000000u) | (r * target / c) << 16 | (g * target / c) << 8 | (b * target / c);
}

void YBarMeter::PaintRange(YDrawer& drawer, double a, double b, uint32_t color) {
    if (b - 1e-6 < a) return;
    const double range = maximum - minimum;
    // An empty range has no place for any value.
    if (!(std::abs(range) > 1e-300) || !std::isfinite(range)) return;
    // Values become fractions of the range: between -60 and 0, the value -15 lies at 0.75.
    double from = (a - minimum) / range, to = (b - minimum) / range;
    // Ranges wholly outside the bar are dropped before clamping, which would otherwise squeeze
    // them onto an end.
    if (from - 1e-10 > 1 || !(to > 1e-10)) return;
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    const YRect& c = clientRect;
    int32_t m = segmentSize >= 1 ? segmentSize : std::max(Metric(*this, kBarMeterLineSize), 1);
    // A size of 1 means a solid bar and is not scaled; larger sizes follow the display scale.
    m = m >= 2 ? std::max(drawer.ScaleY(m), 1) : 1;
    const int32_t alphaMetric = Metric(*this, kBarMeterAlpha);
    // The metric scales alpha in 256ths: alpha 255 with metric 128 gives 128. Without one, a solid
    // bar is dimmed by 200/256 and a segmented bar keeps its alpha.
    if (alphaMetric > 0)
        color = yc::WithAlpha(color, (((color >> 24) + 1) * uint32_t(alphaMetric)) >> 8);
    else if (m == 1)
        color = yc::WithAlpha(color, (((color >> 24) + 1) * 200) >> 8);
    const uint32_t edge = EdgeColor(color);
    // In automatic mode a square bar counts as vertical.
    const bool horizontal = orientation == 1 || (orientation == 0 && c.Height() < c.Width());
    if (horizontal) {
        const int32_t n = (c.x2 - c.x1) / m;
        // Ends snap to whole segments: from 0 to 100 with segments of 4 there are 25, and the
        // fraction 0.5 gives 12.5, which rounds to the even 12 and so to pixel 48.
        const int32_t start = c.x1 + m * int32_t(std::rint(from * n)),
                      end = c.x1 + m * int32_t(std::rint(to * n));
        if (end - start > kLongestBar) return;
        if (m == 1) {
            drawer.FillRectangle({start, c.y1, end, c.y2}, color, YMixingMode::AlphaBlend);
        } else if (m == 2) {
            for (int32_t x = start; x <= end; x += 2)
                drawer.FillRectangle({x, c.y1, x, c.y2}, color, YMixingMode::AlphaBlend);
        } else {
            // Each segment fills m - 1 pixels and leaves one blank: with m = 4, x to x + 2. The
            // loop includes the end, so equal ends still show one segment.
            for (int32_t x = start; x <= end; x += m)
                drawer.FillRectangleGradient({x, c.y1, x + m - 2, c.y2}, color, edge, 1,
                                             YMixingMode::AlphaBlend);
        }
        return;
    }
    const int32_t n = (c.y2 - c.y1) / m;
    // Vertical bars grow upwards from the bottom edge, so the higher value has the smaller y and
    // the loops run from end to start.
    const int32_t start = c.y2 - m * int32_t(std::rint(from * n)),
                  end = c.y2 - m * int32_t(std::rint(to * n));
    if (start - end > kLongestBar) return;
    if (m == 1) {
        drawer.FillRectangle({c.x1, end, c.x2, start}, color, YMixingMode::AlphaBlend);
    } else if (m == 2) {
        for (int32_t y = end; y <= start; y += 2)
            drawer.FillRectangle({c.x1, y, c.x2, y}, color, YMixingMode::AlphaBlend);
    } else if (m == 4) {
        for (int32_t y = end; y <= start; y += 4) {
            // Three rows are drawn by hand, edge, colour, edge; the row at y - 3 stays blank as
            // the gap.
            drawer.FillRectangle({c.x1, y - 2, c.x2, y - 2}, edge, YMixingMode::AlphaBlend);
            drawer.FillRectangle({c.x1, y - 1, c.x2, y - 1}, color, YMixingMode::AlphaBlend);
            drawer.FillRectangle({c.x1, y, c.x2, y}, edge, YMixingMode::AlphaBlend);
        }
    } else {
        for (int32_t y = end; y <= start; y += m)
            drawer.FillRectangleGradient({c.x1, y - m + 2, c.x2, y}, color, edge, 2, YMixingMode::AlphaBlend);
    }
}

void YBarMeter::Paint(YDrawer& drawer) {
    uint32_t track = drawer.GetColor(1);
    const int32_t background = Metric(*this, kBarMeterBackgroundAlpha);
    // PaintRange dims this alpha again: an opaque track with neither metric set gets 32 here and,
    // as a solid bar, 33 * 200 >> 8 = 25 there.
    track = yc::WithAlpha(track, (((track >> 24) + 1) * uint32_t(background < 1 ? 32 : background)) >> 8);
    PaintRange(drawer, minimum, maximum, track);
    // All layers read their sources before any is painted, so drawing time does not come between
    // their readings.
    for (auto& layer : layers)
        if (layer->enabled) layer->Update();
    for (auto& layer : layers)
        if (layer->enabled) layer->Paint(*this, drawer);
}
