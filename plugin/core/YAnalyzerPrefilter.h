#pragma once
#include <cstdint>

#include "dsp/YAnalyzerCurveStyle.h"
#include "parameters/envelope/YEnvelope.h"

struct YXMLStore;

// The frequency weighting of an analyzer's displayed spectra: a curve in dB
// over log10 of the frequency (20 Hz to 20 kHz), scaled by a depth and turned
// into one linear gain per display point.
// Threads: Store and Compute on the thread that applies the analyzer's
// settings; Apply on the threads that draw, reading the gains last computed.
class YAnalyzerPrefilter {
public:
    // A horizontal line at 0 over -80 .. 20 dB.
    YAnalyzerPrefilter();

    // The gains of the curve and depth; a flat curve at 0 with a depth above
    // 0 applies none.
    void Compute();
    // Multiplies the display spectrum by the gains when they apply.
    void Apply(float* spectrum) const noexcept;
    // Writes or reads the curve and "Depth" in the weighting's own item; a
    // curve without points becomes the line at 0.
    void Store(YXMLStore& store);

    bool IsActive() const noexcept { return active; }
    const float* GetGains() const noexcept { return gains; }

    YEnvelope curve;
    double depth = 1;

private:
    float gains[kDisplaySpectrumPoints] = {};
    bool active = false;
};
