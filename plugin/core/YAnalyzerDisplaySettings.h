#pragma once
#include <cstdint>

#include "dsp/YAnalyzerCurveStyle.h"

// What the graphs of a spectrum analyzer show and how: the level range, the
// curves' looks (their opacity the owner sets on the analyzer), the stored comparison spectrum, the
// sonogram's and rainbow's opacity and the view ranges, which the user edits and the owner stores; and which
// graphs are visible, which the analyzer derives when it applies its settings. Threads: the UI or loading
// thread; the graphs read it on the UI thread.
struct YAnalyzerDisplaySettings {
    static constexpr int32_t kSourceCount = 4;

    YAnalyzerDisplaySettings();

    // Visibility of source graph 2k + i (source k of input i).
    bool IsSourceGraphVisible(int32_t graph) const noexcept { return sourceGraphVisible[graph]; }
    bool IsComparisonVisible() const noexcept { return comparisonVisible; }
    bool IsSonogramVisible() const noexcept { return sonogramVisible; }
    // Source k's graph of input 0, and with both that of input 1 too.
    void ShowSourceGraphs(int32_t k, bool shown, bool both) noexcept;
    void ShowComparison(bool shown) noexcept { comparisonVisible = shown; }
    void ShowSonogram(bool shown) noexcept { sonogramVisible = shown; }

    int32_t viewType = 0;
    int32_t resolutiondB = -60;
    // The bottom the level scale was last built for.
    int32_t appliedResolutiondB = -30;
    double slope = 3;
    double gain = 0;
    // Passed to the spectrum the graphs compute.
    double deharmonize = 0;
    double decay = 0;
    bool normalize = true;
    bool normalizeAbove0 = true;
    // The loudest level of the shown curves at the last refresh.
    float peakMax = 1.0f;
    bool usePeakMax = true;
    float sonogramAlpha = 1.0f;
    bool rainbowEnabled = true;
    float rainbowAlpha = 0.6f;
    YAnalyzerCurveStyle sourceDisplay[kSourceCount];
    YAnalyzerCurveStyle comparisonDisplay;
    uint32_t axisColor = 0;
    uint32_t gridColor = 0;
    float comparisonSpectrum[kDisplaySpectrumPoints] = {};
    bool comparisonEnable = false;
    double zoomX[2] = {0, 1};
    double zoomY[2] = {0, 1};

private:
    bool sourceGraphVisible[2 * kSourceCount] = {};
    bool comparisonVisible = false;
    bool sonogramVisible = false;
};
