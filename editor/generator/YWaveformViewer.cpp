/*
 * Draws a table-based waveform with an optional position mark and turns mouse input into phase
 * edits. Each paint copies a fresh preview from the generator into the viewer's table, samples it
 * once per column, and remembers the column where it drew the mark. The timer compares that column
 * with the current one and asks for a repaint only when they differ. Input writes straight into
 * the generator's edited phase and then reports a change, so the generator must outlive the
 * viewer.
 */
#include "editor/generator/YWaveformViewer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YFormatter.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStyleBase.h"
#include "kernels/VecWaveform.h"
#include "plugin/generator/YSignalGenerator.h"

namespace {

constexpr int32_t kCursorArrowLeftRight = 12, kCursorHollow = 13;
constexpr int32_t kViewerControlType = 1;

// Alpha must fit in 8 bits. With colour 1 opaque, FillAlpha(255) is 100, so 0xFF102030 becomes
// 0x64102030.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

} // namespace

class YWaveformViewer::MarkTimer : public ControlTimer {
public:
    explicit MarkTimer(YWaveformViewer& viewer) : viewer(viewer) {}
    void OnTimer() override { viewer.CheckPlayMark(); }

private:
    YWaveformViewer& viewer;
};

YWaveformViewer::YWaveformViewer(YControl* parent, YSignalGenerator* source)
    : YControl(parent, YString::Static("Viewer")), table(tableCopy + 1), generator(source),
      phase(source ? &source->edited.phase : nullptr) {
    controlType = kViewerControlType;
    minimalClientSize.y = 170;
}

// Defined here because the unique_ptr needs the complete MarkTimer, which the header only
// declares.
YWaveformViewer::~YWaveformViewer() = default;

YPoint YWaveformViewer::GetPreferredSize() {
    return {1, GetRoot() ? GetRoot()->GetStyleInstance().ScaleY(92) : 92};
}

YString YWaveformViewer::DepthText(double depth) {
    // The negated test also returns the empty text for NaN. Otherwise 0.005 gives "0.50%" and 0.05
    // gives "5.0%".
    if (!(depth > 1e-8)) return YString();
    const double percent = depth * 100;
    const char* format = depth < 0.01 ? "Custom sample depth: {0.2}%" : "Custom sample depth: {0.1}%";
    return YFormatter(YString::Static(format)).AddReal(percent).GetResult();
}

void YWaveformViewer::Paint(YDrawer& drawer) {
    const int32_t left = 0, top = 0, right = size.x - 1, bottom = size.y - 1;
    if (right < left || bottom < top) return;
    const uint32_t colour = drawer.GetColor(1);
    const uint32_t a = colour >> 24;
    const int32_t cy = (top + bottom) / 2;
    drawer.FillRectangle({left + 5, cy, right - 5, cy}, WithAlpha(colour, CentreAlpha(a)),
                         YMixingMode::AlphaBlend);

    if (generator) {
        generator->RenderPreview(table);
        // The guards wrap the period around, so reads just outside the table meet the neighbouring
        // samples. They must follow the render, which changes the values they copy.
        table[-1] = table[kTableSize - 1];
        table[kTableSize] = table[0];
        table[kTableSize + 1] = table[1];
    }
    // Smaller sizes would leave no column or no amplitude; at the limit n and amplitude are both
    // 1.
    if (right - (left + 1) >= 9 && bottom - (top + 1) >= 10) {
        const int32_t n = (right - 5) - (left + 5) + 1;
        std::vector<float> samples(static_cast<size_t>(n));
        const float* tables[] = {table};
        GenerateWaveform(tables, shapeType, samples.data(), 0, 1.0 / double(right - left - 9), shapeParameter,
                         0, n, false);
        // At height 170, bottom is 169, amplitude 80 and centre 84, so a sample of 1 lands on row
        // 4 and -1 on row 164.
        const int32_t amplitude = (bottom - top - 9) / 2;
        const int32_t centre = bottom - 5 - amplitude;
        points.RemoveAll();
        for (int32_t i = 0; i < n; ++i)
            points.Add(YPointF{double(left + 5 + i), centre - double(samples[size_t(i)]) * amplitude});
        YTwoColorGradient fill(WithAlpha(colour, FillAlpha(a)));
        drawer.PaintHorizontalGraph(points, cy, &fill, YMixingMode::AlphaBlend, YPoint{});
        drawer.PaintHorizontalPolyLine(points, YLinePen{colour, drawer.ScaleX(3), YMixingMode::AlphaBlend},
                                       YPoint{});
    }
    // One reading serves both the drawing and the later comparison, even if the position moves
    // meanwhile.
    paintedMarkColumn = MarkColumn();
    if (paintedMarkColumn >= 0) {
        const int32_t x = paintedMarkColumn;
        // min and max keep the rows ordered when the control is only a row or two high.
        drawer.FillRectangle({x, std::min(bottom - 1, top + 1), x, std::max(bottom - 1, top + 1)},
                             WithAlpha(colour, MarkAlpha(a)), YMixingMode::AlphaBlend);
    }
    if (generator) {
        const YString text = DepthText(generator->edited.sampleDepth);
        if (!text.IsEmpty()) {
            YRect r{left + 1, top + 1, right - 1, bottom - 1};
            if (YFont* font = drawer.GetFont(0))
                drawer.AlignedTextOut(*font, r, text, YTextAlign::kBottom, drawer.GetColor(2),
                                      YMixingMode::AlphaBlend);
        }
    }
}

int32_t YWaveformViewer::MarkColumn() const {
    const int32_t left = 0, top = 0, right = size.x - 1, bottom = size.y - 1;
    if (right < left || bottom < top || !showPosition || !playPosition ||
        !YSignalGenerator::ShowHighlightPosition())
        return -1;
    double p = playPosition->load(std::memory_order_relaxed);
    if (!(p >= 0)) return -1;
    // Whole turns drop out, but exactly 1 stays at the right end. At width 300, 1.25 becomes 0.25
    // and marks column 5 + 73 = 78.
    if (p > 1) p -= std::floor(p);
    return left + 5 + int32_t(std::lround(double(right - left - 9) * p));
}

// The position is not owned and must stay valid while followed. Calling again swaps it and reuses
// the timer; null removes the mark at the next check.
void YWaveformViewer::FollowPlayPosition(const std::atomic<double>* position) {
    playPosition = position;
    if (!markTimer) markTimer = std::make_unique<MarkTimer>(*this);
    markTimer->Start(40);
}

bool YWaveformViewer::CheckPlayMark() {
    if (MarkColumn() == paintedMarkColumn) return false;
    InvalidateControl();
    return true;
}

int32_t YWaveformViewer::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown:
        dragging = false;
        if (!phase) break;
        dragging = true;
        anchor = {event.X, event.Y};
        return 1;
    case kLeftUp:
        if (!phase) break;
        dragging = false;
        return 1;
    case kRightDown:
        if (!rightClicked) break;
        rightClicked();
        return 1;
    case kLeftDoubleClick:
        if (!phase) break;
        *phase = 0;
        ExecuteOnChange(*this);
        return 1;
    case kMouseMove: {
        // Each move adds its distance from the anchor as a fraction of the width: 30 pixels at
        // width 300 add 0.1. The anchor must then be renewed, or the same distance would count
        // again.
        if (!dragging || !phase) break;
        *phase = std::clamp(*phase + double(event.X - anchor.x) / double(size.x), -1.0, 1.0);
        ExecuteOnChange(*this);
        const YPoint at{event.X, event.Y};
        if (at != anchor) anchor = SetCursorPosition(anchor, at, event.TouchPoint > 0);
        return 1;
    }
    case kMouseWheel: {
        if (!phase || (event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift))) break;
        const int32_t delta = event.WheelDelta;
        // Small deltas still count as one step: 30 gives 1, 240 gives 2, and each step is 0.01 of
        // phase.
        const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        *phase = std::clamp(*phase + steps * 0.01, -1.0, 1.0);
        ExecuteOnChange(*this);
        return 1;
    }
    default:
        break;
    }
    return YControl::OnEvent(event);
}

int32_t YWaveformViewer::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (dragging) return kCursorHollow;
    if (phase) return kCursorArrowLeftRight;
    return YControl::GetMouseCursor(at, custom);
}
