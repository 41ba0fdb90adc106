/*
 * Draws one envelope into a graph editor: the curve, an optional fill under it and, for an
 * interactive graph outside drawing mode, the selection band, point markers with smoothing bars,
 * curvature handles and a text readout. Paint copies the points and prepares the evaluator under
 * the envelope's lock, then samples one value per visible column. The fill and the lines both read
 * those samples, so the sampling has to come first. Markers, handles and readout work from the
 * copied points and the pointer state kept on the graph.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YValueText.h"
#include "graphics/YDrawer.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"

namespace {

namespace pf = YEnvelopePointFlags;
constexpr YMixingMode kEnvelopeBlend = YMixingMode::AlphaBlend;

uint32_t EnvelopeColourWithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

// Intersects two rectangles. When they do not overlap, the result has x2 below x1 or y2 below y1,
// so callers test IsEmpty before using it.
YRect EnvelopeClip(const YRect& a, const YRect& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

} // namespace

// The values at x0 + k * step for k = 0 .. count - 1, segment by segment
// through the segments' own block fill, as the evaluator's FillRamp walks
// them, but in 64-bit values for the pixel rows.
class YEnvelopeGraphPainting {
public:
    static void Fill(YEnvelopeEvaluator& evaluator, double* out, double x0, double step, int32_t count) {
        const int32_t segmentCount = evaluator.GetSegmentCount();
        if (count <= 0) return;
        // A single visible column gives step 0, for which 1 / step below would not be finite, so
        // such ranges are evaluated one position at a time. An evaluator without segments takes
        // the same path, since the loop below needs at least one.
        if (segmentCount == 0 || !(step > 0) || !std::isfinite(step) || !std::isfinite(x0)) {
            for (int32_t k = 0; k < count; ++k) out[k] = evaluator.GetValue(x0 + k * step);
            return;
        }
        // Starts at the first segment that ends after x0. A segment ending exactly at x0 is passed
        // over, as that position belongs to the next one. The last segment is never skipped, so it
        // also serves positions beyond its end.
        int32_t s = 0;
        while (s < segmentCount - 1 && !(evaluator.GetSegment(s).end > x0)) s++;
        double x = x0;
        int32_t remaining = count;
        const double inverse = 1 / step;
        while (remaining > 0) {
            int32_t piece = remaining;
            bool next = false;
            if (s < segmentCount - 1) {
                // Counts the samples that fall before this segment's end. With x = 0, step = 0.3
                // and end = 1, ceil(3.33) gives 4 samples, at 0, 0.3, 0.6 and 0.9, and x moves on
                // to 1.2. If the next segment ends before 1.2, its count is zero or less, piece
                // becomes 0 and the loop goes straight to the one after it.
                const double steps = std::ceil((evaluator.GetSegment(s).end - x) * inverse);
                // The comparison is made in double, so the cast to int32_t happens only once the
                // count is known to be below piece.
                if (steps < double(piece)) {
                    piece = int32_t(std::max(steps, 0.0));
                    next = true;
                }
            }
            evaluator.GetSegment(s).FillRampDouble(out, x, step, piece);
            x += piece * step;
            out += piece;
            remaining -= piece;
            if (!next) break;
            s++;
        }
    }
};

void YEnvelopeGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!envelope || envelope->GetPointCount() == 0) return;
    // Kept because the guard below narrows the drawer to the frame, while the marker and handle
    // stages build their clips from the caller's one.
    const YRect entryClip = drawer.GetClipRect();
    YClipRectGuard clip(&drawer, editor.GetFrameRect(), true);
    if (clip.IsEmpty()) return;
    const YRect& plot = editor.GetPlotRect();
    const YRect frameClip = drawer.GetClipRect();
    // Both ends are inclusive: left == right is still one column, and only right < left means
    // there is nothing to draw.
    const int32_t left = std::max(frameClip.x1, plot.x1), right = std::min(frameClip.x2, plot.x2);
    if (right < left) return;

    const uint32_t colour = GetColor(editor, drawer);
    const uint32_t alpha = colour >> 24;
    // The + 1 makes full alpha come out exact: 255 gives 200 for the curve and 100 for the fill,
    // while 0 stays 0.
    const uint32_t curveColour = EnvelopeColourWithAlpha(colour, ((alpha + 1) * 200) >> 8);
    const uint32_t fillColour = EnvelopeColourWithAlpha(colour, (((alpha + 1) * 100) >> 8) & 0x7F);
    const uint32_t contrastColour = ContrastColour(curveColour);
    constexpr uint32_t selectedColour = 0xFF00FF00u, blockedColour = 0xFFFF0000u;

    // A snapshot: everything below reads the copy without the lock.
    YEnvelope copy;
    {
        // The copy and the evaluator are filled under one hold of the lock, so the markers and the
        // sampled curve describe the same state of the envelope.
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
        copy.CopyFrom(*envelope);
        evaluator.Prepare(*envelope, true, false);
    }
    const int32_t count = copy.GetPointCount();

    // One value per visible column.
    const int32_t n = right - left + 1;
    YAlignedArray<double, 1> samples;
    // Fill writes through Data(), so the array needs n real elements, not just the capacity for
    // them.
    samples.SetCapacity(n);
    for (int32_t k = 0; k < n; ++k) samples.Add(0.0);
    // Turns a pixel column back into an envelope position: with pixelX 100, invScaleX 0.01 and
    // offsetX 0, column 110 is x = 0.1.
    const double x0 = (left - mapping.pixelX) * mapping.invScaleX - mapping.offsetX;
    const double step =
        ((right - mapping.pixelX) * mapping.invScaleX - (left - mapping.pixelX) * mapping.invScaleX) / n;
    YEnvelopeGraphPainting::Fill(evaluator, samples.Data(), x0, step, n);
    // Takes an absolute column, which must lie in left .. right, because samples[0] belongs to
    // left.
    auto rowOf = [&](int32_t column) { return PixelOfY(samples[column - left]); };

    if (envelopeFlags & kFillUnderCurve) {
        YClipRectGuard fillClip(&drawer, plot, true);
        if (!fillClip.IsEmpty()) {
            // The list is a member reused between paints, so it is emptied first. The fill is held
            // within the envelope's Y range, whereas the line below follows the samples as they
            // are.
            FillPoints.RemoveAll();
            for (int32_t k = 0; k < n; ++k) {
                const double v = std::clamp(samples[k], copy.GetMinY(), copy.GetMaxY());
                FillPoints.Add(YPointF{double(left + k), PixelOfY(v)});
            }
            YTwoColorGradient source(fillColour);
            drawer.PaintHorizontalGraph(FillPoints, NearestPixel(PixelOfY(envelope->view.baseY)), &source,
                                        kEnvelopeBlend, YPoint{});
        }
    }

    const YLinePen pen{curveColour, drawer.ScaleX(2), kEnvelopeBlend};
    const bool interactive = flags & kInteractive;
    // Each pair of neighbouring points becomes a line of its own, finished by EndLine. Columns are
    // clamped to the visible range: a segment from column 40 to 90 with left = 50 starts at 50, on
    // the value sampled there. A single point has no pair and draws no line.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const YEnvelopePoint& p = copy.GetPoint(i);
        const YEnvelopePoint& q = copy.GetPoint(i + 1);
        const int32_t from = NearestPixel(PixelOfX(p.x)), to = NearestPixel(PixelOfX(q.x));
        if (to < 0 || from >= plot.x2) continue;
        const int32_t j = std::clamp(from, left, right), g = std::clamp(to, left, right);
        // An interactive line starts at the point's own position when its column is visible, and
        // ends at the next point's, so it meets the markers even where the column's sample differs
        // a little.
        if (interactive && j == from) {
            drawer.LineToF(YPointF{double(from), PixelOfY(p.y)}, pen);
        } else {
            drawer.LineToF(YPointF{double(j), rowOf(j)}, pen);
        }
        for (int32_t column = j + 1; column <= g; ++column)
            drawer.LineToF(YPointF{double(column), rowOf(column)}, pen);
        if (interactive) drawer.LineToF(YPointF{PixelOfX(q.x), PixelOfY(q.y)}, pen);
        drawer.EndLine();
    }

    if (envelope->view.drawingMode || !interactive) return;

    // The rubber band marks the points inside it.
    bool band = false;
    for (const PointerState& state : pointers) band = band || (state.index >= 0 && state.kind == kRectangle);
    // The two corners are in envelope units and in either order. A drag from 0.8 to 0.2 must still
    // give bx0 = 0.2 and bx1 = 0.8 for the test in inside.
    const double bx0 = std::min(SelectionRect[0], SelectionRect[2]),
                 bx1 = std::max(SelectionRect[0], SelectionRect[2]);
    const double by0 = std::min(SelectionRect[1], SelectionRect[3]),
                 by1 = std::max(SelectionRect[1], SelectionRect[3]);
    if (band) {
        const int32_t ax = NearestPixel(PixelOfX(SelectionRect[0])),
                      ay = NearestPixel(PixelOfY(SelectionRect[1]));
        const int32_t cx = NearestPixel(PixelOfX(SelectionRect[2])),
                      cy = NearestPixel(PixelOfY(SelectionRect[3]));
        // The corners are sorted again in pixels, as the larger Y value need not be the larger
        // row.
        PaintSelectionRect(drawer,
                           YRect{std::min(ax, cx), std::min(ay, cy), std::max(ax, cx), std::max(ay, cy)}, 3);
    }
    auto inside = [&](const YEnvelopePoint& p) {
        // The tolerance keeps a point on the edge inside despite rounding: 0.1 + 0.2 comes out
        // slightly above 0.3 but still counts for an edge at 0.3.
        return band && bx0 - 1e-10 <= p.x && p.x <= bx1 + 1e-10 && by0 - 1e-10 <= p.y && p.y <= by1 + 1e-10;
    };

    const int32_t handleRadius = drawer.ScaleX(4), markerRadius = drawer.ScaleX(3);
    const int32_t halfBar = drawer.ScaleX(3) / 2, halfCap = drawer.ScaleY(10) / 2, reach = drawer.ScaleX(8);
    {
        const YRect area = EnvelopeClip(editor.GetChildArea(), entryClip);
        if (!area.IsEmpty()) {
            drawer.SetClipRect(area);
            for (int32_t i = 0; i < count; ++i) {
                const YEnvelopePoint& p = copy.GetPoint(i);
                const int32_t px = NearestPixel(PixelOfX(p.x)), py = NearestPixel(PixelOfY(p.y));
                // A lone point has no neighbour to smooth towards, so it gets a marker without a
                // bar.
                if (count >= 2) {
                    double l = p.x, r = p.x;
                    GetSmoothingRange(copy, i, l, r);
                    // With the sides locked, the left amount drives both. Each amount scales the
                    // distance to the range's end: p.x = 0.5, l = 0.3 and smoothX1 = 0.5 put the
                    // left cap at 0.4.
                    const double side = (p.flags & pf::kLockSides) ? p.smoothX1 : p.smoothX2;
                    l = p.x + (l - p.x) * p.smoothX1;
                    r = p.x + (r - p.x) * side;
                    // The bar reaches at least this far to each side, so it shows past the marker
                    // even when the smoothing is 0.
                    const int32_t bl = std::min(NearestPixel(PixelOfX(l)), px - reach);
                    const int32_t br = std::max(NearestPixel(PixelOfX(r)), px + reach);
                    drawer.FillRectangle(YRect{bl, py - halfBar, br, py + halfBar}, curveColour,
                                         kEnvelopeBlend);
                    drawer.FillRectangle(YRect{bl - halfBar, py - halfCap, bl + halfBar, py + halfCap},
                                         curveColour, kEnvelopeBlend);
                    drawer.FillRectangle(YRect{br - halfBar, py - halfCap, br + halfBar, py + halfCap},
                                         curveColour, kEnvelopeBlend);
                }
                // Selection wins over the blocked colour. A point fixed in one axis only can still
                // move in the other and keeps the curve's colour.
                uint32_t marker = curveColour;
                if ((p.flags & pf::kSelected) || inside(p)) {
                    marker = selectedColour;
                } else if ((p.flags & pf::kLocked) ||
                           (p.flags & (pf::kFixedX | pf::kFixedY)) == (pf::kFixedX | pf::kFixedY)) {
                    marker = blockedColour;
                }
                drawer.FillCircle(YPoint{px, py}, markerRadius, marker, kEnvelopeBlend);
            }
        }
    }
    {
        const YRect area = EnvelopeClip(editor.GetFrameRect(), entryClip);
        if (!area.IsEmpty()) {
            drawer.SetClipRect(area);
            for (int32_t i = 0; i + 1 < count; ++i) {
                // Curvature belongs to the segment that starts at point i, so the last point has
                // no handle, nor does a type that uses neither cx nor c.
                if (!(GetEnvelopePointType(copy.GetPoint(i).type).flags &
                      (YEnvelopePointType::kUsesCx | YEnvelopePointType::kUsesC)))
                    continue;
                double hx, hy;
                ComputeCurvatureHandle(copy, evaluator, i, hx, hy);
                const YPoint at{int32_t(PixelOfX(hx)), int32_t(PixelOfY(hy))};
                drawer.FillCircle(at, handleRadius, contrastColour, kEnvelopeBlend);
                drawer.Circle(at, handleRadius, curveColour, kEnvelopeBlend);
            }
        }
    }

    // The readout of what the mouse drags or hovers.
    auto pointText = [&](const YEnvelopePoint& p) {
        YString text;
        if (PointTextCallback) {
            PointTextCallback(text, *this, p);
        } else {
            text = editor.FormatPixelPosition(PixelOfX(p.x), PixelOfY(p.y));
        }
        return text;
    };
    const PointerState& mouse = pointers[0];
    YString text;
    // The pointer's index was set before this copy was taken, so it is checked against the copy's
    // count before any point is read.
    const bool valid = mouse.index >= 0 && mouse.index < count;
    // A band needs only an index that is not negative, since its text comes from SelectionRect and
    // not from a point.
    if (mouse.index >= 0 && mouse.kind == kRectangle) {
        YString a, b, c, d;
        editor.GetXText(a, SelectionRect[0]);
        editor.GetYText(b, SelectionRect[1]);
        editor.GetXText(c, SelectionRect[2]);
        editor.GetYText(d, SelectionRect[3]);
        text = a;
        text.Append(YString::Static(", "));
        text.Append(b);
        text.Append(YString::Static("\n"));
        text.Append(c);
        text.Append(YString::Static(", "));
        text.Append(d);
    } else if (valid && (mouse.kind == kPoint || mouse.kind == kSelection)) {
        text = pointText(copy.GetPoint(mouse.index));
    } else if (valid && mouse.kind == kCurvature) {
        text = GetEnvelopeCurvatureText(copy.GetPoint(mouse.index));
    } else if (valid && mouse.kind == kLine && mouse.index + 1 < count) {
        text = YString::Static("A = ");
        text.Append(pointText(copy.GetPoint(mouse.index)));
        text.Append(YString::Static("\nB = "));
        text.Append(pointText(copy.GetPoint(mouse.index + 1)));
    } else if (valid && mouse.kind == kSmoothingLeft) {
        text = FormatPercent(copy.GetPoint(mouse.index).smoothX1);
    } else if (valid && mouse.kind == kSmoothingRight) {
        text = FormatPercent(copy.GetPoint(mouse.index).smoothX2);
    } else if (mouse.index < 0) {
        // Nothing is being dragged, so the point under the cursor is shown. HitTestPoint is not
        // given the copy, hence the check of its result against count.
        const YPoint at = editor.GetCursorPosition();
        const int32_t hit = HitTestPoint(editor, false, at.x, at.y);
        if (hit >= 0 && hit < count) text = pointText(copy.GetPoint(hit));
    }
    if (!text.IsEmpty()) editor.SetReadout(text, 0);
}
