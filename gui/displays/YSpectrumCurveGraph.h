#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/YArray.h"
#include "graphics/YGeometry.h"
#include "gui/displays/YAnalyzerGraph.h"

class YAnalyzerInput;
class YDrawer;
class YGraphEditor;

// A live spectrum curve of one source of an analyzer input: a filled curve
// or bars, with peak labels and a colour-value strip.
// Threads: the GUI thread.
class YSpectrumCurveGraph : public YAnalyzerGraph {
public:
    // The graph's view values to plot pixels and back, from the last
    // SetupTransform.
    struct Transform {
        double xOffset = 0, xScale = 0, xInverse = 0, xOrigin = 0;
        double yOffset = 0, yScale = 0, yInverse = 0, yOrigin = 0;
        double ToPixelX(double v) const noexcept { return (v + xOffset) * xScale + xOrigin; }
        double ToPixelY(double v) const noexcept { return (v + yOffset) * yScale + yOrigin; }
        double FromPixelX(double p) const noexcept { return (p - xOrigin) * xInverse - xOffset; }
        double FromPixelY(double p) const noexcept { return (p - yOrigin) * yInverse - yOffset; }
    };

    // The rainbow fill's nine colours, placed at k / 9.
    static constexpr uint32_t kRainbow[9] = {0xFF500000u, 0xFFFF0000u, 0xFFFF7600u, 0xFFFFE600u, 0xFF17B82Fu,
                                             0xFF02DCF8u, 0xFF1D0298u, 0xFF8F2FE6u, 0xFFB40AEEu};

    YSpectrumCurveGraph() = default;

    void GetSpectrum(float* out) override;
    void OnViewChanged(YGraphEditor& editor) override { SetupTransform(editor); }
    // False (and nothing to paint or hit) for a plot under two pixels wide
    // or high, or a view of no span.
    bool SetupTransform(YGraphEditor& editor);
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    void DrawCurve(YGraphEditor& editor, YDrawer& drawer);

    Transform transform;
    YAlignedArray<YPointF, 32> points;
    float lineAlpha = 1.0f;
    int32_t lineWidth = 2;
    float fillAlpha = 0.3f;
    double baselineOffset = 0;
    // 0: a curve; else the bars of the last paint.
    int32_t barCount = 0;
    bool rainbowEnabled = false;
    float rainbowAlpha = 1.0f;
    YAnalyzerInput* input = nullptr;
    int32_t sourceIndex = 0;

private:
    void PaintPeakLabels(YGraphEditor& editor, YDrawer& drawer, uint32_t colour);
    void PaintColourStrip(YGraphEditor& editor, YDrawer& drawer, uint32_t alpha);
    bool transformValid = false;
};

// The stored comparison spectrum, drawn as a curve.
class YComparisonCurveGraph : public YSpectrumCurveGraph {
public:
    void GetSpectrum(float* out) override;
    // 1024 values owned by the analyzer; null shows silence.
    const float* comparison = nullptr;
};

// Stable sort of (point, level), highest level first; levels within 1e-10
// keep their order.
void SortPeaksByLevel(std::vector<std::pair<int32_t, float>>& peaks);
// The rainbow at t in 0..1 (kRainbow k at k / 9, the last from 8 / 9 on),
// neighbours blended as BlendPalette does, every colour's alpha set to alpha.
uint32_t RainbowColour(double t, uint32_t alpha) noexcept;
