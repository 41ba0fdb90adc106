#include "dsp/YMeanLevelRatio.h"

#include <algorithm>
#include <cmath>

#include "dsp/kernels/VecLevelRatio.h"

namespace YMeanLevelRatioDetail {

// The window's mean after each of the m values of x, in place; a window of
// length 0 leaves x as it is.
void Mean(YRMSWindow& window, float* x, int32_t m) noexcept {
    const int32_t count = window.GetLength();
    if (count < 1) return;
    float* ring = window.Ring();
    int32_t& at = window.Position();
    double running = window.Sum();
    for (int32_t i = 0; i < m;) {
        const int32_t run = std::min(m - i, count - at);
        running = VecMovingSumStep(ring + at, x + i, run, running);
        i += run;
        at += run;
        if (at == count) at = 0;
    }
    window.Sum() = running;
    const float scale = float(window.GetInverseLength());
    for (int32_t i = 0; i < m; ++i) x[i] = std::max(x[i] * scale, 0.0f);
    if (!std::isfinite(running)) {
        // A NaN or an infinity would stay in the running sum for good.
        window.Reset();
        for (int32_t i = 0; i < m; ++i)
            if (!std::isfinite(x[i])) x[i] = 0;
    }
}

} // namespace YMeanLevelRatioDetail

void YMeanLevelRatio::Process(YRMSWindow& inputWindow, YRMSWindow& outputWindow, const float* input,
                              float inputGain, const float* output, float* ratio, int32_t n) noexcept {
    using namespace YMeanLevelRatioDetail;
    alignas(32) float in[kRun];
    for (int32_t done = 0; done < n; done += kRun) {
        const int32_t m = std::min(kRun, n - done);
        float* out = ratio + done;
        VecMagnitudeScale(in, input + done, m, inputGain);
        VecMagnitudeScale(out, output + done, m, 1.0f);
        Mean(inputWindow, in, m);
        Mean(outputWindow, out, m);
        // Not NaN once the windows have dealt with non-finite sums.
        VecFlooredRatio(out, in, out, m, kFloor);
    }
}
