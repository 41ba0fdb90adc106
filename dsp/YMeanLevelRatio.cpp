/*
 * Works through the block in runs that fit a stack buffer, taking magnitudes, then moving means,
 * then their quotient.
 */
#include "dsp/YMeanLevelRatio.h"

#include <algorithm>

#include "kernels/VecLevelRatio.h"

void YMeanLevelRatio::Process(YRMSWindow& inputWindow, YRMSWindow& outputWindow, const float* input,
                              float inputGain, const float* output, float* ratio, int32_t n) noexcept {
    alignas(32) float in[kRun];
    for (int32_t done = 0; done < n; done += kRun) {
        const int32_t m = std::min(kRun, n - done);
        // The ratio array itself holds the output's magnitudes and then their means, so
        // overlapping it with input or output would overwrite samples still to be read.
        float* out = ratio + done;
        VecMagnitudeScale(in, input + done, m, inputGain);
        VecMagnitudeScale(out, output + done, m, 1.0f);
        inputWindow.ProcessGrouped(in, m);
        outputWindow.ProcessGrouped(out, m);
        // Not NaN once the windows have dealt with non-finite sums.
        VecFlooredRatio(out, in, out, m, kFloor);
    }
}
