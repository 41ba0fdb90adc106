/*
 * Draws an array of values as bars and turns pointer events into edits of that array. Paint and
 * OnEvent take their limit from BarCount, so a stored count beyond the array does no harm. Drags,
 * Ctrl nudges and resets all end in SetBar, which stores the value, raises changeEvent and asks
 * for a repaint. The state of each touch slot carries a button press over to the moves that
 * follow, until the release or a loss of focus. YHarmonicGraphs lends one set of marks to two
 * editors and withdraws it before the marks are freed.
 */
#include "gui/graph/YHarmonicBarGraph.h"

#include <algorithm>
#include <cmath>

#include "core/YFormatter.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YValueGraphMenu.h"

namespace YHarmonicBarGraphDetail {

constexpr double kFineStep = 0.001;
constexpr int32_t kCursorArrow = 0, kCursorPen = 6, kCursorHollow = 13;
constexpr int32_t kLabelGap = 5;

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

} // namespace YHarmonicBarGraphDetail

int32_t YHarmonicBarGraph::BarCount() const noexcept {
    if (!values || !count) return 0;
    return std::clamp(*count, 0, kMaxBars);
}

YString YHarmonicBarGraph::LabelOf(int32_t i) {
    if (i == 0) return YString("Fundamental");
    if (!IsOctave(i)) return YString();
    // Finds the k with 2^k equal to i + 1. For bar 7 the powers 1, 2 and 4 lie below 8, so k stops
    // at 3 and the label reads "+3 oct".
    int32_t k = 0;
    while ((1 << k) < i + 1) ++k;
    return YFormatter(YString("{0+} oct")).AddInt(k).GetResult();
}

// Uses find rather than operator[], which would insert an empty entry for each bar asked about.
const YHarmonicLabel* YHarmonicBarGraph::CachedLabel(int32_t bar) const {
    const auto found = labels.find(bar);
    return found == labels.end() ? nullptr : found->second.get();
}

void YHarmonicBarGraph::PaintLabel(YDrawer& drawer, int32_t bar, const YRect& box, uint32_t colour) {
    const YString text = LabelOf(bar);
    YFont* font = drawer.GetFont(0);
    if (text.IsEmpty() || !font || box.x1 > box.x2 || box.y1 > box.y2) return;
    // The first access inserts a null pointer, which the test below turns into a rendered label.
    // Later paints reuse the mask as long as the text is the same.
    std::unique_ptr<YHarmonicLabel>& label = labels[bar];
    if (!label || label->text != text) {
        label = std::make_unique<YHarmonicLabel>();
        font->RenderToAlphaMask(text, label->mask, true);
        label->text = text;
    }
    const int32_t w = label->mask.GetWidth(), h = label->mask.GetHeight();
    if (w <= 0 || h <= 0) return;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The weights sum to 65535, so the shift by 16 brings the brightness back to 0..254. Pure
    // green gives 149 and gets black ink, pure blue gives 29 and gets white.
    const bool light = ((r * 19595 + g * 38469 + b * 7471) >> 16) >= 128;
    const uint32_t ink = (light ? 0u : 0x00FFFFFFu) | (colour & 0xFF000000u);
    drawer.PaintMaskToFit(box, &label->mask, YRect{0, 0, w - 1, h - 1}, 0x10, ink, YMixingMode::AlphaBlend,
                          YPoint{-1, -1});
}

void YHarmonicBarGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const int32_t n = BarCount();
    if (n <= 0) return;
    const YRect& plot = editor.GetPlotRect();
    const double vx0 = editor.ValueX(editor.ViewStartX()), vx1 = editor.ValueX(editor.ViewEndX());
    const double vy0 = editor.ValueY(editor.ViewStartY()), vy1 = editor.ValueY(editor.ViewEndY());
    // Written as negated comparisons so that a NaN bound is turned away as well as an empty view,
    // which would divide by zero below.
    if (!(vx1 > vx0) || !(vy1 > vy0)) return;
    // Pixels per unit of x inside the one-pixel frame; the n bars together fill one unit.
    const double px = (plot.x2 - plot.x1 - 1) / (vx1 - vx0);
    const double w = px / n;
    const double py = (plot.y2 - plot.y1 - 1) / (vy1 - vy0);
    if (w < 1) return;
    const int32_t gap = drawer.ScaleX(YHarmonicBarGraphDetail::kLabelGap);
    const YRect inner{plot.x1 + 1, plot.y1 + 1, plot.x2 - 1, plot.y2 - 1};
    YClipRectGuard clip(&drawer, inner, true);
    if (clip.IsEmpty()) return;

    const uint32_t first = drawer.GetColor(barColour);
    // Adding 1 before the multiplication lets an opaque colour end at exactly barAlphaFactor: 256
    // * 220 >> 8 is 220.
    const uint32_t c1 =
        YHarmonicBarGraphDetail::WithAlpha(first, (((first >> 24) + 1) * barAlphaFactor) >> 8);
    const uint32_t c2 = drawer.GetColor(highlightColour);
    const uint32_t a2 = c2 >> 24;
    uint32_t octave = c1;
    // Below an alpha of 3 the weight t would come out as 0 and the mix would add no highlight. An
    // opaque highlight gives t = 70, a little over a quarter.
    if (a2 >= 3) {
        const uint32_t t = (a2 * 70 + 70) >> 8;
        octave = c1 & 0xFF000000u;
        for (int32_t shift : {0, 8, 16}) {
            const uint32_t mixed = (((c2 >> shift) & 0xFF) * t + ((c1 >> shift) & 0xFF) * (255 - t)) >> 8;
            octave |= mixed << shift;
        }
    }
    const uint32_t column = YHarmonicBarGraphDetail::WithAlpha(c2, (((a2 + 1) * 100) >> 8) & 0x7F);

    const double span = maximum - minimum;
    // Gives an unclipped pixel row, counted upwards from the lowest inner row. With plot rows 0 to
    // 101 and a view of 0..1, the minimum lands on row 100 and a value half way up on row 50. An
    // empty value range puts all values at fraction 0.
    const auto rowOf = [&](double v) {
        const double fraction = span != 0 ? (v - minimum) * py / span : 0;
        return double(plot.y2 - 1) - std::trunc(fraction - vy0 * py);
    };
    const double baseRow = rowOf(defaultValue);
    for (int32_t i = 0; i < n; ++i) {
        // The left edge is one past the right edge of the bar before, as both truncate the same
        // product. With w = 10.5 and an unscrolled plot starting at 0, bar 0 covers columns 1 to
        // 10 and bar 1 columns 11 to 21.
        const int32_t left = plot.x1 + 1 + int32_t(std::trunc(i * w - px * vx0));
        const int32_t right = plot.x1 + int32_t(std::trunc((i + 1) * w - px * vx0));
        const double row = rowOf(values[i]);
        // Ordering the two rows lets a bar grow up or down from the default value. The limits are
        // applied in double, before the conversion, because a strongly zoomed view can put a row
        // outside the int range.
        const int32_t top = int32_t(std::max(std::min(row, baseRow), double(inner.y1)));
        const int32_t bottom = int32_t(std::min(std::max(row, baseRow), double(inner.y2)));
        const bool isOctave = IsOctave(i);
        if (isOctave)
            drawer.FillRectangle({left, inner.y1, right, inner.y2}, column, YMixingMode::AlphaBlend);
        const uint32_t colour = isOctave ? octave : c1;
        // Bars of three or more pixels give up one on each side, which leaves a gap of two between
        // neighbours. Narrower ones keep their width, or nothing would remain of them.
        const YRect bar =
            right - left + 1 < 3 ? YRect{left, top, right, bottom} : YRect{left + 1, top, right - 1, bottom};
        if (bar.y1 <= bar.y2 && bar.x1 <= bar.x2) drawer.FillRectangle(bar, colour, YMixingMode::AlphaBlend);
        if (isOctave) PaintLabel(drawer, i, {left, inner.y1 + gap, right, inner.y2 - gap}, colour);
    }
}

// Does not check the index: callers pass a bar below BarCount. The value is stored before the
// event is raised, so a handler reads the new one from the array.
void YHarmonicBarGraph::SetBar(YGraphEditor& editor, int32_t bar, double value) {
    values[bar] = float(value);
    YHarmonicBarRecord record{nullptr, this, bar};
    changeEvent.ExecuteImmediately(record);
    editor.InvalidateControl();
}

void YHarmonicBarGraph::ResetBar(YGraphEditor& editor, int32_t bar) {
    if (bar < 0 || bar >= BarCount()) return;
    SetBar(editor, bar, defaultValue);
}

// Ctrl has to be the only modifier for a direct reset; Ctrl with Shift opens the menu like a plain
// click. ResetBar checks the index against the current count once the menu has closed.
int32_t YHarmonicBarGraph::RightAction(YGraphEditor& editor, int32_t bar, uint8_t modifiers) {
    if (bar < 0) return 1;
    if ((modifiers & (kModifierCtrl | kModifierAlt | kModifierShift)) == kModifierCtrl) {
        ResetBar(editor, bar);
        return 1;
    }
    if (RunValueGraphMenu(editor) == kValueGraphMenuDefault) ResetBar(editor, bar);
    return 1;
}

int32_t YHarmonicBarGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    const int32_t n = BarCount();
    if (n <= 0 || event.TouchPoint < 0 || event.TouchPoint >= kPointers) return 0;
    YBarPointerState& pointer = pointers[event.TouchPoint];
    const YPoint at{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    // With 16 bars a position of 0.4 gives 6.4 and so bar 6. The range is tested in double, so a
    // far-off or NaN position becomes -1 without an undefined conversion.
    const double x = std::trunc(n * XOf(at.x));
    const int32_t bar = x >= 0 && x < n ? int32_t(x) : -1;
    // minimum may be the larger of the two, and std::clamp needs its bounds in order.
    const double low = std::min(minimum, maximum), high = std::max(minimum, maximum);
    switch (event.Type) {
    case kLeftDown:
        pointer.dragging = true;
        pointer.lockedBar = -1;
        lastPosition = at;
        [[fallthrough]];
    case kMouseMove:
        if (pointer.dragging) {
            if (event.Modifiers & kModifierCtrl) {
                // The lock is taken by the first Ctrl event over a bar and holds until the next
                // press, even if the pointer strays over other bars. It is taken anew if the count
                // has shrunk below it.
                if (pointer.lockedBar < 0 || pointer.lockedBar >= n) pointer.lockedBar = bar;
                const int32_t locked = pointer.lockedBar;
                if (locked >= 0) {
                    // Rows grow downwards, so an upward move is positive. Five pixels up on a
                    // range of 0..1 add 0.005.
                    const int32_t moved = lastPosition.y - at.y;
                    if (moved == 0) return 1;
                    const double v = std::clamp(values[locked] + moved * YHarmonicBarGraphDetail::kFineStep *
                                                                     (maximum - minimum),
                                                low, high);
                    if (at != lastPosition)
                        lastPosition = editor.SetCursorPosition(lastPosition, at, event.TouchPoint > 0);
                    SetBar(editor, locked, v);
                    return 1;
                }
            } else if (bar >= 0) {
                double v = std::clamp(minimum + YOf(at.y) * (maximum - minimum), low, high);
                if (steps >= 2 && maximum != minimum) {
                    // Snaps to the nearest of steps evenly spaced levels, both ends included. With
                    // 5 steps on 0..1 a value of 0.6 gives 2.4, so k is 2 and the bar gets 0.5.
                    const double k = std::nearbyint((v - minimum) * (steps - 1) / (maximum - minimum));
                    v = k * (maximum - minimum) / (steps - 1) + minimum;
                }
                SetBar(editor, bar, v);
                return 1;
            }
        }
        // While the right button is held, a move repeats the right action, so a Ctrl drag resets
        // the bars it passes.
        return pointer.rightDown ? RightAction(editor, bar, event.Modifiers) : 0;
    case kRightDown:
        pointer.rightDown = true;
        return RightAction(editor, bar, event.Modifiers);
    case kRightDoubleClick:
        return pointer.rightDown ? RightAction(editor, bar, event.Modifiers) : 0;
    case kLeftUp:
        if (!pointer.dragging) return 0;
        pointer.dragging = false;
        return 1;
    case kRightUp:
        if (!pointer.rightDown) return 0;
        pointer.rightDown = false;
        return 1;
    case kFocusOut:
        // The releases may go elsewhere once the focus is lost, so no slot may go on dragging.
        for (YBarPointerState& p : pointers) p = {};
        return 0;
    default:
        return 0;
    }
}

int32_t YHarmonicBarGraph::GetMouseCursor(YGraphEditor& editor, YPoint, void*) {
    if (!pointers[0].dragging && !pointers[0].rightDown) return YHarmonicBarGraphDetail::kCursorArrow;
    return editor.GetModifierKeys() & kModifierCtrl ? YHarmonicBarGraphDetail::kCursorHollow
                                                    : YHarmonicBarGraphDetail::kCursorPen;
}

YHarmonicGraphs::YHarmonicGraphs() = default;

// An editor that has been given other marks in the meantime keeps them. The editor pointers have
// to be null or still valid here.
YHarmonicGraphs::~YHarmonicGraphs() {
    // The editors must not paint marks that are going.
    if (magnitudesEditor && magnitudesEditor->marksX == &marks) magnitudesEditor->marksX = nullptr;
    if (phasesEditor && phasesEditor->marksX == &marks) phasesEditor->marksX = nullptr;
}

void YHarmonicGraphs::RebuildMarks(int32_t n) {
    n = std::clamp(n, 1, YHarmonicBarGraph::kMaxBars);
    // The editors let go of the marks before these are freed and get them back when the list is
    // complete. The lower limit of 1 on n keeps the division by n defined.
    for (YGraphEditor* editor : {magnitudesEditor, phasesEditor})
        if (editor) editor->marksX = nullptr;
    marks.FreeMarks();
    for (int32_t i = 0; i <= n; ++i) marks.AddMark(double(i) / n, YString::FromInteger(i));
    for (YGraphEditor* editor : {magnitudesEditor, phasesEditor})
        if (editor) {
            editor->marksX = &marks;
            editor->InvalidateControl();
        }
}
