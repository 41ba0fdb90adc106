/*
 * Scales the smoothness settings into the two widths that the bank's kernels are built from.
 */
#include "plugin/core/YAnalyzerSmoothing.h"

#include <algorithm>

YAnalyzerSmoothing::YAnalyzerSmoothing() {
    Configure();
    smoothnessEnv.SetLine(1.0, 0.0);
    bank.SetPositionCurve(&smoothnessEnv);
}

void YAnalyzerSmoothing::Configure() {
    // The defaults give 0.05 * 1024 = 51.2 for both widths.
    const double w = std::min(smoothness * 1024.0, 1024.0);
    bank.Configure(minSmoothness * w, w);
    bank.InvalidatePositions();
}
