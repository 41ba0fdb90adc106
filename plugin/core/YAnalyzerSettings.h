#pragma once
#include <cstdint>

#include "dsp/YAnalyzerInput.h"

// The analysis settings of a spectrum analyzer that the user edits and the
// owner stores: what is switched on, the transform and its window, how the
// inputs average. The analyzer turns them into its set-up and its inputs'
// configuration when it applies its settings.
// Threads: the UI or loading thread; the analyzer reads them under its
// owner's lock when it sets up.
struct YAnalyzerSettings {
    static constexpr int32_t kSourceCount = 4;

    // The transform size: 2048 with super resolution, otherwise 2^fftSizePow
    // from its five lowest bits, held to 2^3 .. 2^16.
    int32_t GetFFTSize() const noexcept;
    // The inputs' averaging, overlap and resolution; every source off.
    YAnalyzerInputSettings GetInputSettings() const noexcept;

    bool enabled = true;
    bool superResolution = false;
    int32_t fftSizePow = 12;
    int32_t overlapPow = 2;
    int32_t windowType = 2;
    double averageLength = 0.3;
    double timeResolution = 0;
    bool logAveraging = true;
    bool sonogramEnabled = false;
    bool sourceEnabled[kSourceCount] = {true, false, false, false};
};
