/*
 * Draws a response curve from its own copy of the band design. Paint takes the snapshot first,
 * evaluates it once per pixel column, limits each value to the dB range and draws the fill before
 * the line. Refresh has to set the axes beforehand, because Paint converts columns and dB values
 * through them.
 */
#include "editor/dynamics/EqShapeResponseGraph.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"
#include "modules/dynamics/DynamicsProcessorBase.h"

void EqShapeResponseGraph::TakeSnapshot() {
    if (!owner) return;
    GuardBorder("EqShapeGraph::Paint", [&] {
        DynamicsProcessorBase& eq = *owner;
        // The negated comparison turns away a rate that is not a number, too.
        if (!(eq.SampleRate() >= 1.0)) return;
        // The rebuild hands its bands to the next block; the copy takes them
        // from there, so the curve needs no audio to follow the settings.
        if (eq.updatePending.exchange(false, std::memory_order_acq_rel)) eq.Update();
        snapshot.TakeSnapshot(eq, eq.rampLock, singleBand, channel);
    });
}

void EqShapeResponseGraph::Refresh(YGraphEditor& editor) {
    minimumX = EqShapeGraph::kMinFrequencyLog;
    maximumX = EqShapeGraph::kMaxFrequencyLog;
    if (range.useRange) {
        // A missing or non-finite range counts as 24 dB, and the sign is dropped: -12 gives -12 to
        // 12.
        const double r = range.range && std::isfinite(*range.range) ? std::fabs(*range.range) : 24.0;
        minimumY = -r;
        maximumY = r;
    } else {
        minimumY = range.low;
        maximumY = range.high;
    }
    YValueGraph::Refresh(editor);
}

void EqShapeResponseGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    YClipRectGuard clip(&drawer, editor.GetPlotRect(), true);
    if (clip.IsEmpty()) return;
    TakeSnapshot();
    const YRect r = drawer.GetClipRect();
    const uint32_t colour = GetColor(editor, drawer);
    const uint32_t rgb = colour & 0x00FFFFFFu;
    const double alpha = std::max<uint32_t>(colour >> 24, 1);
    // std::clamp needs its bounds in order, while Refresh takes range.low and range.high as they
    // come.
    const double low = std::min(minimumY, maximumY), high = std::max(minimumY, maximumY);
    curve.RemoveAll();
    // Entry 0 of the curve belongs to column r.x1, not to column 0.
    for (int32_t c = r.x1; c <= r.x2; ++c) {
        double db = low;
        try {
            db = EqBandResponseDb(snapshot.source, XOf(c));
        } catch (const YException&) {
            // A section without a response there shows the floor.
        }
        // Not a number (a broken design) falls to the floor as well.
        db = std::isnan(db) ? low : std::clamp(db, low, high);
        curve.Add(YPointF{double(c), RowOf(db)});
    }
    if (fillAlpha > 1e-10f) {
        // An opaque colour with fillAlpha 0.4 gives 255 * 0.4 = 102.
        YTwoColorGradient fill(rgb | uint32_t(std::min(alpha * fillAlpha, 255.0)) << 24);
        drawer.PaintHorizontalGraph(curve, int32_t(std::lround(RowOf(baselineDb))), &fill,
                                    YMixingMode::AlphaBlend, YPoint{});
    }
    if (lineAlpha > 1e-10f) {
        const uint32_t a = uint32_t(std::min(alpha * lineAlpha, 255.0));
        const int32_t width = drawer.ScaleX(100) > 100 ? drawer.ScaleX(lineWidth) : lineWidth;
        drawer.PaintHorizontalPolyLine(curve, YLinePen{rgb | a << 24, width, YMixingMode::AlphaBlend},
                                       YPoint{});
    }
}
