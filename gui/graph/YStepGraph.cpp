/*
 * Shows a step sequence as bars, or as the curve a generator renders from it, and edits it with
 * the pointer. OnEvent finds the step with StepAt and the level with ValueAt and hands both to
 * SetStep, which writes the value, raises StepChanged and asks for a repaint. StepCount bounds
 * painting as well as editing. Pointers keeps the buttons and the locked step of each touch slot
 * from one event to the next, while LastPosition is the point from which a Ctrl drag measures.
 */
#include "gui/graph/YStepGraph.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YValueGraphMenu.h"

namespace YStepGraphDetail {

// The share of the value range that one pixel of a Ctrl drag adds, so ten pixels move the value by
// 1 %.
constexpr double kFineStep = 0.001;
constexpr int32_t kCursorArrow = 0, kCursorPen = 6, kCursorHollow = 13;

struct View {
    double xmin, xmax, ymin, ymax;
};

View ViewOf(YGraphEditor& editor) {
    return {editor.ValueX(editor.ViewStartX()), editor.ValueX(editor.ViewEndX()),
            editor.ValueY(editor.ViewStartY()), editor.ValueY(editor.ViewEndY())};
}

// Rectangles that do not meet give a result with x1 > x2 or y1 > y2, which the caller has to test
// for.
YRect Intersect(const YRect& a, const YRect& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

} // namespace YStepGraphDetail

int32_t YStepGraph::StepCount() const noexcept {
    if (!Values || !Count) return 0;
    // A count from a stored preset may lie outside the array.
    return std::clamp(*Count, 0, YStepSequenceSource::kMaxSteps);
}

// x runs from 0 to 1 over the whole sequence. With 16 steps 0.4 gives step 6, while 1.0 gives 16
// and so -1. The test is written so that NaN fails it as well, before the conversion to int.
int32_t YStepGraph::StepAt(double x) const noexcept {
    const int32_t n = StepCount();
    const double step = std::trunc(n * x);
    if (!(step >= 0 && step < n)) return -1;
    return int32_t(step);
}

// y = 0 stands for MinValue and y = 1 for MaxValue, which may be the smaller of the two; the clamp
// therefore sorts its bounds.
double YStepGraph::ValueAt(double y) const noexcept {
    const double span = MaxValue - MinValue;
    const double low = std::min(MinValue, MaxValue), high = std::max(MinValue, MaxValue);
    double v = std::clamp(MinValue + y * span, low, high);
    // An empty range has one level only and nothing to snap between.
    if (Quantization >= 2 && span != 0) {
        // With 5 levels on -1..1, y = 0.6 gives v = 0.2 and 2.4 level steps. That rounds to 2 and
        // the result is 0.
        const double k = std::nearbyint((v - MinValue) * (Quantization - 1) / span);
        v = MinValue + k * span / (Quantization - 1);
    }
    return v;
}

// Needs ymax > ymin, which Paint checks first. The row is not limited to the plot; Paint does
// that. With rows 0 to 101 and a view of 0..1, a quarter of the range lands on row 75.
double YStepGraph::RowOfValue(double v, int32_t top, int32_t bottom, double ymin,
                              double ymax) const noexcept {
    const double span = MaxValue - MinValue;
    const double fraction = span != 0 ? (v - MinValue) / span : 0;
    const double h = bottom - top - 1;
    return bottom - 1 - std::trunc((fraction - ymin) * h / (ymax - ymin));
}

void YStepGraph::SetStep(YGraphEditor& editor, int32_t step, double value) {
    if (step < 0 || step >= StepCount()) return;
    // A PaintShape outside the known shapes leaves the step's shape alone. The shape is set before
    // StepChanged is raised, so a handler finds shape and value both up to date.
    if (Generator && PaintShape >= 0 && PaintShape < YStepSequenceSource::kShapeCount) {
        Generator->StepTypes()[step] = PaintShape;
        Generator->OnStepShapeChanged(step);
    }
    // The detour through float limits the stored value to float precision although the array holds
    // doubles.
    Values[step] = double(float(value));
    YStepRecord record{nullptr, this, step};
    StepChanged.ExecuteImmediately(record);
    editor.InvalidateControl();
}

void YStepGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const int32_t n = StepCount();
    if (n <= 0) return;
    const YRect& plot = editor.GetPlotRect();
    const YStepGraphDetail::View view = YStepGraphDetail::ViewOf(editor);
    // RowOfValue and the scale below divide by these spans.
    if (!(view.xmax > view.xmin) || !(view.ymax > view.ymin)) return;
    const double perUnit = (plot.x2 - plot.x1 - 1) / (view.xmax - view.xmin);
    const double perStep = perUnit / n;
    // Steps narrower than one pixel are not drawn at all.
    if (perStep < 1) return;
    const YRect inner{plot.x1 + 1, plot.y1 + 1, plot.x2 - 1, plot.y2 - 1};
    YClipRectGuard clip(&drawer, inner, true);
    if (clip.IsEmpty()) return;
    const uint32_t base = drawer.GetColor(BarColorIndex);
    // The added 1 makes an opaque colour come out at exactly BarAlpha.
    const uint32_t alpha = (((base >> 24) + 1) * BarAlpha) / 256;
    const uint32_t colour = (base & 0x00FFFFFFu) | alpha << 24;
    const double baseRow = RowOfValue(DefaultValue, plot.y1, plot.y2, view.ymin, view.ymax);
    for (int32_t i = 0; i < n; ++i) {
        // Both edges truncate the same product as the neighbour's, so the steps join without
        // overlap. At 8.5 pixels per step, unscrolled from column 0, they cover 1 to 8 and 9 to
        // 17.
        int32_t left = plot.x1 + 1 + int32_t(std::trunc(i * perStep - view.xmin * perUnit));
        int32_t right = plot.x1 + int32_t(std::trunc((i + 1) * perStep - view.xmin * perUnit));
        // The gap between bars is taken only where at least one column is left.
        if (right - left + 1 >= 3) ++left, --right;
        const double row = RowOfValue(Values[i], plot.y1, plot.y2, view.ymin, view.ymax);
        const double top = std::max(std::min(row, baseRow), double(inner.y1));
        const double bottom = std::min(std::max(row, baseRow), double(inner.y2));
        // The rows cross when the bar lies wholly above or below the visible part.
        if (top > bottom) continue;
        const YRect bar = YStepGraphDetail::Intersect({left, int32_t(top), right, int32_t(bottom)}, inner);
        if (bar.x1 > bar.x2) continue;
        drawer.FillRectangle(bar, colour, YMixingMode::AlphaBlend);
    }
}

// A click beside the steps still returns 1 but opens no menu. Ctrl resets at once only when
// neither Alt nor Shift is held.
int32_t YStepGraph::RightAction(YGraphEditor& editor, int32_t step, uint8_t modifiers) {
    if (step < 0) return 1;
    if ((modifiers & (kModifierCtrl | kModifierAlt | kModifierShift)) == kModifierCtrl) {
        ResetStep(editor, step);
        return 1;
    }
    if (RunValueGraphMenu(editor) == kValueGraphMenuDefault) ResetStep(editor, step);
    return 1;
}

int32_t YStepGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    const int32_t n = StepCount();
    // Touch slots beyond the records are not ours to follow.
    if (n <= 0 || event.TouchPoint < 0 || event.TouchPoint >= kPointers) return 0;
    YStepPointerState& pointer = Pointers[event.TouchPoint];
    const YPoint at{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    const int32_t step = StepAt(XOf(at.x));
    switch (event.Type) {
    case kLeftDown:
        pointer.leftDown = true;
        // Each press chooses its step afresh. It then falls through to the move case, so a click
        // without motion already sets a value.
        pointer.lockedStep = -1;
        LastPosition = at;
        [[fallthrough]];
    case kMouseMove:
        if (pointer.leftDown) {
            if (event.Modifiers & kModifierCtrl) {
                // Once taken, the lock holds while the pointer moves sideways, so one Ctrl drag
                // changes one step.
                if (pointer.lockedStep < 0 || pointer.lockedStep >= n) pointer.lockedStep = step;
                const int32_t locked = pointer.lockedStep;
                if (locked >= 0) {
                    const int32_t moved = LastPosition.y - at.y;
                    if (moved == 0) return 1;
                    const double low = std::min(MinValue, MaxValue), high = std::max(MinValue, MaxValue);
                    // Upward moves count as positive: on a range of -1..1 ten pixels up add 0.02.
                    const double v = std::clamp(Values[locked] + moved * YStepGraphDetail::kFineStep *
                                                                     (MaxValue - MinValue),
                                                low, high);
                    // The pointer stays where the drag began while the value follows it.
                    if (at != LastPosition)
                        LastPosition = editor.SetCursorPosition(LastPosition, at, event.TouchPoint > 0);
                    SetStep(editor, locked, v);
                    return 1;
                }
            } else if (step >= 0) {
                // Without Ctrl the step under the pointer takes the pointer's level, so a sweep
                // draws across the sequence.
                SetStep(editor, step, ValueAt(YOf(at.y)));
                return 1;
            }
        }
        // Moves with the right button held act like repeated right clicks, which lets a Ctrl drag
        // reset step after step.
        return pointer.rightDown ? RightAction(editor, step, event.Modifiers) : 0;
    case kRightDown:
        pointer.rightDown = true;
        return RightAction(editor, step, event.Modifiers);
    case kRightDoubleClick:
        return pointer.rightDown ? RightAction(editor, step, event.Modifiers) : 0;
    case kLeftUp:
        if (!pointer.leftDown) return 0;
        pointer.leftDown = false;
        return 1;
    case kRightUp:
        if (!pointer.rightDown) return 0;
        pointer.rightDown = false;
        return 1;
    case kFocusOut:
        // A release after the loss of focus may not arrive here, so all slots are cleared.
        for (YStepPointerState& p : Pointers) p = {};
        return 0;
    default:
        return 0;
    }
}

int32_t YStepGraph::GetMouseCursor(YGraphEditor& editor, YPoint, void*) {
    // Only touch slot 0 decides the cursor.
    if (!Pointers[0].leftDown && !Pointers[0].rightDown) return YStepGraphDetail::kCursorArrow;
    return editor.GetModifierKeys() & kModifierCtrl ? YStepGraphDetail::kCursorHollow
                                                    : YStepGraphDetail::kCursorPen;
}

void YStepSequenceGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!Generator) {
        YStepGraph::Paint(editor, drawer);
        return;
    }
    const int32_t n = StepCount();
    if (n <= 0) return;
    constexpr int32_t kSize = YStepSequenceSource::kPreviewSize;
    Generator->RenderStepSequence(Values, n, Preview, 1.0);
    const YRect& plot = editor.GetPlotRect();
    const YStepGraphDetail::View view = YStepGraphDetail::ViewOf(editor);
    if (!(view.ymax > view.ymin)) return;
    YClipRectGuard guard(&drawer, plot, true);
    if (guard.IsEmpty()) return;
    // Read after the guard has narrowed it, so that points are computed only for columns that can
    // show.
    const YRect clip = drawer.GetClipRect();
    const uint32_t colour = GetColor(editor, drawer);
    const uint32_t alpha = std::max<uint32_t>(colour >> 24, 1);
    const double height = plot.y2 - plot.y1;
    const int64_t width = int64_t(plot.x2) - plot.x1 + 1;
    PreviewPoints.RemoveAll();
    int32_t previous = -1;
    for (int32_t c = clip.x1; c <= clip.x2; ++c) {
        // The product is formed in 64 bits, since a wide plot times the preview size could exceed
        // an int. With a preview twice as long as the plot is wide, column 10 takes sample 20, and
        // sample 19 is compared with it below.
        const int32_t index =
            int32_t(std::clamp<int64_t>((int64_t(c) - plot.x1) * kSize / width, 0, kSize - 1));
        float sample = Preview[index];
        // The peak of the samples since the last column, so that no step is lost.
        if (previous >= 0)
            for (int32_t k = previous + 1; k < index; ++k) sample = std::max(sample, Preview[k]);
        previous = index;
        const double s = std::clamp(double(sample), -1.0, 1.0);
        // Samples of -1..1 are moved to 0..1 of the value axis. For plot rows 0 to 100 and a view
        // of 0..1, a sample of 0.5 becomes 0.75 and lands on row 25.
        PreviewPoints.Add(
            YPointF{double(c), plot.y2 + height * (view.ymin - (s + 1) / 2) / (view.ymax - view.ymin)});
    }
    // 0.5 is where a sample of 0 lies after the same mapping, so the area is filled from the zero
    // level.
    const int32_t baseLine =
        int32_t(std::lround(plot.y2 + height * (view.ymin - 0.5) / (view.ymax - view.ymin)));
    const uint32_t rgb = colour & 0x00FFFFFFu;
    // The area is fainter than its outline: an opaque colour fills at an alpha of 100.
    YTwoColorGradient fill(rgb | std::min<uint32_t>((alpha + 1) * 100 / 256, 100) << 24);
    // The area goes first so that the outline lies on top of it.
    drawer.PaintHorizontalGraph(PreviewPoints, baseLine, &fill, YMixingMode::AlphaBlend, YPoint{});
    drawer.PaintHorizontalPolyLine(
        PreviewPoints, YLinePen{rgb | alpha << 24, drawer.ScaleX(2), YMixingMode::AlphaBlend}, YPoint{});
}
