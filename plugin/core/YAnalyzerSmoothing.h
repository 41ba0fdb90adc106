#pragma once

#include "dsp/YSmoothingBank.h"
#include "parameters/envelope/YEnvelope.h"

// The spectral smoothing of an analyzer's displayed curves: the settings the
// user edits (how wide the kernels grow, the curve that spreads them over
// the frequencies) and the kernels built from them.
// Threads: settings and Configure on the thread that applies the analyzer's
// settings, under the analyzer's owner lock for Configure.
class YAnalyzerSmoothing {
public:
    // The curve a line from 1 down to 0; kernels for the default widths.
    YAnalyzerSmoothing();

    // Rebuilds the kernels from smoothness and minSmoothness.
    void Configure();
    YSmoothingBank& GetBank() noexcept { return bank; }
    const YSmoothingBank& GetBank() const noexcept { return bank; }

    double smoothness = 0.05;
    double minSmoothness = 1;
    bool maximizedSmoothing = false;
    YEnvelope smoothnessEnv;

private:
    YSmoothingBank bank;
};
