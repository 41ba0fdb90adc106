#pragma once
#include <cstdint>

#include "gui/displays/YAnalyzerDisplayView.h"
#include "gui/graph/YGraph.h"

class YSpectrumAnalyzerCore;

// The base of every analyzer graph: the spectrum it shows, its display
// levels (0 at the analyzer's floor, 1 at 0 dB) and the sampler chosen for
// the zoom, fed through the display chain of its view.
// Threads: the GUI thread; UpdateSpectrum under the analyzer's owner lock.
class YAnalyzerGraph : public YGraph, public YAnalyzerDisplayView {
public:
    using Sampler = double (*)(const float* bins, double x, int32_t halfWidth) noexcept;
    static constexpr double kDefaultFloordB = -80.0;

    YAnalyzerGraph();

    // The view's chain over the spectrum.
    virtual void ApplyDisplayChain();
    // "Normalize" brings the reference (the analyzer's peak when shared,
    // else the spectrum's maximum) to 0 dB; "NormalizeAbove0" only pulls a
    // reference above 0 dB down to it.
    virtual void NormalizeSpectrum();
    virtual void GetSpectrum(float* out) = 0;
    // The spectrum from GetSpectrum (with the decay's leaky sum when there
    // is a decay), weighted and through the chain; returns its largest
    // finite value.
    virtual float UpdateSpectrum();

    // The levels of the spectrum: never NaN, always 0..1.
    void ComputeLevels();
    // The sampler for span (visible part of 0..1) over a plot of width
    // pixels (inclusive width).
    void ChooseSampler(double span, int64_t width) noexcept;
    double Sample(double x) const noexcept { return sampler(levels, x, samplerHalfWidth); }
    // The analyzer's floor, or -80 dB without one (or for one not below 0).
    double GetFloordB() const noexcept;

    float spectrum[kPoints] = {};
    float levels[kPoints] = {};
    int32_t samplerHalfWidth = 0;
    Sampler sampler = SampleSpectrumLinear;
    int32_t samplerOffset = 0;
    YSpectrumAnalyzerCore* analyzer = nullptr;
    bool ownPeakLabels = false;
    const bool* peakLabels = &ownPeakLabels;
    bool showColorValues = true;
    bool showColorValuesFill = false;
    int32_t colorStripIndex = 0;
    float decayed[kPoints] = {};
    const double* decay = nullptr;
};

// The five-colour gradient of the sonogram and the strips: level v
// (0..1) blends colours j and j + 1 with w = clamp(5 v, 0, 4), j =
// min(int(w), 3), f = the nearest integer to (w - j) 255, each channel
// (next f + this (255 - f)) >> 8, exactly colour j at f 0 and j + 1 at 255.
uint32_t BlendPalette(const uint32_t* colours, double level) noexcept;
