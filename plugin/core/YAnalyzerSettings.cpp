/*
 * Derives the transform size and the inputs' configuration from the stored settings, bringing
 * out-of-range exponents into range.
 */
#include "plugin/core/YAnalyzerSettings.h"

#include <algorithm>

int32_t YAnalyzerSettings::GetFFTSize() const noexcept {
    // 12 gives 4096; 33 masks to 1, is raised to 3 and gives 8.
    return superResolution ? 2048 : 1 << std::clamp(fftSizePow & 31, 3, 16);
}

YAnalyzerInputSettings YAnalyzerSettings::GetInputSettings() const noexcept {
    YAnalyzerInputSettings settings;
    settings.averageLength = averageLength;
    // An overlapPow of 2 gives 1 - 1/4 = 0.75; 0 gives no overlap.
    settings.overlap = 1.0 - 1.0 / double(1 << std::clamp(overlapPow, 0, 4));
    settings.superResolution = superResolution;
    settings.logAveraging = logAveraging;
    return settings;
}
